/*
 * Shared machinery for effect panels: it finds the filter outlets in a loaded view, places a
 * sliders list inside the parameters box and keeps it sized, and turns slider moves, slider
 * renames, filter toggles and new effect trees into undoable edits. A property edit records a map
 * of target, property, former value and node; setLayerPropertyFromUndo replays that map and
 * registers the reverse map, so one method serves both undo and redo. Slider renames follow the
 * same pattern through setSliderNameFromUndo. A slider drag opens one undo group on its first
 * move, and endSliderDrag closes it on release or on destruction.
 */
#include "VivuEffectInspectorBase.h"

#include "GlyvexTree.h"
#include "QBTDocument.h"
#include "QBTInterfaceFile.h"
#include "VivuApplyAutoKeyframeableEdit.h"
#include "VivuContentLayer.h"
#include "VivuDocumentServices.h"
#include "VivuElement.h"
#include "VivuInspectorDelegate.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuNotFound.h"
#include "VivuPatch.h"
#include "VivuSlidersListController.h"
#include "VivuTorvixFilterNode.h"
#include "ZWGListController.h"
#include "ZWGSliderAndFieldController.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"
#include "ZWXRenderContext.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <algorithm>
#include <functional>

namespace {

// Keys of the undo record maps. A record that lacks kValueKey means there was no former value to
// restore.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kLayerNodeKey = QStringLiteral("layerNode");
const QString kIndexKey = QStringLiteral("index");
const QString kFilterEnabledKey = QStringLiteral("torvixFilterEnabled");

// Whether a value stands for "none": no value, or no object.
bool isEmptyValue(const QVariant& value)
{
    // An invalid QVariant, or a ZWObjectPtr holding null, counts as empty and is left out of
    // records; any other value, including 0 or false, is recorded.
    if (!value.isValid())
        return true;
    if (value.metaType() == QMetaType::fromType<ZWObjectPtr>())
        return !value.value<ZWObjectPtr>();
    return false;
}

// A value as a record keeps it: effect trees as copies of their own (the target may change its tree in
// place later), anything else as it is.
QVariant recordedValue(const QVariant& value)
{
    if (auto tree = ZWObjectFromVariant<GlyvexTree>(value))
        return ZWVariant(tree->copy());
    return value;
}

// Keeps the sliders list as wide as the parameters box allows, laying its rows out again.
class ListWidthFollower : public QObject {
public:
    ListWidthFollower(QWidget* box, QWidget* list, int inset, std::function<void()> repack)
        : QObject(box), m_list(list), m_inset(inset), m_repack(std::move(repack))
    {
        // The follower is parented to the box, so it is deleted with the box; m_list is a
        // QPointer, so a deleted list stops the resizing.
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_list) {
            // Example: the box is resized to 300 with an inset of 20, so the list becomes 280 wide
            // and its rows are repacked. A resize that leaves the width unchanged skips the
            // repack.
            const int width = std::max(0, static_cast<QWidget*>(watched)->width() - m_inset);
            if (width != m_list->width()) {
                m_list->resize(width, m_list->height());
                m_repack();
            }
        }
        // The event is never consumed, so the box still receives its resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_list;
    int m_inset;
    std::function<void()> m_repack;
};

// Keeps a child's right margin when its parent's width changes.
class RightMarginKeeper : public QObject {
public:
    RightMarginKeeper(QWidget* parent, QWidget* child)
        : QObject(child), m_child(child), m_margin(parent->width() - (child->x() + child->width()))
    {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_child) {
            auto* parent = static_cast<QWidget*>(watched);
            m_child->resize(std::max(0, parent->width() - m_child->x() - m_margin), m_child->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_child;
    int m_margin;
};

} // namespace

VivuEffectInspectorBase::VivuEffectInspectorBase(QWidget* view, QObject* parent) : VivuInspector(view, parent)
{
    QWidget* root = this->view();
    // Any of these outlets may be missing from the view, and each use checks for that.
    m_filterCheckBox = qobject_cast<QCheckBox*>(QBTInterfaceFile::outlet(root, QStringLiteral("_filterCheckBox")));
    m_editFilterButton =
        qobject_cast<QAbstractButton*>(QBTInterfaceFile::outlet(root, QStringLiteral("_editFilterButton")));
    m_filterInfo = qobject_cast<QLabel*>(QBTInterfaceFile::outlet(root, QStringLiteral("_filterInfoField")));
    m_parametersBox = QBTInterfaceFile::outlet(root, QStringLiteral("_parametersBox"));
    if (m_editFilterButton)
        connect(m_editFilterButton, &QAbstractButton::clicked, this,
                [this] { showTorvixEditorAction(m_editFilterButton); });
    // Every patch-modified notification reaches patchWasModified, which keeps only those that name
    // the observed node.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { patchWasModified(notification.userInfo()); });
}

VivuEffectInspectorBase::~VivuEffectInspectorBase()
{
    // Closes any drag undo group still open, so the group does not outlive the inspector.
    endSliderDrag();
}

void VivuEffectInspectorBase::placeSlidersList(int x, int widthInset)
{
    // The list is created even when the placement below is skipped because the view or the box is
    // missing.
    m_sliders = std::make_unique<VivuSlidersListController>();
    m_sliders->setDelegate(this);
    QWidget* list = m_sliders->nativeView();
    QWidget* root = view();
    if (!list || !m_parametersBox || !root)
        return;
    // The view and the box grow by the list's height minus 25; a list 175 tall grows both by 150.
    // The list then sits at (x, 3), as wide as the box minus widthInset.
    const int grow = list->height() - 25;
    root->resize(root->width(), root->height() + grow);
    m_parametersBox->resize(m_parametersBox->width(), m_parametersBox->height() + grow);
    list->setParent(m_parametersBox);
    list->setGeometry(x, 3, std::max(0, m_parametersBox->width() - widthInset), list->height());
    m_sliders->listController()->repack();
    list->show();
    // These two helpers take over later resizes: the box keeps its right margin inside the view,
    // and the list follows the box's width.
    new RightMarginKeeper(root, m_parametersBox);
    new ListWidthFollower(m_parametersBox, list, widthInset, [this] { m_sliders->listController()->repack(); });
}

VivuLayer* VivuEffectInspectorBase::inspectedLayer() const
{
    return dynamic_cast<VivuLayer*>(inspectedObject());
}

bool VivuEffectInspectorBase::inspectedAnswersFilterNode() const
{
    ZWObject* object = inspectedObject();
    // Only content layers and elements offer a filter node; any other layer gets the "doesn't
    // support filters" text.
    return dynamic_cast<VivuContentLayer*>(object) || dynamic_cast<VivuElement*>(object);
}

std::shared_ptr<VivuTorvixFilterNode> VivuEffectInspectorBase::inspectedFilterNode() const
{
    VivuLayer* layer = inspectedLayer();
    return layer && inspectedAnswersFilterNode() ? std::dynamic_pointer_cast<VivuTorvixFilterNode>(layer->filterNode())
                                                 : nullptr;
}

std::optional<qint64> VivuEffectInspectorBase::layerFrame()
{
    VivuLayer* layer = inspectedLayer();
    QBTDocument* doc = document();
    if (!layer || !doc)
        return std::nullopt;
    VivuPatch* patch = delegate()->patchInEditingForInspector(this);
    // The document's current frame is converted into the layer's own frame through the editing
    // patch, or used as is without a patch. VivuNotFound means the frame has no place in the
    // layer, which gives none.
    const qint64 frame = patch ? patch->convertFrameToLayer(doc->currentFrame(), layer, nullptr) : doc->currentFrame();
    if (frame == VivuNotFound)
        return std::nullopt;
    return frame;
}

// --- showing

void VivuEffectInspectorBase::showSliderKeyframes()
{
    if (!m_sliders || !document())
        return;
    VivuLayer* layer = inspectedLayer();
    const std::optional<qint64> frame = layerFrame();
    // A slider is marked as keyed when the keyframe at the layer's current frame holds that
    // slider's node property. With no layer, frame or keyframe, every mark is cleared.
    const VivuKeyframePtr keyframe = layer && frame ? layer->keyframeAtFrame(*frame) : nullptr;
    for (int i = 0; i < VivuSlidersListController::kSliderCount; ++i) {
        const QString property =
            VivuNodePropertyNameForTorvixParam(ZWXStandardParamName(kZWXStandardParamKind_Slider, i));
        m_sliders->setHasKeyframeForSliderAtIndex(keyframe && keyframe->containsKey(property), i);
    }
}

bool VivuEffectInspectorBase::showFilterControls()
{
    const bool answers = inspectedAnswersFilterNode();
    const std::shared_ptr<VivuTorvixFilterNode> filter = inspectedFilterNode();
    if (m_filterCheckBox) {
        // The checkbox keeps its previous state while it is disabled. Sliders take their values
        // from the node only when filters apply, and the return value tells the caller whether
        // they do.
        m_filterCheckBox->setEnabled(answers);
        if (answers)
            m_filterCheckBox->setChecked(inspectedObject()->valueForKey(kFilterEnabledKey).toBool());
    }
    if (m_editFilterButton)
        m_editFilterButton->setEnabled(answers);
    if (m_filterInfo)
        m_filterInfo->setText(answers ? (filter ? filter->treeInfoString() : QString())
                                      : QStringLiteral("This layer doesn't support filters."));
    if (answers && m_sliders)
        m_sliders->takeValuesFromNode(filter.get());
    return answers;
}

void VivuEffectInspectorBase::patchWasModified(const QVariantMap& userInfo)
{
    const std::shared_ptr<TBNNode> node = observedNode();
    // The panel refreshes only when the notification names the node this inspector observes.
    if (node && inspectedObject() && ZWObjectFromVariant(userInfo.value(QStringLiteral("modifiedNode"))) == node)
        requestRefresh();
}

// --- sliders

void VivuEffectInspectorBase::valueDidChangeInListController(VivuSlidersListController*, ZWGCommonUIController* subitem)
{
    auto* slider = qobject_cast<ZWGSliderAndFieldController*>(subitem);
    if (!slider || !inspectedObject())
        return;
    // Colour pickers (and anything else not named as a slider) change nothing.
    const QString property = VivuNodePropertyNameForTorvixParam(slider->title());
    // Only titles whose node property starts with "slider" edit; the value goes through
    // VivuApplyAutoKeyframeableEdit with the node and action name that sliderValueNode and
    // sliderActionName give.
    if (!property.startsWith(QStringLiteral("slider")))
        return;
    const std::shared_ptr<VivuTorvixFilterNode> node = sliderValueNode();
    if (!node)
        return;
    // A drag is one step: its edits join one group, closed when the slider is let go.
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    QSlider* track = slider->slider();
    // A group opens only on the first change of a drag with a different pressed slider, after any
    // earlier open group is closed; later changes from the same pressed slider join it. A change
    // made while the track isn't held down opens no group.
    if (undo && track && track->isSliderDown() && m_draggedSlider != track) {
        endSliderDrag();
        m_draggedSlider = track;
        m_dragUndo = undo;
        undo->beginUndoGrouping();
        m_dragEnd = connect(track, &QSlider::sliderReleased, this, &VivuEffectInspectorBase::endSliderDrag);
    }
    VivuApplyAutoKeyframeableEdit(*this, node, property, slider->doubleValue(), sliderActionName());
}

void VivuEffectInspectorBase::endSliderDrag()
{
    // The release connection is dropped on every call; with no drag under way nothing else
    // happens, so repeated calls close a group only once.
    disconnect(m_dragEnd);
    if (!m_draggedSlider && !m_dragUndo)
        return;
    m_draggedSlider = nullptr;
    if (ZWUndoManager* undo = m_dragUndo.data())
        undo->endUndoGrouping();
    m_dragUndo = nullptr;
}

QString VivuEffectInspectorBase::cleanedSliderName(const QString& label)
{
    QString name = label.trimmed();
    // The name is cut to kMaxSliderNameLength UTF-16 units, one fewer when the last kept unit is a
    // high surrogate, so no half character remains.
    if (name.size() > kMaxSliderNameLength) {
        qsizetype length = kMaxSliderNameLength;
        if (name.at(length - 1).isHighSurrogate())
            --length;
        name.truncate(length);
    }
    return name;
}

int VivuEffectInspectorBase::sliderNumberInTitle(const QString& title)
{
    const QString word = QStringLiteral("Slider");
    const qsizetype at = title.indexOf(word);
    if (at < 0)
        return 0;
    // Digits are read starting one character after "Slider", skipping a separator. "Slider 3"
    // gives 3 and "Slider 12" gives 12, while "Slider" or "Slider x" gives 0. Reading stops once
    // the number reaches 1000, so "Slider 12345" gives 1234, which the caller then refuses.
    qsizetype i = at + word.size() + 1;
    int number = 0;
    bool any = false;
    while (i < title.size() && title.at(i).isDigit() && number < 1000) {
        number = number * 10 + title.at(i).digitValue();
        any = true;
        ++i;
    }
    return any ? number : 0;
}

void VivuEffectInspectorBase::labelDidChangeInListController(VivuSlidersListController*, ZWGCommonUIController* subitem)
{
    if (!subitem)
        return;
    const QString name = cleanedSliderName(subitem->label());
    const std::shared_ptr<VivuTorvixFilterNode> node = sliderNameNode();
    const int number = sliderNumberInTitle(subitem->title());
    if (!node || number < 1 || number > VivuTorvixFilterNode::kSliderCount)
        return;
    // Title numbers start at 1 and node indices at 0, so "Slider 2" maps to index 1.
    const qint64 index = number - 1;
    const QString former = node->customNameForSliderAtIndex(index);
    node->setCustomNameForSliderAtIndex(name, index);
    const QString stored = node->customNameForSliderAtIndex(index);
    // The panel shows what the node actually stored, which may differ from the typed text; an
    // empty stored name falls back to the title.
    subitem->setLabel(stored.isEmpty() ? subitem->title() : stored);
    // No undo step is registered when the name didn't change; an empty former name and an empty
    // stored name count as equal.
    if (former.isEmpty() ? stored.isEmpty() : former == stored)
        return;
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        QVariantMap record{{kTargetKey, ZWVariant(node)}, {kIndexKey, index}};
        // An empty former name is left out, so undo sets the name from a missing value and the
        // name ends up empty.
        if (!former.isEmpty())
            record.insert(kValueKey, former);
        undo->registerUndo(this, &VivuEffectInspectorBase::setSliderNameFromUndo, record);
        undo->setActionName(QStringLiteral("Rename Slider"));
    }
}

void VivuEffectInspectorBase::setSliderNameFromUndo(const QVariantMap& record)
{
    auto node = ZWObjectFromVariant<VivuTorvixFilterNode>(record.value(kTargetKey));
    if (!node)
        return;
    const qint64 index = record.value(kIndexKey).toLongLong();
    // The record is swapped: the recorded name is set and the current one becomes the reverse
    // record's value, so the same method handles redo.
    QVariantMap reverse = record;
    reverse.remove(kValueKey);
    const QString current = node->customNameForSliderAtIndex(index);
    if (!current.isEmpty())
        reverse.insert(kValueKey, current);
    node->setCustomNameForSliderAtIndex(record.value(kValueKey).toString(), index);
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &VivuEffectInspectorBase::setSliderNameFromUndo, reverse);
    if (inspectedObject())
        updateDisplay();
}

void VivuEffectInspectorBase::listControllerShowKeyframeEditor(VivuSlidersListController*, bool show,
                                                               const QString& parameterName)
{
    if (delegate())
        delegate()->inspectorShowKeyframeEditor(this, show, VivuNodePropertyNameForTorvixParam(parameterName));
}

void VivuEffectInspectorBase::toggleKeyframeInListController(VivuSlidersListController*, const QString& parameterName)
{
    if (!delegate())
        return;
    delegate()->inspectorToggleKeyframeForParameterNamed(this, VivuNodePropertyNameForTorvixParam(parameterName));
    updateKeyframeDisplayForCurrentTime();
}

// --- effect-graph editor

void VivuEffectInspectorBase::showTorvixEditorAction(QObject*)
{
    const std::shared_ptr<VivuTorvixFilterNode> node = sliderNode();
    if (delegate() && node)
        delegate()->inspectorShowTorvixEditor(this, true, node);
}

void VivuEffectInspectorBase::showInformationalAlert(const QString& message, const QString& informative)
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttons = {QStringLiteral("Ok")};
    // The alert is attached to the view's window when there is a view.
    alert.window = view() ? view()->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

void VivuEffectInspectorBase::alertLayerNotSelected()
{
    // The count lives wherever notSelectedAlertCount's reference points; once it reaches
    // kMaxNotSelectedAlerts, later calls show nothing.
    int& count = notSelectedAlertCount();
    if (count >= kMaxNotSelectedAlerts)
        return;
    ++count;
    showInformationalAlert(QStringLiteral("The layer containing this effect is not selected."),
                           QStringLiteral("The changes you made in the Torvix Editor can't be applied because the "
                                          "layer is not selected anymore. Please re-select the layer and try again."));
}

void VivuEffectInspectorBase::applyNewTree(ZWObject* target, const QString& property,
                                           const std::shared_ptr<GlyvexTree>& tree, const std::shared_ptr<TBNNode>& node,
                                           const std::shared_ptr<GlyvexTree>& previousTree, const QString& actionName)
{
    if (!target)
        return;
    QVariantMap record{{kTargetKey, strongVariant(target)}, {kPropertyKey, property}};
    // The former value is a copy of previousTree when one is given, otherwise the target's current
    // value as recordedValue keeps it. The new tree is set, the node notified and the display
    // refreshed before undo is registered.
    const QVariant former = previousTree ? ZWVariant(previousTree->copy()) : recordedValue(target->valueForKey(property));
    if (!isEmptyValue(former))
        record.insert(kValueKey, former);
    if (node)
        record.insert(kLayerNodeKey, ZWVariant(node));
    target->setValueForKey(ZWVariant(tree), property);
    notifyOfModifiedNode(node, true);
    updateDisplay();
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuEffectInspectorBase::setLayerPropertyFromUndo, record);
        doc->undoManager()->setActionName(actionName);
    }
}

// --- layer properties

void VivuEffectInspectorBase::setLayerProperty(ZWObject* target, const QString& property, const QVariant& value,
                                               const std::shared_ptr<TBNNode>& node, const QString& actionName)
{
    if (!target)
        return;
    QVariantMap record{{kTargetKey, strongVariant(target)}, {kPropertyKey, property}};
    const QVariant former = recordedValue(target->valueForKey(property));
    if (!isEmptyValue(former))
        record.insert(kValueKey, former);
    target->setValueForKey(value, property);
    // A node made by the change (an element's filter when it is switched on) is the one to tell of.
    std::shared_ptr<TBNNode> told = node;
    // Example: switching on an element's filter with no node passed tells of the filter node read
    // after the set, which may have been created by it.
    if (!told && property == kFilterEnabledKey)
        told = inspectedFilterNode();
    if (told)
        record.insert(kLayerNodeKey, ZWVariant(told));
    notifyOfModifiedNode(told, true);
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuEffectInspectorBase::setLayerPropertyFromUndo, record);
        doc->undoManager()->setActionName(actionName);
    }
}

void VivuEffectInspectorBase::setFilterEnabledFromCheckBox()
{
    if (!m_filterCheckBox || !inspectedAnswersFilterNode())
        return;
    setLayerProperty(inspectedObject(), kFilterEnabledKey, m_filterCheckBox->isChecked(), inspectedFilterNode(),
                     QStringLiteral("Toggle Layer Filter"));
}

void VivuEffectInspectorBase::setLayerPropertyFromUndo(const QVariantMap& record)
{
    auto target = ZWObjectFromVariant(record.value(kTargetKey));
    if (!target)
        return;
    const QString property = record.value(kPropertyKey).toString();
    auto node = ZWObjectFromVariant<TBNNode>(record.value(kLayerNodeKey));
    QVariantMap reverse = record;
    reverse.remove(kValueKey);
    // The current value becomes the reverse record's value, so replaying this record for undo
    // registers a record that redoes it.
    const QVariant current = recordedValue(target->valueForKey(property));
    if (!isEmptyValue(current))
        reverse.insert(kValueKey, current);
    // A record without a value clears the property.
    const QVariant value = record.value(kValueKey);
    target->setValueForKey(value.isValid() ? value : QVariant::fromValue(ZWObjectPtr()), property);
    // The recorded node is told if there is one; otherwise a layer target's output node is told.
    if (node)
        notifyOfModifiedNode(node, true);
    else if (auto* layer = dynamic_cast<VivuLayer*>(target.get()))
        notifyOfModifiedNode(layer->outputNode(), true);
    if (inspectedObject())
        updateDisplay();
    // When the restored value is an effect tree, the delegate hears of it together with the
    // recorded node.
    if (ZWObjectFromVariant<GlyvexTree>(value) && delegate())
        delegate()->inspectorHasTorvixUpdateForNode(this, node);
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &VivuEffectInspectorBase::setLayerPropertyFromUndo, reverse);
}
