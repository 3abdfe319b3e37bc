/*
 * Shows and edits an element's placement and timing. Placement fields are filled only for elements
 * whose content node has a "canvasOrigin" property; their edits go through the auto-keyframeable
 * edit on that node. Timing is typed as a 1-based in frame and a frame count, both optional, and
 * applied by applyTimingAction as one undo step whose replay swaps the values and registers its
 * own reverse. Each timing change is posted as a patch-modified notification carrying
 * "timingModifiedForElements". patchWasModifiedNotification refreshes the panel on that key or on
 * a change of the element's content node.
 */
#include "VivuElementPropertiesInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuApplyAutoKeyframeableEdit.h"
#include "VivuAudioElement.h"
#include "VivuCanvasElement.h"
#include "VivuDocumentServices.h"
#include "VivuElement.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "ZWClassInfo.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWUndoManager.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// Keys of the timing undo record, and the content node's placement properties.
const QString kInFrameKey = QStringLiteral("inFrame");
const QString kDurationKey = QStringLiteral("durationInFrames");
const QString kTargetKey = QStringLiteral("target");
const QString kDocumentKey = QStringLiteral("document");
const QString kCanvasOrigin = QStringLiteral("canvasOrigin");
const QString kCanvasSize = QStringLiteral("canvasSize");

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 126));
    root->setObjectName(VivuElementPropertiesInspector::kInterfaceFileName);
    make<QLabel>(root, "_typeLabel", QRect(8, 6, 244, 17));
    label(root, QStringLiteral("X"), QRect(8, 30, 14, 17));
    make<QLineEdit>(root, "_xField", QRect(22, 28, 50, 20));
    label(root, QStringLiteral("Y"), QRect(78, 30, 14, 17));
    make<QLineEdit>(root, "_yField", QRect(92, 28, 50, 20));
    label(root, QStringLiteral("W"), QRect(8, 54, 14, 17));
    make<QLineEdit>(root, "_wField", QRect(22, 52, 50, 20));
    label(root, QStringLiteral("H"), QRect(78, 54, 14, 17));
    make<QLineEdit>(root, "_hField", QRect(92, 52, 50, 20));
    label(root, QStringLiteral("In"), QRect(8, 80, 40, 17));
    make<QLineEdit>(root, "_inTimeField", QRect(50, 78, 50, 20));
    make<QPushButton>(root, "_clearInButton", QRect(102, 78, 20, 20))->setText(QStringLiteral("×"));
    label(root, QStringLiteral("Frames"), QRect(130, 80, 44, 17));
    make<QLineEdit>(root, "_durationField", QRect(176, 78, 50, 20));
    make<QPushButton>(root, "_clearDurationButton", QRect(228, 78, 20, 20))->setText(QStringLiteral("×"));
    make<QPushButton>(root, "_applyTimingButton", QRect(176, 102, 72, 20))->setText(QStringLiteral("Apply"));
    return root;
}

QWidget* loadPanel()
{
    VivuElementPropertiesInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuElementPropertiesInspector::kInterfaceFileName);
}

// The whole number the text holds, read the same way in every locale; none for anything else.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // Text that is not a number, is infinite or NaN, has a fractional part, or has a magnitude
    // above 1e15 gives none, so the cast to qint64 cannot overflow. For example, "12" gives 12 and
    // "1.5" gives none.
    if (!ok || !std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e15)
        return std::nullopt;
    return static_cast<qint64>(value);
}

} // namespace

const QString VivuElementPropertiesInspector::kInterfaceFileName = QStringLiteral("ElementProperties");

void VivuElementPropertiesInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_typeLabel"), QStringLiteral("_xField"), QStringLiteral("_yField"), QStringLiteral("_wField"),
              QStringLiteral("_hField"), QStringLiteral("_inTimeField"), QStringLiteral("_clearInButton"),
              QStringLiteral("_durationField"), QStringLiteral("_clearDurationButton"),
              QStringLiteral("_applyTimingButton")},
             {}},
            buildPanel);
    });
}

VivuElementPropertiesInspector::VivuElementPropertiesInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    // Outlets and connections are set up right after the base inspector has the loaded view.
    loadView();
}

VivuElementPropertiesInspector::~VivuElementPropertiesInspector() = default;

void VivuElementPropertiesInspector::loadView()
{
    QWidget* root = view();
    // Each member takes whatever ZWReplaceInputFieldWithNumberScrubField returns for its line
    // edit. A null result leaves that member null and the field unconnected.
    const std::pair<ZWNumberScrubField**, const char*> fields[] = {
        {&m_x, "_xField"}, {&m_y, "_yField"}, {&m_width, "_wField"}, {&m_height, "_hField"}};
    for (const auto& [member, name] : fields) {
        ZWNumberScrubField* field = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, name), 2);
        *member = field;
        if (!field)
            continue;
        field->setIncrement(1.0);
        field->setDelegate(this);
        // X and Y report to setPositionAction, width and height to setSizeAction, so each action
        // writes both values of its pair.
        const bool position = member == &m_x || member == &m_y;
        connect(field, &ZWNumberScrubField::action, this, [this, position](ZWNumberScrubField* sender) {
            if (position)
                setPositionAction(sender);
            else
                setSizeAction(sender);
        });
    }
    m_typeLabel = outlet<QLabel>(root, "_typeLabel");
    m_inTime = outlet<QLineEdit>(root, "_inTimeField");
    m_duration = outlet<QLineEdit>(root, "_durationField");
    m_clearIn = outlet<QAbstractButton>(root, "_clearInButton");
    m_clearDuration = outlet<QAbstractButton>(root, "_clearDurationButton");
    m_apply = outlet<QAbstractButton>(root, "_applyTimingButton");
    // Return in either timing field and a click on either clear button both go through
    // setTimingAction, which sets the clear buttons before applying.
    for (QLineEdit* field : {m_inTime, m_duration}) {
        if (field)
            connect(field, &QLineEdit::returnPressed, this, [this, field] { setTimingAction(field); });
    }
    for (QAbstractButton* button : {m_clearIn, m_clearDuration}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, [this, button] { setTimingAction(button); });
    }
    if (m_apply)
        connect(m_apply, &QAbstractButton::clicked, this, [this] { applyTimingAction(m_apply); });

    // The observer takes notifications from every sender, so timing and node changes made
    // elsewhere refresh this panel too. The token is kept in a member.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { patchWasModifiedNotification(notification.userInfo()); });
}

VivuElement* VivuElementPropertiesInspector::inspectedElement() const
{
    return dynamic_cast<VivuElement*>(inspectedObject());
}

void VivuElementPropertiesInspector::updateDisplay()
{
    VivuElement* element = inspectedElement();
    // All placement controls start blank and disabled, so an element without canvas placement, or
    // no element at all, shows no stale values.
    if (m_typeLabel)
        m_typeLabel->clear();
    for (ZWNumberScrubField* field : {m_x, m_y, m_width, m_height}) {
        if (field)
            field->setEnabled(false);
    }
    if (!element)
        return;
    const VivuLayerOwnedBaseNodePtr node = element->sourceNode();
    QString type;
    // Only a content node with a "canvasOrigin" property gets editable fields, filled from
    // "canvasOrigin" and "canvasSize". Audio and other elements get only a line of text.
    if (node && node->classInfo().findProperty(kCanvasOrigin)) {
        type = QStringLiteral("%1 element with fixed placement:")
                   .arg(dynamic_cast<VivuCanvasElement*>(element) ? QStringLiteral("Canvas") : QStringLiteral("Generic "));
        const QPointF origin = node->valueForKey(kCanvasOrigin).toPointF();
        const QSizeF size = node->valueForKey(kCanvasSize).toSizeF();
        const std::pair<ZWNumberScrubField*, double> values[] = {
            {m_x, origin.x()}, {m_y, origin.y()}, {m_width, size.width()}, {m_height, size.height()}};
        for (const auto& [field, value] : values) {
            if (!field)
                continue;
            field->setEnabled(true);
            field->setDoubleValue(value);
        }
    } else if (dynamic_cast<VivuAudioElement*>(element)) {
        type = QStringLiteral("This element does not produce visual output.");
    } else {
        type = QStringLiteral("This element auto-sizes to fit its contents.");
    }
    if (m_typeLabel)
        m_typeLabel->setText(type);

    const qint64 inFrame = element->inFrame();
    if (m_inTime)
        m_inTime->setText(inFrame == 0 ? QString() : QString::number(inFrame + 1));
    if (m_clearIn)
        m_clearIn->setEnabled(inFrame != 0);
    const qint64 duration = element->durationInFrames();
    // A negative duration is shown as an empty field and disables its clear button.
    if (m_duration)
        m_duration->setText(duration < 0 ? QString() : QString::number(duration));
    if (m_clearDuration)
        m_clearDuration->setEnabled(duration >= 0);
    if (m_apply)
        m_apply->setEnabled(false);
}

// --- placement

void VivuElementPropertiesInspector::setPositionAction(QObject*)
{
    // Both X and Y fields are needed, since the edit writes one point to "canvasOrigin".
    VivuElement* element = inspectedElement();
    if (!element || !m_x || !m_y)
        return;
    VivuApplyAutoKeyframeableEdit(*this, element->sourceNode(), kCanvasOrigin,
                                  QPointF(m_x->doubleValue(), m_y->doubleValue()), QStringLiteral("Element Position Change"));
}

void VivuElementPropertiesInspector::setSizeAction(QObject*)
{
    VivuElement* element = inspectedElement();
    if (!element || !m_width || !m_height)
        return;
    // As with position, the size edit needs both fields and writes one size to "canvasSize".
    VivuApplyAutoKeyframeableEdit(*this, element->sourceNode(), kCanvasSize,
                                  QSizeF(m_width->doubleValue(), m_height->doubleValue()), QStringLiteral("Element Size Change"));
}

// --- timing

void VivuElementPropertiesInspector::setTimingAction(QObject* sender)
{
    // A clear button empties its field and disables itself. Return in a field enables that field's
    // clear button only when the field holds text. In every case the timing is then applied from
    // both fields.
    if (sender == m_clearIn && m_inTime) {
        m_inTime->clear();
        m_clearIn->setEnabled(false);
    } else if (sender == m_clearDuration && m_duration) {
        m_duration->clear();
        m_clearDuration->setEnabled(false);
    } else if (sender == m_inTime && m_clearIn) {
        m_clearIn->setEnabled(!m_inTime->text().trimmed().isEmpty());
    } else if (sender == m_duration && m_clearDuration) {
        m_clearDuration->setEnabled(!m_duration->text().trimmed().isEmpty());
    }
    applyTimingAction(sender);
}

void VivuElementPropertiesInspector::applyTimingAction(QObject*)
{
    VivuElement* element = inspectedElement();
    if (!element)
        return;
    const QString inText = m_inTime ? m_inTime->text().trimmed() : QString();
    const QString durationText = m_duration ? m_duration->text().trimmed() : QString();
    // An empty field means the default: in frame 0 and duration −1. A field whose text fails below
    // leaves its optional empty.
    std::optional<qint64> inFrame = 0;
    if (!inText.isEmpty()) {
        const std::optional<qint64> shown = wholeNumber(inText);
        // The shown number is 1-based, so "5" becomes frame 4; "0", negatives and non-whole text
        // give none.
        inFrame = shown && *shown >= 1 ? std::optional<qint64>(*shown - 1) : std::optional<qint64>();
    }
    std::optional<qint64> duration = -1;
    if (!durationText.isEmpty()) {
        const std::optional<qint64> frames = wholeNumber(durationText);
        // A duration needs at least one frame, so "0" gives none.
        duration = frames && *frames >= 1 ? frames : std::optional<qint64>();
    }
    // Text that is no valid timing leaves the element as it is; the stored timing shows again below.
    if (inFrame && duration && (*inFrame != element->inFrame() || *duration != element->durationInFrames())) {
        // Nothing is recorded when both values equal the stored ones, so an unchanged Apply makes
        // no undo step.
        QBTDocument* doc = document();
        // The record keeps the former timing, the element and the document, so the replay reaches
        // the document's undo manager through the record alone.
        const QVariantMap record{{kInFrameKey, element->inFrame()},
                                 {kDurationKey, element->durationInFrames()},
                                 {kTargetKey, strongVariant(element)},
                                 {kDocumentKey, QVariant::fromValue(ZWObjectRef(doc))}};
        element->setInFrame(*inFrame);
        element->setDurationInFrames(*duration);
        // The undo is registered after the change. Without a document or undo manager the change
        // still happens, but it cannot be undone.
        if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
            undo->registerUndo(this, &VivuElementPropertiesInspector::_setElementTimingFromUndo, record);
            undo->setActionName(QStringLiteral("Set Element Timing"));
        }
        notifyOfTimingModifiedForElement(element);
    }
    // Runs in every case, so rejected text is replaced by the stored timing.
    updateDisplay();
}

void VivuElementPropertiesInspector::_setElementTimingFromUndo(const QVariantMap& record)
{
    auto element = ZWObjectFromVariant<VivuElement>(record.value(kTargetKey));
    if (!element)
        return;
    // The reverse record holds the timing from before this replay, so undo and redo alternate by
    // registering each other. The element and document entries carry over unchanged.
    QVariantMap reverse = record;
    reverse.insert(kInFrameKey, element->inFrame());
    reverse.insert(kDurationKey, element->durationInFrames());
    // The record values were stored as qint64 and are read back with toLongLong.
    element->setInFrame(record.value(kInFrameKey).toLongLong());
    element->setDurationInFrames(record.value(kDurationKey).toLongLong());
    auto* doc = record.value(kDocumentKey).value<ZWObjectRef>().as<QBTDocument>();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuElementPropertiesInspector::_setElementTimingFromUndo, reverse);
    notifyOfTimingModifiedForElement(element.get());
}

void VivuElementPropertiesInspector::notifyOfTimingModifiedForElement(VivuElement* element)
{
    // Posted with the element's owner as object and this panel as "sender". The panel's own
    // observer receives it too and refreshes.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(element->owner()),
        {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))},
         {QStringLiteral("timingModifiedForElements"), QVariantList{strongVariant(element)}}});
}

void VivuElementPropertiesInspector::patchWasModifiedNotification(const QVariantMap& userInfo)
{
    VivuElement* element = inspectedElement();
    if (!element)
        return;
    // Any timing report refreshes the panel, whichever elements it lists.
    if (userInfo.contains(QStringLiteral("timingModifiedForElements"))) {
        updateDisplay();
        return;
    }
    // A change of the element's content node shows at once.
    const ZWObjectPtr node = ZWObjectFromVariant(userInfo.value(QStringLiteral("modifiedNode")));
    if (node && node == element->sourceNode())
        updateDisplay();
}
