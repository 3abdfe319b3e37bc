#include "QBTBoxInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"

#include <QLineEdit>
#include <algorithm>
#include <mutex>

const QString QBTBoxInspector::kInterfaceFileName = QStringLiteral("BoxClipProperties");
const QString QBTBoxInspector::kSetPaddingActionName = QStringLiteral("Set Box Padding");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
constexpr int kViewHeight = 92;
constexpr int kPaddingOption = 2;

QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Padding"), QRect(8, 4, 244, 16));
    // The fields sit where the edges they pad are: top above, left and right beside, bottom below.
    label(root, QStringLiteral("Top:"), QRect(70, 24, 50, 20));
    make<QLineEdit>(root, "topPaddingField", QRect(122, 22, 56, 22));
    label(root, QStringLiteral("Left:"), QRect(8, 46, 40, 20));
    make<QLineEdit>(root, "leftPaddingField", QRect(48, 44, 56, 22));
    label(root, QStringLiteral("Right:"), QRect(140, 46, 44, 20));
    make<QLineEdit>(root, "rightPaddingField", QRect(186, 44, 56, 22));
    label(root, QStringLiteral("Bottom:"), QRect(70, 68, 50, 20));
    make<QLineEdit>(root, "bottomPaddingField", QRect(122, 66, 56, 22));
    return root;
}

void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTBoxInspector::kInterfaceFileName,
                                       {{QStringLiteral("topPaddingField"), QStringLiteral("bottomPaddingField"),
                                         QStringLiteral("leftPaddingField"), QStringLiteral("rightPaddingField")},
                                        {}},
                                       buildView);
    });
}

} // namespace

const QStringList& QBTBoxInspector::paddingKeys()
{
    static const QStringList keys{QStringLiteral("topPaddingInPoints"), QStringLiteral("bottomPaddingInPoints"),
                                  QStringLiteral("leftPaddingInPoints"), QStringLiteral("rightPaddingInPoints")};
    return keys;
}

QWidget* QBTBoxInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

QBTBoxInspector::QBTBoxInspector() : QBTClipInspectorBase(loadView())
{
    awakeFromNib();
}

QBTBoxInspector::~QBTBoxInspector() = default;

void QBTBoxInspector::awakeFromNib()
{
    QWidget* root = view();
    m_topPaddingField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "topPaddingField"), kPaddingOption);
    m_bottomPaddingField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "bottomPaddingField"), kPaddingOption);
    m_leftPaddingField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "leftPaddingField"), kPaddingOption);
    m_rightPaddingField = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "rightPaddingField"), kPaddingOption);
    for (ZWNumberScrubField* field : {m_topPaddingField, m_leftPaddingField, m_rightPaddingField, m_bottomPaddingField}) {
        if (!field)
            continue;
        m_tabbableScrubFields.append(field);
        field->setDelegate(this);
        connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* sent) { setPaddingAction(sent); });
    }
    for (qsizetype i = 1; i < m_tabbableScrubFields.size(); ++i)
        QWidget::setTabOrder(m_tabbableScrubFields[i - 1], m_tabbableScrubFields[i]);

    ZWNotificationCenter::defaultCenter().addObserver(
        ZWObjectRef(this), kQBTDocumentPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { patchWasModified(notification); });
}

void QBTBoxInspector::updateDisplay()
{
    ZWObject* box = inspectedObject();
    if (!box)
        return;
    ZWNumberScrubField* fields[] = {m_topPaddingField, m_bottomPaddingField, m_leftPaddingField, m_rightPaddingField};
    for (int i = 0; i < 4; ++i) {
        if (fields[i] && box->classInfo().findProperty(paddingKeys()[i]))
            fields[i]->setDoubleValue(box->valueForKey(paddingKeys()[i]).toDouble());
    }
}

void QBTBoxInspector::patchWasModified(const ZWNotification& notification)
{
    ZWObject* box = inspectedObject();
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    if (!box || !screen || notification.object() != ZWObjectRef(screen->tiledPatch().get()))
        return;
    const QVariantMap info = notification.userInfo();
    if (info.value(QStringLiteral("sender")).value<ZWObjectRef>() == ZWObjectRef(this))
        return;
    const QVariantList clips = info.value(QStringLiteral("layoutModifiedForClips")).toList();
    const bool namesBox = std::any_of(clips.cbegin(), clips.cend(),
                                      [box](const QVariant& clip) { return ZWObjectFromVariant(clip).get() == box; });
    if (namesBox)
        updateDisplay();
}

void QBTBoxInspector::setPaddingAction(QObject* sender)
{
    ZWObject* box = inspectedObject();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    if (!box || !field)
        return;
    const ZWNumberScrubField* fields[] = {m_topPaddingField, m_bottomPaddingField, m_leftPaddingField, m_rightPaddingField};
    const auto* found = std::find(std::begin(fields), std::end(fields), field);
    if (found == std::end(fields))
        return;
    const QString& key = paddingKeys()[int(found - std::begin(fields))];
    applyEdit({box}, key, field->doubleValue(), VivuInspectorFollowUp::LayoutAndNotify, kSetPaddingActionName);
}
