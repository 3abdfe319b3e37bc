/*
 * Implements the physical-size pane of an element. At construction it registers and loads its
 * interface file, then wires two scrub fields, an aspect checkbox and an override button to the
 * inspected element. updateDisplay takes the size for the screen format in editing from shownSize,
 * fills the fields, read-outs and checkbox, and shows the alignment notes for each axis whose
 * edges both have rules. setSizeInPointsAction writes a typed dimension into either the override
 * or the base size, registers undo once per drag step, lays the screen out and redisplays;
 * setMaintainSizeAction does the same for the aspect flag. The event filter moves the override
 * button whenever its container is resized.
 */
#include "QBTClipSizeInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTLayoutRule.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPrompter.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <mutex>

const QString QBTClipSizeInspector::kInterfaceFileName = QStringLiteral("ClipSizeProperties");
const QString QBTClipSizeInspector::kSetSizeActionName = QStringLiteral("Set Element Physical Size");
const QString QBTClipSizeInspector::kSetAspectActionName = QStringLiteral("Set Element Maintains Aspect Ratio");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
constexpr int kViewHeight = 102;
// The override button sits this far left of the right edge of the fields' view.
constexpr int kOverrideButtonInset = 70;
// There are 72 points to the inch, and 25.4/72 gives about 0.3528 mm per point, so 72 points reads
// as 1.00 inch or 25.4 mm.
constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

const QString kSizeKey = QStringLiteral("contentSizeInPoints");
const QString kSizeOverrideKey = QStringLiteral("contentSizeInPointsOverride");
const QString kAspectKey = QStringLiteral("maintainsRelativeImageHeight");
const QString kAspectChangeableKey = QStringLiteral("userCanChangeMaintainsRelativeImageHeight");
// Shown when the user types into a dimension that is set by alignments.
const QString kAlignedMessage = QStringLiteral("Size cannot be changed.");
const QString kAlignedInformation = QStringLiteral(
    "The size of this element is determined by alignments.\n\nTo change the size, you can offset the element "
    "from its aligned edges. Look for the \"Align Edges\" settings in the Layout tab.");

// A 9-point label that carries a view tag, so updateDisplay can find it with ZWViewWithTag and
// show or hide it.
QLabel* note(QWidget* parent, const QString& text, const QRect& frame, int tag)
{
    QLabel* shown = label(parent, text, frame);
    shown->setFont(ZWSystemFontOfSize(9));
    ZWSetViewTag(shown, tag);
    return shown;
}

QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Width:"), QRect(8, 8, 50, 20));
    make<QLineEdit>(root, "pointSizeWidth", QRect(60, 6, 64, 22));
    label(root, QStringLiteral("Height:"), QRect(8, 36, 50, 20));
    make<QLineEdit>(root, "pointSizeHeight", QRect(60, 34, 64, 22));
    // What shows while a dimension follows the element's alignments.
    note(root, QStringLiteral("↔"), QRect(128, 8, 12, 20), 461);
    // The tags 461 to 464 must stay equal to kWidthByAlignmentsTags and kHeightByAlignmentsTags,
    // which updateDisplay uses to toggle these notes. The registration below lists the same tags.
    note(root, QStringLiteral("Set by alignments"), QRect(140, 8, 112, 20), 462);
    note(root, QStringLiteral("↕"), QRect(128, 60, 12, 16), 463);
    note(root, QStringLiteral("Set by alignments"), QRect(140, 60, 112, 16), 464);
    make<QCheckBox>(root, "maintainHeightCheckbox", QRect(8, 60, 118, 18))->setText(QStringLiteral("Keep aspect"));
    // These read-outs start empty. Both are found later by tag: awakeFromNib styles them and
    // updateDisplay fills them.
    ZWSetViewTag(label(root, QString(), QRect(8, 82, 120, 16)), QBTClipSizeInspector::kInchReadoutTag);
    ZWSetViewTag(label(root, QString(), QRect(130, 82, 124, 16)), QBTClipSizeInspector::kMillimetreReadoutTag);
    return root;
}

void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Registers the outlet names and view tags along with buildView. The once_flag limits this
        // to the first loadView.
        QBTInterfaceFile::registerFile(
            QBTClipSizeInspector::kInterfaceFileName,
            {{QStringLiteral("pointSizeWidth"), QStringLiteral("pointSizeHeight"), QStringLiteral("maintainHeightCheckbox")},
             {QBTClipSizeInspector::kInchReadoutTag, QBTClipSizeInspector::kMillimetreReadoutTag, 461, 462, 463, 464}},
            buildView);
    });
}

bool hasRulesOnBoth(const QBTClipBaseElement& element, quint64 first, quint64 second)
{
    // Each edge must have a priority rule. A rule on only one edge leaves the dimension typable.
    return element.priorityRuleForEdge(first) && element.priorityRuleForEdge(second);
}

// The read-outs' look: bold system font of 10 points, kerning 0.25, black.
void styleReadout(QLabel* readout)
{
    // The label comes from a tag lookup that can return null, so a missing read-out is skipped.
    if (!readout)
        return;
    QFont font = ZWSystemFontOfSize(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
    readout->setFont(font);
    QPalette palette = readout->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    readout->setPalette(palette);
}

} // namespace

// This is static so that it can run in the constructor's initializer list, where registration has
// to come before the load.
QWidget* QBTClipSizeInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

QBTClipSizeInspector::QBTClipSizeInspector() : QBTClipInspectorBase(loadView())
{
    // The outlets are bound as soon as the base class holds the view, so every later call finds
    // each outlet either set or null.
    awakeFromNib();
}

QBTClipSizeInspector::~QBTClipSizeInspector() = default;

QString QBTClipSizeInspector::inchReadout(const QSizeF& points)
{
    // For example, 144×72 points reads as 2.00" × 1.00".
    return QString::asprintf("%.2f\" × %.2f\"", points.width() / kPointsPerInch, points.height() / kPointsPerInch);
}

QString QBTClipSizeInspector::millimetreReadout(const QSizeF& points)
{
    // For example, 72×36 points reads as 25.4 × 12.7 mm.
    return QString::asprintf("%.1f × %.1f mm", points.width() * kMillimetresPerPoint,
                             points.height() * kMillimetresPerPoint);
}

bool QBTClipSizeInspector::widthIsSetByAlignments(const QBTClipBaseElement& element)
{
    return hasRulesOnBoth(element, QBTLayoutEdgeLeft, QBTLayoutEdgeRight);
}

bool QBTClipSizeInspector::heightIsSetByAlignments(const QBTClipBaseElement& element)
{
    return hasRulesOnBoth(element, QBTLayoutEdgeTop, QBTLayoutEdgeBottom);
}

QLabel* QBTClipSizeInspector::inchReadoutView() const
{
    // The label is looked up by tag on every call and is null when absent, so callers check the
    // result.
    return qobject_cast<QLabel*>(ZWViewWithTag(view(), kInchReadoutTag));
}

QLabel* QBTClipSizeInspector::millimetreReadoutView() const
{
    return qobject_cast<QLabel*>(ZWViewWithTag(view(), kMillimetreReadoutTag));
}

void QBTClipSizeInspector::awakeFromNib()
{
    QWidget* root = view();
    // A member stays null if its replacement fails, and every later use checks for that.
    m_pointSizeWidth = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "pointSizeWidth"), 2);
    m_pointSizeHeight = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, "pointSizeHeight"), 2);
    m_maintainHeightCheckbox = outlet<QCheckBox>(root, "maintainHeightCheckbox");
    for (ZWNumberScrubField* field : {m_pointSizeWidth, m_pointSizeHeight}) {
        if (!field)
            continue;
        field->setInterfaceTint(1);
        field->setIncrement(1.0);
        field->setDelegate(this);
        // Each field passes itself to the action, so a single handler serves both fields and tells
        // them apart by the sender.
        connect(field, &ZWNumberScrubField::action, this, [this](ZWNumberScrubField* sent) { setSizeInPointsAction(sent); });
    }
    if (m_pointSizeWidth && m_pointSizeHeight)
        QWidget::setTabOrder(m_pointSizeWidth, m_pointSizeHeight);
    if (m_maintainHeightCheckbox)
        connect(m_maintainHeightCheckbox, &QCheckBox::clicked, this, [this] { setMaintainSizeAction(m_maintainHeightCheckbox); });

    // The override button lives in the width field's parent, so without a width field no button is
    // made.
    if (QWidget* fieldsView = m_pointSizeWidth ? m_pointSizeWidth->parentWidget() : nullptr) {
        // The button is created with an empty frame, and placeOverrideButton gives it its
        // position.
        m_overrideButton = createOverrideButtonWithFrame(QRectF(), fieldsView);
        // The tag is how showOverrideMenuAction recognises this button as the size override's.
        ZWSetViewTag(m_overrideButton, kContentSizeOverrideTag);
        placeOverrideButton();
        // The button keeps to the right edge when the view is resized.
        fieldsView->installEventFilter(this);
    }
    styleReadout(inchReadoutView());
    styleReadout(millimetreReadoutView());
}

void QBTClipSizeInspector::placeOverrideButton()
{
    if (!m_overrideButton || !m_pointSizeHeight)
        return;
    const QRect bounds = m_overrideButton->parentWidget()->rect();
    // The button's x is 70 left of the container's right edge and its y is one above the height
    // field. In a container 260 wide, x is 190.
    m_overrideButton->move(bounds.x() + bounds.width() - kOverrideButtonInset, m_pointSizeHeight->y() - 1);
}

bool QBTClipSizeInspector::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize of the button's own container moves it, and every event still goes on to the
    // base filter.
    if (event->type() == QEvent::Resize && m_overrideButton && watched == m_overrideButton->parentWidget())
        placeOverrideButton();
    return QBTClipInspectorBase::eventFilter(watched, event);
}

QBTClipBaseElement* QBTClipSizeInspector::inspectedElement() const
{
    // Returns null when nothing is inspected or the inspected object is not an element; callers
    // then do nothing.
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

QSizeF QBTClipSizeInspector::shownSize(const QBTClipBaseElement& element, bool* overridden) const
{
    QSizeF size = element.contentSizeInPoints();
    // The cast is there only because document() is not const.
    const QBTDocument* doc = const_cast<QBTClipSizeInspector*>(this)->document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    const QBTScreenFormatPropertyOverridePtr override = element.contentSizeInPointsOverride();
    QSizeF overriddenSize;
    // The override's size is used only when there is a screen in editing, the element has an
    // override, and getSize finds a size for that screen's format. Otherwise the base size stands
    // and overridden is false.
    const bool has = screen && override && override->getSize(&overriddenSize, screen->screenFormatInEditing());
    if (has)
        size = overriddenSize;
    if (overridden)
        *overridden = has;
    return size;
}

void QBTClipSizeInspector::updateDisplay()
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    bool overridden = false;
    const QSizeF size = shownSize(*element, &overridden);
    // The button shows as selected exactly when the shown size comes from the override.
    if (m_overrideButton)
        m_overrideButton->setSelected(overridden, 0);
    if (m_pointSizeWidth)
        m_pointSizeWidth->setDoubleValue(size.width());
    if (m_pointSizeHeight)
        m_pointSizeHeight->setDoubleValue(size.height());

    if (m_maintainHeightCheckbox) {
        // If the element's class has no aspect property, the box is unchecked and disabled.
        if (element->classInfo().findProperty(kAspectKey)) {
            m_maintainHeightCheckbox->setChecked(element->valueForKey(kAspectKey).toBool());
            // The box is enabled when the class has no changeable flag; otherwise it follows that
            // flag.
            const bool changeable = !element->classInfo().findProperty(kAspectChangeableKey)
                                    || element->valueForKey(kAspectChangeableKey).toBool();
            m_maintainHeightCheckbox->setEnabled(changeable);
        } else {
            m_maintainHeightCheckbox->setChecked(false);
            m_maintainHeightCheckbox->setEnabled(false);
        }
    }

    if (QLabel* inches = inchReadoutView())
        inches->setText(inchReadout(size));
    if (QLabel* millimetres = millimetreReadoutView())
        millimetres->setText(millimetreReadout(size));

    // The notes are shown per axis. Rules on the top and bottom edges alone show the height notes
    // and hide the width notes.
    const bool widthAligned = widthIsSetByAlignments(*element);
    const bool heightAligned = heightIsSetByAlignments(*element);
    for (int tag : kWidthByAlignmentsTags)
        if (QWidget* shown = ZWViewWithTag(view(), tag))
            shown->setVisible(widthAligned);
    for (int tag : kHeightByAlignmentsTags)
        if (QWidget* shown = ZWViewWithTag(view(), tag))
            shown->setVisible(heightAligned);
}

void QBTClipSizeInspector::setSizeInPointsAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    // Senders other than the two size fields are ignored.
    if (!element || !field || (field != m_pointSizeWidth && field != m_pointSizeHeight))
        return;
    const bool isWidth = field == m_pointSizeWidth;
    // Nothing is written here. The redisplay puts the element's current value back into the field
    // before the alert explains why.
    if (isWidth ? widthIsSetByAlignments(*element) : heightIsSetByAlignments(*element)) {
        updateDisplay();
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kAlignedMessage, kAlignedInformation,
                                        {QStringLiteral("Ok")}, view() ? view()->window() : nullptr);
        return;
    }
    bool hasOverride = false;
    // Starting from the shown size keeps the other dimension at its current value for this format.
    QSizeF size = shownSize(*element, &hasOverride);
    const double typed = field->doubleValue();
    if (isWidth)
        size.setWidth(typed);
    else
        size.setHeight(typed);

    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // When the format in editing has an override, both the undo record and the write use the
    // override key; otherwise they use the base size key.
    const QString key = hasOverride ? kSizeOverrideKey : kSizeKey;
    const ZWObjectRef target(element);
    // When m_dragStep reports that this edit continues a step already registered for this element
    // and key, no new undo is registered, so the first record covers the whole step.
    const bool continuing = m_dragStep.continuesStep(undo, target, key);
    // The record is taken before the change, so undo brings back the earlier value.
    QVariantMap record = undoRecordForCurrentValue(element, key);
    if (hasOverride) {
        const QBTScreenFormatPropertyOverridePtr override = element->contentSizeInPointsOverride();
        // For an override, the record's value becomes what copyObject returns, taken before
        // setSize changes the override. hasOverride being true means shownSize found a document, a
        // screen and an override, so the dereferences below have something to act on.
        record.insert(QStringLiteral("value"), ZWVariant(override->copyObject()));
        override->setSize(size, doc->fragmentInEditing()->screenFormatInEditing());
    } else {
        element->setContentSizeInPoints(size);
    }
    // Without an undo manager the edit still applies, but nothing is registered to undo it.
    if (undo && !continuing) {
        undo->registerUndo(this, &QBTClipInspectorBase::_setClipLayoutPropertyFromUndo, record);
        undo->setActionName(kSetSizeActionName);
        m_dragStep.didRegister(undo, target, key);
    }
    // The screen is laid out and notified after the write, then the fields and read-outs are
    // redisplayed from the stored value.
    performClipLayoutAndNotify();
    updateDisplay();
}

void QBTClipSizeInspector::setMaintainSizeAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!element || !box || !element->classInfo().findProperty(kAspectKey))
        return;
    const QVariantMap record = undoRecordForCurrentValue(element, kAspectKey);
    // Undo is registered only after the element accepts the value. A refusal is logged, and the
    // redisplay resets the box from the element.
    if (!element->setValueForKey(box->isChecked(), kAspectKey)) {
        ZWLog(QStringLiteral("** %s: %@ refuses the aspect setting"), ZW_METHOD_NAME, element->className());
        updateDisplay();
        return;
    }
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        ZWUndoManager* undo = doc->undoManager();
        // The grouping puts the action name and the record into one undo step. Unlike size edits
        // there is no drag step, so each click is a step of its own.
        undo->beginUndoGrouping();
        undo->setActionName(kSetAspectActionName);
        undo->registerUndo(this, &QBTClipInspectorBase::_setClipLayoutPropertyFromUndo, record);
        undo->endUndoGrouping();
    }
    performClipLayoutAndNotify();
    updateDisplay();
}

void QBTClipSizeInspector::showOverrideMenuAction(QObject* sender)
{
    auto* pressed = qobject_cast<QWidget*>(sender);
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    const QBTScreenFormatPropertyOverridePtr override =
        ZWViewTag(pressed) == kContentSizeOverrideTag ? element->contentSizeInPointsOverride() : nullptr;
    showPopupMenuForOverride(override, element, pressed);
}
