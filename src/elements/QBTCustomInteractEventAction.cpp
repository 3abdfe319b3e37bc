/*
 * Describes an action that an element or project node publishes: its identity (owner and
 * identifier), its display fields and its argument settings, each registered as a property for
 * archiving and copying. Equality looks only at owner and identifier, so a freshly made action
 * matches one stored earlier even when its name or icon differ. Archiving goes through the
 * registered properties. One custom decoder tells a stored empty list of argument values apart
 * from no list.
 */
#include "QBTCustomInteractEventAction.h"

#include "QBTElementValueSupport.h"
#include "ZWCoder.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTCustomInteractEventAction, ZWObject)

QBTCustomInteractEventAction::QBTCustomInteractEventAction(const QString& identifier, const ZWObjectPtr& owner)
    : m_owner(owner), m_identifier(identifier)
{
}

void QBTCustomInteractEventAction::defineProperties(ZWClassInfo& info)
{
    using A = QBTCustomInteractEventAction;
    // Registered as weak, matching the weak member; the private setter is reachable only through
    // the property system.
    info.addProperty("owner", &A::owner, &A::setOwner)
        .archived("QBT::owner", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .readOnly();
    info.addProperty("identifier", &A::identifier, &A::setIdentifier).archived("QBT::id").readOnly();
    info.addProperty("name", &A::name, &A::setName).archived("QBT::name");
    info.addProperty("icon", &A::icon, &A::setIcon).archived("QBT::icon");
    info.addProperty("hasPostActionRedirect", &A::hasPostActionRedirect, &A::setHasPostActionRedirect)
        .archived("QBT::hasPostActionRedir");
    info.addProperty("takesArgument", &A::takesArgument, &A::setTakesArgument).archived("QBT::takesArgument");
    info.addProperty("argumentDataType", &A::argumentDataType, &A::setArgumentDataType)
        .archived("QBT::argumentSlotDataType");
    info.addProperty("argumentLabel", &A::argumentLabel, &A::setArgumentLabel).archived("QBT::argumentLabel");
    // The optional list crosses the property system as a QVariant, and no values maps to an
    // invalid QVariant in both directions. The setter reports false, and keeps the old values, for
    // anything that cannot convert to a string list.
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
            })
        .ofKind(ZWValueKind::List)
        .archived("QBT::argumentValues", nullptr, &A::decodeArgumentValues);
    info.addProperty("projectLevelVisibility", &A::projectLevelVisibility, &A::setProjectLevelVisibility)
        .archived("QBT::actionProjectLevelVis");
    info.addProperty("displayDescription", &A::displayDescription, &A::setDisplayDescription)
        .archived("QBT::displayDescription");
    info.addProperty("async", &A::isAsync, &A::setAsync).archived("QBT::isAsync");
    info.addProperty("interactive", &A::isInteractive, &A::setInteractive).archived("QBT::interactive");
}

bool QBTCustomInteractEventAction::isEqual(const ZWObject& other) const
{
    const auto* action = dynamic_cast<const QBTCustomInteractEventAction*>(&other);
    // Against any other kind of object, only identity counts.
    if (!action)
        return this == &other;
    // Name, icon, argument settings and flags play no part in equality.
    return QBTIsSameReference(m_owner, action->m_owner) && m_identifier == action->m_identifier;
}

QString QBTCustomInteractEventAction::description() const
{
    // The owner is shown by address; an expired owner prints as a null pointer.
    return ZWFormat(QStringLiteral("<%@: %p -- '%@' of %p>"), className(), static_cast<const void*>(this),
                    m_identifier, static_cast<const void*>(m_owner.lock().get()));
}

void QBTCustomInteractEventAction::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTCustomInteractEventAction::initWithCoder(ZWCoder& coder)
{
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

// A stored list gives the values (the strings among them), also an empty one; anything else gives none.
void QBTCustomInteractEventAction::decodeArgumentValues(ZWCoder& coder, const QString& key)
{
    // Starts as Missing, so only an outcome of Found from the coder keeps the list.
    ZWCoder::Outcome outcome = ZWCoder::Outcome::Missing;
    const QStringList values = coder.decodeListOf<QString>(key, &outcome);
    m_argumentValues = outcome == ZWCoder::Outcome::Found ? std::optional<QStringList>(values) : std::nullopt;
}
