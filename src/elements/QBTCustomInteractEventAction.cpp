#include "QBTCustomInteractEventAction.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTCustomInteractEventAction, ZWObject)

namespace {

const QString kOwnerKey = QStringLiteral("QBT::owner");
const QString kIdKey = QStringLiteral("QBT::id");
const QString kNameKey = QStringLiteral("QBT::name");
const QString kIconKey = QStringLiteral("QBT::icon");
const QString kPostActionRedirectKey = QStringLiteral("QBT::hasPostActionRedir");
const QString kTakesArgumentKey = QStringLiteral("QBT::takesArgument");
const QString kArgumentTypeKey = QStringLiteral("QBT::argumentSlotDataType");
const QString kArgumentLabelKey = QStringLiteral("QBT::argumentLabel");
const QString kArgumentValuesKey = QStringLiteral("QBT::argumentValues");
const QString kVisibilityKey = QStringLiteral("QBT::actionProjectLevelVis");
const QString kDisplayDescriptionKey = QStringLiteral("QBT::displayDescription");
const QString kAsyncKey = QStringLiteral("QBT::isAsync");
const QString kInteractiveKey = QStringLiteral("QBT::interactive");

} // namespace

QBTCustomInteractEventAction::QBTCustomInteractEventAction(const QString& identifier, const ZWObjectPtr& owner)
    : m_owner(owner), m_identifier(identifier)
{
}

void QBTCustomInteractEventAction::defineProperties(ZWClassInfo& info)
{
    using A = QBTCustomInteractEventAction;
    info.addProperty("owner", &A::owner);
    info.addProperty("identifier", &A::identifier);
    info.addProperty("hasPostActionRedirect", &A::hasPostActionRedirect, &A::setHasPostActionRedirect);
    info.addProperty("takesArgument", &A::takesArgument, &A::setTakesArgument);
    info.addProperty("async", &A::isAsync, &A::setAsync);
    info.addProperty("interactive", &A::isInteractive, &A::setInteractive);
    info.addProperty("name", &A::name, &A::setName);
    info.addProperty("icon", &A::icon, &A::setIcon);
    info.addProperty("argumentDataType", &A::argumentDataType, &A::setArgumentDataType);
    info.addProperty("argumentLabel", &A::argumentLabel, &A::setArgumentLabel);
    info.addProperty(
        "argumentValues",
        [](const ZWObject& o) {
            const auto values = static_cast<const A&>(o).argumentValues();
            return values ? QVariant(*values) : QVariant();
        },
        [](ZWObject& o, const QVariant& v) {
            if (!v.isValid()) {
                static_cast<A&>(o).setArgumentValues(std::nullopt);
                return true;
            }
            if (!v.canConvert<QStringList>())
                return false;
            static_cast<A&>(o).setArgumentValues(v.toStringList());
            return true;
        });
    info.addProperty("projectLevelVisibility", &A::projectLevelVisibility, &A::setProjectLevelVisibility);
    info.addProperty("displayDescription", &A::displayDescription, &A::setDisplayDescription);
}

bool QBTCustomInteractEventAction::isEqual(const ZWObject& other) const
{
    const auto* action = dynamic_cast<const QBTCustomInteractEventAction*>(&other);
    if (!action)
        return this == &other;
    return QBTIsSameReference(m_owner, action->m_owner) && m_identifier == action->m_identifier;
}

QString QBTCustomInteractEventAction::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- '%@' of %p>"), className(), static_cast<const void*>(this),
                    m_identifier, static_cast<const void*>(m_owner.lock().get()));
}

void QBTCustomInteractEventAction::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    if (const ZWObjectPtr owner = m_owner.lock())
        coder.encodeConditionalObject(owner, kOwnerKey);
    if (!m_identifier.isNull())
        coder.encodeString(m_identifier, kIdKey);
    if (!m_name.isNull())
        coder.encodeString(m_name, kNameKey);
    QBTEncodeImage(coder, m_icon, kIconKey);
    coder.encodeBool(m_hasPostActionRedirect, kPostActionRedirectKey);
    coder.encodeBool(m_takesArgument, kTakesArgumentKey);
    coder.encodeInteger(static_cast<qint64>(m_argumentDataType), kArgumentTypeKey);
    coder.encodeString(m_argumentLabel, kArgumentLabelKey); // nothing is written for no label
    if (m_argumentValues)
        coder.encodeValue(QVariant(*m_argumentValues), kArgumentValuesKey);
    coder.encodeInteger(static_cast<qint64>(m_projectLevelVisibility), kVisibilityKey);
    if (!m_displayDescription.isNull())
        coder.encodeString(m_displayDescription, kDisplayDescriptionKey);
    coder.encodeBool(m_async, kAsyncKey);
    coder.encodeBool(m_interactive, kInteractiveKey);
}

bool QBTCustomInteractEventAction::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_owner = coder.decodeObject(kOwnerKey);
    m_identifier = QBTDecodeCheckedString(coder, kIdKey);
    m_name = QBTDecodeCheckedString(coder, kNameKey);
    m_icon = QBTDecodeImage(coder, kIconKey);
    m_hasPostActionRedirect = coder.decodeBool(kPostActionRedirectKey);
    m_takesArgument = coder.decodeBool(kTakesArgumentKey);
    m_argumentDataType = static_cast<quint64>(coder.decodeInteger(kArgumentTypeKey));
    m_argumentLabel = QBTDecodeCheckedString(coder, kArgumentLabelKey);
    m_argumentValues.reset();
    if (coder.containsValueForKey(kArgumentValuesKey)) {
        const QVariant v = coder.decodeValue(kArgumentValuesKey);
        if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            QStringList values;
            for (const QVariant& item : v.toList()) {
                if (item.typeId() == QMetaType::QString)
                    values.append(item.toString());
                else
                    ZWCoderLogWrongKind(kArgumentValuesKey, QStringLiteral("string"),
                                        QString::fromLatin1(item.typeName()));
            }
            m_argumentValues = values;
        } else if (v.isValid() && !ZWIsNullValue(v)) {
            ZWCoderLogWrongKind(kArgumentValuesKey, QStringLiteral("list"), QString::fromLatin1(v.typeName()));
        }
    }
    m_projectLevelVisibility = static_cast<quint64>(coder.decodeInteger(kVisibilityKey));
    m_displayDescription = QBTDecodeCheckedString(coder, kDisplayDescriptionKey);
    m_async = coder.decodeBool(kAsyncKey);
    m_interactive = coder.decodeBool(kInteractiveKey);
    return true;
}
