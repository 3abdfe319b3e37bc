/*
 * Shows the layout rules of the inspected element in four stacked editors, one each for the top,
 * bottom, left and right edges, and writes edits back to every selected element. Each editor shows
 * the element's priority rule for its edge. Toggling an editor adds or removes that rule, and new
 * values replace it. Before any change, each element's rules (plus its content size or centre
 * flag) are snapshotted into a list of descs, which is registered for undo. Undo replays the list
 * and registers the reverse, so redo works too. Changes made during one drag of an offset field
 * are merged into a single undo step through m_dragStep.
 */
#include "QBTClipLayoutInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipLayoutRuleViewController.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"
#include "VivuInspectorDelegate.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QSizeF>
#include <mutex>

// Shared by registerInterfaceFile and loadView, so the builder is found under the same name it was
// registered with.
const QString QBTClipLayoutInspector::kInterfaceFileName = QStringLiteral("ClipLayoutProperties");
const QString QBTClipLayoutInspector::kToggleAlignmentActionName = QStringLiteral("Toggle Layout Alignment");
const QString QBTClipLayoutInspector::kSetLayoutPropertiesActionName = QStringLiteral("Set Layout Properties");
const QString QBTClipLayoutInspector::kFlowAlertMessage =
    QStringLiteral("This alignment is not possible because would be against the layout direction.");
const QString QBTClipLayoutInspector::kFlowAlertInformation = QStringLiteral(
    "This element is in scroll flow, and therefore it's not possible to calculate the alignment you tried to "
    "set.\n\nYou can move the element into the Foreground group to create this alignment.\n");
const QString QBTClipLayoutInspector::kStretchAlertMessage = QStringLiteral(
    "This alignment would stretch the element. Do you want to allow that or keep the element's current size?");
const QString QBTClipLayoutInspector::kStretchAlertInformation =
    QStringLiteral("The element would be stretched because there is an alignment on the opposite edge too (for "
                   "example, both top and bottom edges).");
const QString QBTClipLayoutInspector::kKeepSizeButton = QStringLiteral("Keep Current Size And Reposition");
const QString QBTClipLayoutInspector::kAllowStretchButton = QStringLiteral("Allow Stretch");

namespace {

// Width of the root view built when the interface file is registered; the editors are stretched to
// this width.
constexpr int kViewWidth = 260;

// Keys of the undo records. A record holds a list of descs under this key, and each desc holds the
// element reference, copied rules, and optionally the content size and centre flag.
const QString kClipDescsKey = QStringLiteral("clipDescs");
const QString kClipKey = QStringLiteral("clip");
const QString kLayoutRulesKey = QStringLiteral("layoutRules");
const QString kContentSizeKey = QStringLiteral("contentSizeInPoints");
const QString kCenterKey = QStringLiteral("centerContentOnLeftEdge");

// The index of a slot matches the index in m_editors, which is how editorForEdge and updateDisplay
// pair an editor with its edge.
struct EdgeSlot {
    quint64 edge;
    const char* title;
};
// The editors, top to bottom.
constexpr EdgeSlot kEdgeSlots[4] = {{QBTLayoutEdgeTop, "Top:"},
                                    {QBTLayoutEdgeBottom, "Bottom:"},
                                    {QBTLayoutEdgeLeft, "Left:"},
                                    {QBTLayoutEdgeRight, "Right:"}};

// call_once stops a second construction of the pane from registering the file again; the builder
// makes an empty 260 × 40 root for the editors to fill.
void registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTClipLayoutInspector::kInterfaceFileName, {{}, {}}, [](QWidget* parent) {
            auto* root = new QWidget(parent);
            root->resize(kViewWidth, 40);
            return root;
        });
    });
}

// Used to find the rule on the far side that would stretch the element; any value that is not one
// of the four edges gives QBTLayoutEdgeNone.
quint64 oppositeEdge(quint64 edge)
{
    switch (edge) {
    case QBTLayoutEdgeTop:
        return QBTLayoutEdgeBottom;
    case QBTLayoutEdgeBottom:
        return QBTLayoutEdgeTop;
    case QBTLayoutEdgeLeft:
        return QBTLayoutEdgeRight;
    case QBTLayoutEdgeRight:
        return QBTLayoutEdgeLeft;
    default:
        return QBTLayoutEdgeNone;
    }
}

// The element's rules, each rule copied (with its override).
QVariantList copiedRules(const QBTClipBaseElement& element)
{
    // The copies keep the undo snapshot unchanged when the element's live rules are edited
    // afterwards.
    QVariantList rules;
    for (const QBTLayoutRulePtr& rule : element.layoutRules())
        rules.append(ZWVariant(rule->copyObject()));
    return rules;
}

// elementReference and elementOf are inverses: one wraps the element for a desc, the other reads
// the kClipKey entry of a desc map back as a clip element.
QVariant elementReference(QBTClipBaseElement* element)
{
    return QVariant::fromValue(ZWObjectRef(element));
}

QBTClipBaseElement* elementOf(const QVariant& desc)
{
    return desc.toMap().value(kClipKey).value<ZWObjectRef>().as<QBTClipBaseElement>();
}

} // namespace

// The file must be registered before load is called, or load would not find it.
QWidget* QBTClipLayoutInspector::loadView()
{
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// The base class needs the view before awakeFromNib builds the editors inside it.
QBTClipLayoutInspector::QBTClipLayoutInspector() : QBTClipInspectorBase(loadView())
{
    awakeFromNib();
}

QBTClipLayoutInspector::~QBTClipLayoutInspector() = default;

// Does a linear search of the slot table and returns null for QBTLayoutEdgeNone or any other edge
// not in the table.
QBTClipLayoutRuleViewController* QBTClipLayoutInspector::editorForEdge(quint64 edge) const
{
    for (int i = 0; i < 4; ++i)
        if (kEdgeSlots[i].edge == edge)
            return m_editors[i].get();
    return nullptr;
}

// Builds the four editors and stacks them with no gaps. For example, four editor views 100 points
// tall are placed at y = 0, 100, 200 and 300, and the root becomes 400 tall.
void QBTClipLayoutInspector::awakeFromNib()
{
    QWidget* root = view();
    int height = 0;
    for (int i = 0; i < 4; ++i) {
        auto editor = std::make_unique<QBTClipLayoutRuleViewController>();
        QWidget* editorView = editor->view();
        // The editors stack from the top; the file's own height is dropped.
        editorView->setParent(root);
        editorView->setGeometry(0, height, root->width(), editorView->height());
        editorView->show();
        height += editorView->height();
        // Editors without a title checkbox keep their default title.
        if (QCheckBox* title = editor->titleCheckbox())
            title->setText(QString::fromLatin1(kEdgeSlots[i].title));
        editor->setLayoutEdge(kEdgeSlots[i].edge);
        editor->setDelegate(this);
        // Only the left edge centres the content on itself.
        if (QCheckBox* centre = editor->centerCheckbox())
            centre->setVisible(false);
        // Only the points and percent fields report to this inspector and join the Tab cycle. The
        // grid field takes click focus only, so Tab skips it.
        for (ZWNumberScrubField* field : {editor->offsetInPointsField(), editor->offsetScreenPropField()}) {
            if (!field)
                continue;
            field->setDelegate(this);
            m_tabbableScrubFields.append(field);
        }
        if (ZWNumberScrubField* grid = editor->offsetGridPropField())
            grid->setFocusPolicy(Qt::ClickFocus);
        m_editors[i] = std::move(editor);
    }
    root->resize(root->width(), height);
    // The editors take the pane's width.
    root->installEventFilter(this);
}

// On a resize of the root, each editor is widened to the root's width and keeps its own height.
// The event is always passed on to the base class.
bool QBTClipLayoutInspector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == view()) {
        for (const auto& editor : m_editors)
            if (QWidget* editorView = editor ? editor->view() : nullptr)
                editorView->resize(view()->width(), editorView->height());
    }
    return QBTClipInspectorBase::eventFilter(watched, event);
}

// Null when the inspected object is not a clip element; callers treat that as nothing to show or
// edit.
QBTClipBaseElement* QBTClipLayoutInspector::inspectedElement() const
{
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

// Null when there is no document; the callers then treat the screen as vertical and the format as
// 0.
QBTFragment* QBTClipLayoutInspector::screenInEditing()
{
    QBTDocument* doc = document();
    return doc ? doc->fragmentInEditing() : nullptr;
}

// --- display

void QBTClipLayoutInspector::updateDisplay()
{
    // With no element the editors keep whatever they showed before.
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    const QBTFragment* screen = screenInEditing();
    const bool followsFlow = element->followsLayoutFlow();
    const bool horizontal = screen && screen->layoutIsHorizontal();
    const auto container = std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer());
    // True when the element's container sits in a containing box, or when the screen is a nestable
    // fragment.
    const bool inContainer = (container && container->containingBox())
                             || dynamic_cast<const QBTNestableFragmentTraits*>(screen) != nullptr;

    // Links the Tab chain across edges. Edges without a rule are skipped, so if the bottom edge
    // has no rule, Tab goes from the top percent field to the left points field.
    ZWNumberScrubField* previousPercent = nullptr;
    for (int i = 0; i < 4; ++i) {
        QBTClipLayoutRuleViewController* editor = m_editors[i].get();
        const quint64 edge = kEdgeSlots[i].edge;
        editor->setInContainer(inContainer);
        // The centre checkbox is hidden before the rule check, so it stays hidden whenever the
        // left edge has no rule.
        if (edge == QBTLayoutEdgeLeft && editor->centerCheckbox())
            editor->centerCheckbox()->setVisible(false);
        const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge);
        if (!rule) {
            editor->setEnabled(false);
            continue;
        }
        editor->setEnabled(true);
        editor->takeValuesFromLayoutRule(*rule);
        // A flow element's leading edge belongs to the flow. On a vertical screen, the top
        // constrainer and top percent field are locked; on a horizontal screen, the left
        // constrainer is locked instead.
        if (edge == QBTLayoutEdgeTop) {
            if (editor->constrainerSel())
                editor->constrainerSel()->setEnabled(!followsFlow || horizontal);
            if (editor->offsetScreenPropField())
                editor->offsetScreenPropField()->setEnabled(!followsFlow);
        } else if (edge == QBTLayoutEdgeLeft) {
            if (editor->constrainerSel())
                editor->constrainerSel()->setEnabled(!followsFlow || !horizontal);
            if (QCheckBox* centre = editor->centerCheckbox()) {
                centre->setChecked(element->centerContentOnLeftEdge());
                centre->setVisible(true);
            }
        }
        // Tab goes points, percent, then on to the next edge that has a rule.
        ZWNumberScrubField* points = editor->offsetInPointsField();
        ZWNumberScrubField* percent = editor->offsetScreenPropField();
        if (previousPercent && points)
            QWidget::setTabOrder(previousPercent, points);
        if (points && percent)
            QWidget::setTabOrder(points, percent);
        previousPercent = percent;
    }
}

// --- editor delegate

bool QBTClipLayoutInspector::clipLayoutControllerShouldSelectConstrainer(QBTClipLayoutRuleViewController*, int)
{
    // Every constrainer choice is allowed.
    return true;
}

// Returns an empty list without an editor or a delegate; otherwise keeps only the delegate's
// guides whose axis matches the editor's edge.
QList<std::shared_ptr<QBTScreenGuide>> QBTClipLayoutInspector::validScreenGuidesForClipLayoutController(
    QBTClipLayoutRuleViewController* editor)
{
    QList<std::shared_ptr<QBTScreenGuide>> valid;
    if (!editor || !delegate())
        return valid;
    // Top and bottom edges align to horizontal keylines, left and right edges to vertical ones.
    const bool horizontalGuides = editor->layoutEdge() == QBTLayoutEdgeTop || editor->layoutEdge() == QBTLayoutEdgeBottom;
    for (const std::shared_ptr<QBTScreenGuide>& guide : delegate()->screenGuidesInEffectForInspector(this))
        if (guide && guide->isParallelToXAxis() == horizontalGuides)
            valid.append(guide);
    return valid;
}

// 0 stands for the format when no screen is in editing.
QBTMobileScreenFormat QBTClipLayoutInspector::currentScreenFormatForClipLayoutController(QBTClipLayoutRuleViewController*)
{
    const QBTFragment* screen = screenInEditing();
    return screen ? screen->screenFormatInEditing() : 0;
}

// A screen rule is constrained by the same edge of the screen, so a top rule measures from the
// screen's top. A flow rule is always constrained by the bottom edge. Other constrainers, such as
// a keyline, keep their edge.
void QBTClipLayoutInspector::_applyNaturalConstrainingEdgeToLayoutRule(QBTLayoutRule& rule)
{
    if (rule.constrainer() == QBTLayoutConstrainerScreen)
        rule.setConstrainingEdge(rule.affectedEdge());
    else if (rule.constrainer() == QBTLayoutConstrainerLayoutFlow)
        rule.setConstrainingEdge(QBTLayoutEdgeBottom);
}

// For each selected element, snapshots its state, removes its rule for the edge and, if the editor
// is now on, adds a rule built from the editor's values. Elements skipped by the flow alert are
// not recorded; if every element is skipped, only a redisplay happens.
void QBTClipLayoutInspector::clipLayoutControllerWasToggled(QBTClipLayoutRuleViewController* editor)
{
    const std::optional<QList<ZWObject*>> selection = inspectedObjects();
    if (!editor || !selection)
        return;
    const quint64 edge = editor->layoutEdge();
    // The editor's enabled state after the toggle tells whether the edge is being switched on or
    // off.
    const bool on = editor->isEnabled();
    const QBTFragment* screen = screenInEditing();
    const bool horizontal = screen && screen->layoutIsHorizontal();
    QWidget* window = view() ? view()->window() : nullptr;
    QVariantList descs;
    for (ZWObject* object : *selection) {
        auto* element = dynamic_cast<QBTClipBaseElement*>(object);
        if (!element)
            continue;
        // A bottom rule on a vertical flow element is refused. The alert is shown once for each
        // such element, and the editor is reset by redisplaying.
        if (element->followsLayoutFlow() && edge == QBTLayoutEdgeBottom && !horizontal) {
            ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kFlowAlertMessage, kFlowAlertInformation,
                                            {QStringLiteral("Ok")}, window);
            updateDisplay();
            continue;
        }
        // The snapshot is taken before the rule is removed, so undo restores it. Content size is
        // included because keeping the current size changes the rules the element is laid out by.
        descs.append(QVariantMap{{kClipKey, elementReference(element)},
                                 {kLayoutRulesKey, copiedRules(*element)},
                                 {kContentSizeKey, element->contentSizeInPoints()}});
        // Removing first means switching on replaces the edge's priority rule instead of adding a
        // second rule for the same edge.
        element->removeLayoutRule(element->priorityRuleForEdge(edge));
        if (!on)
            continue;
        const QBTLayoutRulePtr opposite = element->priorityRuleForEdge(oppositeEdge(edge));
        if (opposite && element->askUserAboutAlignmentsThatWouldStretchLayout()) {
            const int answer = ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kStretchAlertMessage,
                                                               kStretchAlertInformation,
                                                               {kKeepSizeButton, kAllowStretchButton}, window);
            // Answer 0 is the first button, Keep Current Size: the opposite rule is dropped so the
            // element keeps its size. Allow Stretch keeps both rules.
            if (answer == 0)
                element->removeLayoutRule(opposite);
        }
        const QBTLayoutRulePtr rule = editor->layoutRuleWithUIValues();
        rule->setAffectedEdge(edge);
        _applyNaturalConstrainingEdgeToLayoutRule(*rule);
        element->addLayoutRule(rule);
    }
    // false makes every toggle its own undo step.
    commitStep(descs, kToggleAlignmentActionName, false);
}

// Replaces each selected element's rule for the editor's edge with the editor's values. On the
// left edge it also sets the centre flag.
void QBTClipLayoutInspector::clipLayoutControllerHasNewValues(QBTClipLayoutRuleViewController* editor)
{
    const std::optional<QList<ZWObject*>> selection = inspectedObjects();
    if (!editor || !selection)
        return;
    const quint64 edge = editor->layoutEdge();
    const bool centre = editor->centerCheckbox() && editor->centerCheckbox()->isChecked();
    // A keyline rule needs its keyline: without one chosen every rule stays as it was.
    if (!editor->hasCompleteRule()) {
        ZWLog(QStringLiteral("** %s: no keyline chosen for edge %ld, rules left as they were"), ZW_METHOD_NAME, edge);
        updateDisplay();
        return;
    }
    QVariantList descs;
    QList<const void*> identities;
    for (ZWObject* object : *selection) {
        auto* element = dynamic_cast<QBTClipBaseElement*>(object);
        if (!element)
            continue;
        // Elements with no rule for this edge are logged and left out of the undo record.
        const QBTLayoutRulePtr old = element->priorityRuleForEdge(edge);
        if (!old) {
            ZWLog(QStringLiteral("** %s: no rule for edge %ld (%@)"), ZW_METHOD_NAME, edge, element);
            continue;
        }
        // The centre flag is recorded because a left-edge change may set it; the content size is
        // not recorded because replacing values does not resize the element.
        descs.append(QVariantMap{{kClipKey, elementReference(element)},
                                 {kLayoutRulesKey, copiedRules(*element)},
                                 {kCenterKey, element->centerContentOnLeftEdge()}});
        // Identities let m_dragStep tell whether the next change concerns the same elements.
        identities.append(ZWObjectRef(element).identity());
        const QBTLayoutRulePtr rule = editor->layoutRuleWithUIValues();
        rule->setAffectedEdge(edge);
        _applyNaturalConstrainingEdgeToLayoutRule(*rule);
        element->removeLayoutRule(old);
        element->addLayoutRule(rule);
        if (edge == QBTLayoutEdgeLeft)
            element->setCenterContentOnLeftEdge(centre);
    }
    // The steps of one drag of an offset field are one undo step.
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // The key includes the edge number, so drags on different edges never merge into one step.
    const QString key = kLayoutRulesKey + QString::number(edge);
    // When the change continues the previous step on the same key and elements, no new undo is
    // registered, so undo returns to the state before the drag began. Only a newly registered step
    // is recorded as the step to continue.
    const bool continuing = !descs.isEmpty() && m_dragStep.continuesStep(undo, key, identities);
    commitStep(descs, kSetLayoutPropertiesActionName, continuing);
    if (!descs.isEmpty() && !continuing)
        m_dragStep.didRegister(undo, key, identities);
}

// With no descs only a redisplay happens. Without an undo manager, the change is still laid out
// but cannot be undone.
void QBTClipLayoutInspector::commitStep(const QVariantList& descs, const QString& actionName, bool continuesDrag)
{
    if (descs.isEmpty()) {
        updateDisplay();
        return;
    }
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr; undo && !continuesDrag) {
        undo->registerUndo(this, &QBTClipLayoutInspector::_setClipLayoutRulesFromUndo, QVariantMap{{kClipDescsKey, descs}});
        undo->setActionName(actionName);
    }
    layOutElementsOf(descs);
    updateDisplay();
}

// Elements whose reference no longer resolves are dropped. The rest are laid out in a single call,
// and nothing is laid out when none remain.
void QBTClipLayoutInspector::layOutElementsOf(const QVariantList& descs)
{
    QList<ZWObject*> elements;
    for (const QVariant& desc : descs)
        if (QBTClipBaseElement* element = elementOf(desc))
            elements.append(element);
    if (!elements.isEmpty())
        _performClipLayoutAndNotify(elements);
}

// For each element, the current rules, centre flag and size are captured before the record is
// applied, and the result is registered as the reverse step, which makes redo work.
void QBTClipLayoutInspector::_setClipLayoutRulesFromUndo(const QVariantMap& record)
{
    const QVariantList descs = record.value(kClipDescsKey).toList();
    QVariantList reverse;
    bool showsInspected = false;
    for (const QVariant& value : descs) {
        QBTClipBaseElement* element = elementOf(value);
        if (!element)
            continue;
        const QVariantMap desc = value.toMap();
        reverse.append(QVariantMap{{kClipKey, elementReference(element)},
                                   {kLayoutRulesKey, copiedRules(*element)},
                                   {kCenterKey, element->centerContentOnLeftEdge()},
                                   {kContentSizeKey, element->contentSizeInPoints()}});
        // Only the keys a record holds are applied, since toggle records carry no centre flag and
        // value records carry no size.
        if (desc.contains(kCenterKey))
            element->setCenterContentOnLeftEdge(desc.value(kCenterKey).toBool());
        if (desc.contains(kContentSizeKey))
            element->setContentSizeInPoints(desc.value(kContentSizeKey).toSizeF());
        if (desc.contains(kLayoutRulesKey)) {
            QList<QBTLayoutRulePtr> rules;
            for (const QVariant& rule : desc.value(kLayoutRulesKey).toList())
                rules.append(ZWObjectFromVariant<QBTLayoutRule>(rule));
            // The element's whole rule list is replaced by the recorded copies.
            element->setLayoutRules(rules);
        }
        showsInspected = showsInspected || element == inspectedObject();
    }
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTClipLayoutInspector::_setClipLayoutRulesFromUndo, QVariantMap{{kClipDescsKey, reverse}});
    layOutElementsOf(descs);
    // The pane is redisplayed only if the inspected element was among those changed.
    if (showsInspected)
        updateDisplay();
}

// Shows the override menu for the priority rule of the editor's edge. For the point offset
// property, a missing override is created and stored on the rule first, so the menu's choice has
// somewhere to be saved.
void QBTClipLayoutInspector::clipLayoutControllerShouldToggleOverrideForProperty(QBTClipLayoutRuleViewController* editor,
                                                                                 const QString& propertyName,
                                                                                 QWidget* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    const quint64 edge = editor ? editor->layoutEdge() : QBTLayoutEdgeNone;
    const QBTLayoutRulePtr rule = element ? element->priorityRuleForEdge(edge) : nullptr;
    if (!rule) {
        ZWLog(QStringLiteral("** %s: no rule for edge %ld (%@)"), ZW_METHOD_NAME, edge, element);
        return;
    }
    QBTScreenFormatPropertyOverridePtr override;
    if (propertyName == QBTClipLayoutRuleViewController::kPointOffsetProperty) {
        override = rule->pointOffsetFromConstrainerOverride();
        if (!override) {
            ZWLog(QStringLiteral("%s warning: override object was missing from layout rule, will fix now"), ZW_METHOD_NAME);
            override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(propertyName);
            rule->setPointOffsetFromConstrainerOverride(override);
        }
    }
    showPopupMenuForOverride(override, rule.get(), sender);
}

// --- tabbing

void QBTClipLayoutInspector::startTabbingBetweenScrubFields()
{
    // Adds Tab focus to each collected field and keeps the field's other focus flags, so click
    // focus still works.
    for (ZWNumberScrubField* field : std::as_const(m_tabbableScrubFields))
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
}

void QBTClipLayoutInspector::endTabbingBetweenScrubFields()
{
    // The fields stay reachable by Tab, so that the next Tab goes on from the field reached.
}
