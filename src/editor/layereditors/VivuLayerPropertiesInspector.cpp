/*
 * Builds, registers and runs the "Layer Properties" panel. It shows a layer's position, anchor,
 * scale, rotation and opacity, its clip and auto-resize flags, its inherit flags and its parent
 * layer. The panel is laid out in code by buildPanel and registered once. The inspector's
 * constructor loads it, turns the line edits into scrub fields and connects every control to an
 * action. Transform values are read from and written to the layer's transform node; opacity uses
 * the output node. Each parameter has a keyframe button, whose behavior depends on the click's
 * modifiers, and a "~" control that opens the keyframe editor. Flag and parent edits store the
 * prior value in a record, which setLayerPropertyFromUndo swaps back; document patch notifications
 * refresh the display.
 */
#include "VivuLayerPropertiesInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuAnimatedNodeValues.h"
#include "VivuApplyAutoKeyframeableEdit.h"
#include "VivuContentLayer.h"
#include "VivuDocumentServices.h"
#include "VivuElement.h"
#include "VivuInspectorDelegate.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "ZWClassInfo.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// A keyframe button's tag is its parameter's tag plus this offset, so one parameter tag finds both
// its "~" editor control and its keyframe button.
constexpr int kKeyOffset = VivuInspector::kToggleKeyframeButtonTagOffset;

// Keys of the undo records that the save-keyframe, flag and parent edits build and the FromUndo
// methods replay.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kFrameKey = QStringLiteral("frameIndex");

// Outlets of the interface file.
const char* const kFieldOutlets[] = {"_xField",       "_yField",      "_anchorXField", "_anchorYField",
                                     "_scaleXField",  "_scaleYField", "_rotationField", "_opacityField"};
// The parameter tag of each field, in the order of kFieldOutlets (the order the fields are replaced in).
const int kFieldTags[] = {701, 702, 706, 707, 703, 704, 705, 710};

// One row of the panel: its title and up to two parameter tags. A 0 in the second slot means the
// row has a single column.
struct Row {
    const char* title;
    int tags[2];
};
// Rows are laid out top to bottom in this order. Rotation and Opacity fill only the left column.
const Row kRows[] = {{"Position", {701, 702}}, {"Anchor", {706, 707}}, {"Scale", {703, 704}},
                     {"Rotation", {705, 0}},   {"Opacity", {710, 0}}};

// Linear search over kFieldTags. Every tag in kRows appears there, so buildPanel always gets an
// outlet name; an unknown tag gives nullptr.
const char* fieldOutletForTag(int tag)
{
    for (size_t i = 0; i < std::size(kFieldTags); ++i) {
        if (kFieldTags[i] == tag)
            return kFieldOutlets[i];
    }
    return nullptr;
}

// A single-segment control with SelectAny tracking, so each click toggles the segment's selected
// state. The segment is 2 px narrower than the frame.
ZWSegmentedControl* oneSegment(QWidget* parent, int tag, const QRect& frame)
{
    auto* control = make<ZWSegmentedControl>(parent, nullptr, frame);
    control->setSegmentCount(1);
    control->setTrackingMode(ZWSegmentedControl::SelectAny);
    control->setWidth(frame.width() - 2, 0);
    ZWSetViewTag(control, tag);
    return control;
}

// Lays out a 260×206 panel. Rows are 24 px apart, starting at y = 6. Column c starts at x = 68 +
// 92c, with a 50 px field, the keyframe button at x+52 and the "~" editor at x+72. For the Scale
// row: y = 6 + 2·24 = 54, and its right column has the field at 160, the button at 212 and the
// editor at 232. After the five rows, y = 126: the clip and auto-resize boxes sit at 130, the
// parent pop-up at 152 and the inherit boxes at 180.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 206));
    root->setObjectName(VivuLayerPropertiesInspector::kInterfaceFileName);
    int y = 6;
    for (const Row& row : kRows) {
        QLabel* title = label(root, QString::fromLatin1(row.title), QRect(8, y + 2, 58, 17));
        // Only the rotation row's title gets an outlet name, so that updateDisplay can hide it
        // with the rest of the row.
        if (row.tags[0] == VivuLayerPropertiesInspector::kRotationTag)
            title->setObjectName(QStringLiteral("_rotationLabel"));
        // The loop stops at the first 0 tag, so single-column rows build exactly one column.
        for (int column = 0; column < 2 && row.tags[column]; ++column) {
            const int tag = row.tags[column];
            const int x = 68 + column * 92;
            make<QLineEdit>(root, fieldOutletForTag(tag), QRect(x, y, 50, 20));
            // The keyframe button is tagged with parameter tag + kKeyOffset; keyframeButtonForTag
            // finds it by that tag.
            oneSegment(root, tag + kKeyOffset, QRect(x + 52, y, 20, 20))->setImage(ZWImageNamed(QStringLiteral("ui_keybutton")), 0);
            // The "~" editor carries the bare parameter tag. loadView finds it with ZWViewWithTag,
            // and showKeyframeEditorAction maps its tag back to the parameter.
            ZWSegmentedControl* editor = oneSegment(root, tag, QRect(x + 72, y, 18, 20));
            editor->setLabel(QStringLiteral("~"), 0);
            if (tag == VivuLayerPropertiesInspector::kRotationTag)
                editor->setObjectName(QStringLiteral("_rotationRowControl"));
            if (tag == VivuLayerPropertiesInspector::kOpacityTag)
                editor->setObjectName(QStringLiteral("_opacityRowControl"));
        }
        y += 24;
    }
    make<QCheckBox>(root, "_clipCheckBox", QRect(8, y + 4, 120, 18))->setText(QStringLiteral("Clip layers above"));
    make<QCheckBox>(root, "_autoresizeCheckBox", QRect(136, y + 4, 120, 18))->setText(QStringLiteral("Auto-resize"));
    y += 26;
    label(root, QStringLiteral("Parent"), QRect(8, y + 3, 58, 17));
    make<ZWPopUpButton>(root, "_parentPopUp", QRect(68, y, 184, 22));
    y += 28;
    make<QCheckBox>(root, "_inheritsTransformCheckBox", QRect(8, y, 120, 18))->setText(QStringLiteral("Inherit transform"));
    make<QCheckBox>(root, "_inheritsClipCheckBox", QRect(136, y, 120, 18))->setText(QStringLiteral("Inherit clip"));
    return root;
}

// Registration has to happen before the load, because the base constructor needs the loaded view.
// registerInterfaceFile is a no-op after its first call.
QWidget* loadPanel()
{
    VivuLayerPropertiesInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuLayerPropertiesInspector::kInterfaceFileName);
}

// Whether a value stands for "none": no value, or no object.
bool isEmptyValue(const QVariant& value)
{
    // No value at all counts as empty.
    if (!value.isValid())
        return true;
    // Only a variant that holds exactly a ZWObjectPtr is tested for a null object. Any other
    // value, including false or 0, is not empty, so it is kept in undo records.
    if (value.canConvert<ZWObjectPtr>() && value.metaType() == QMetaType::fromType<ZWObjectPtr>())
        return !value.value<ZWObjectPtr>();
    return false;
}

// The keyframe button's picture: a mark for an expression, red for an edit not yet in the keyframe.
QString keyframeButtonImageName(bool hasExpression, bool autokeyframing, const QVariant& keyValue,
                                const std::optional<double>& nodeValue)
{
    // Suffixes are added in order: "_exp" when the parameter has an expression, then "_red" when
    // autokeyframing is off, the keyframe holds a value and the node's value differs from it. For
    // example, an expression plus a keyframe value of 1.0 against a node value of 0.5 gives
    // "ui_keybutton_exp_red".
    QString name = QStringLiteral("ui_keybutton");
    if (hasExpression)
        name += QStringLiteral("_exp");
    if (!autokeyframing && keyValue.isValid() && nodeValue && *nodeValue != keyValue.toDouble())
        name += QStringLiteral("_red");
    return name;
}

// Whether `layer`'s parent chain reaches `ancestor` (a chain that loops on itself reaches nothing more).
bool parentChainReaches(const VivuLayer& layer, const VivuLayer* ancestor)
{
    // `seen` starts with the layer itself. The ancestor test runs before the loop test, so an
    // ancestor inside a loop is still found. For A→B→A with ancestor C: B is recorded, then A is
    // already seen, so the result is false.
    QSet<const VivuLayer*> seen{&layer};
    for (VivuLayerPtr parent = layer.parentLayer(); parent; parent = parent->parentLayer()) {
        if (parent.get() == ancestor)
            return true;
        if (seen.contains(parent.get()))
            return false;
        seen.insert(parent.get());
    }
    return false;
}

// Notes the modifiers of the last click on a keyframe button.
class ClickModifiers : public QObject {
public:
    using QObject::QObject;
    // Last modifiers seen on a press or release; the keyframe buttons' action handler copies them
    // onto the button.
    Qt::KeyboardModifiers modifiers;

protected:
    // The event is not consumed; the base result is returned. Because filters run before the
    // target widget, the modifiers are recorded before the button reacts to the click.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            modifiers = static_cast<QMouseEvent*>(event)->modifiers();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

const QString VivuLayerPropertiesInspector::kInterfaceFileName = QStringLiteral("LayerProperties");

// Maps each parameter tag to its parameter name, a flag for whether it lives on the output node
// (only opacity) and its undo action name. QMap iterates in ascending tag order, and every loop
// over the map uses that order.
const QMap<int, VivuLayerPropertiesInspector::Parameter>& VivuLayerPropertiesInspector::tagToParamNameMap()
{
    static const QMap<int, Parameter> map{
        {kCenterXTag, {QStringLiteral("centerX"), false, QStringLiteral("Layer Position Change")}},
        {kCenterYTag, {QStringLiteral("centerY"), false, QStringLiteral("Layer Position Change")}},
        {kScaleXTag, {QStringLiteral("scaleX"), false, QStringLiteral("Layer Scale Change")}},
        {kScaleYTag, {QStringLiteral("scaleY"), false, QStringLiteral("Layer Scale Change")}},
        {kRotationTag, {QStringLiteral("rotationInDegrees"), false, QStringLiteral("Layer Rotation Change")}},
        {kAnchorXTag, {QStringLiteral("anchorX"), false, QStringLiteral("Layer Anchor Change")}},
        {kAnchorYTag, {QStringLiteral("anchorY"), false, QStringLiteral("Layer Anchor Change")}},
        {kOpacityTag, {QStringLiteral("opacity"), true, QStringLiteral("Layer Opacity Change")}},
    };
    return map;
}

void VivuLayerPropertiesInspector::registerInterfaceFile()
{
    // call_once makes every construction after the first skip registration, even when inspectors
    // are created from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // The registration lists every named outlet of buildPanel, plus two tags per parameter:
        // the "~" editor's tag and the keyframe button's tag.
        QStringList outlets{QStringLiteral("_rotationLabel"),        QStringLiteral("_rotationRowControl"),
                            QStringLiteral("_opacityRowControl"),    QStringLiteral("_clipCheckBox"),
                            QStringLiteral("_autoresizeCheckBox"),   QStringLiteral("_parentPopUp"),
                            QStringLiteral("_inheritsTransformCheckBox"), QStringLiteral("_inheritsClipCheckBox")};
        for (const char* field : kFieldOutlets)
            outlets << QString::fromLatin1(field);
        QList<int> tags;
        for (int tag : tagToParamNameMap().keys())
            tags << tag << tag + kKeyOffset;
        QBTInterfaceFile::registerFile(kInterfaceFileName, {outlets, tags}, buildPanel);
    });
}

// loadPanel runs while the base-class argument is built, so the view exists before loadView wires
// it up.
VivuLayerPropertiesInspector::VivuLayerPropertiesInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    loadView();
}

VivuLayerPropertiesInspector::~VivuLayerPropertiesInspector() = default;

void VivuLayerPropertiesInspector::loadView()
{
    QWidget* root = view();
    // The fields become number scrub fields, in the order of the outlets.
    for (size_t i = 0; i < std::size(kFieldOutlets); ++i) {
        // If a field cannot be replaced, its tag never enters m_fields; later m_fields.value
        // lookups then give nullptr, and every user checks for that.
        ZWNumberScrubField* field = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, kFieldOutlets[i]), 2);
        if (!field)
            continue;
        const int tag = kFieldTags[i];
        m_fields.insert(tag, field);
        field->setDelegate(this);
        // The lambda captures the field's tag. Any tag not listed, which in kFieldTags is only the
        // opacity field, goes to setOpacityAction.
        connect(field, &ZWNumberScrubField::action, this, [this, tag](ZWNumberScrubField* sender) {
            switch (tag) {
            case kCenterXTag:
            case kCenterYTag:
                setPositionAction(sender);
                break;
            case kAnchorXTag:
            case kAnchorYTag:
                setAnchorAction(sender);
                break;
            case kScaleXTag:
            case kScaleYTag:
                setScaleAction(sender);
                break;
            case kRotationTag:
                setRotationAction(sender);
                break;
            default:
                setOpacityAction(sender);
                break;
            }
        });
    }
    // Only direct children of the panel root are tinted; every control buildPanel makes is one.
    for (QObject* child : root->children()) {
        if (auto* field = qobject_cast<ZWNumberScrubField*>(child))
            field->setInterfaceTint(1);
        else if (auto* segments = qobject_cast<ZWSegmentedControl*>(child))
            segments->setInterfaceTint(1);
    }

    // One filter, owned by this inspector, is shared by every keyframe button.
    auto* clicks = new ClickModifiers(this);
    for (int tag : tagToParamNameMap().keys()) {
        // The controls tagged with the bare parameter tag are the "~" editors; they are kept so
        // floatingEditorWillCloseForParameterNamed can deselect them.
        if (auto* editor = qobject_cast<ZWSegmentedControl*>(ZWViewWithTag(root, tag))) {
            m_keyframeEditors.insert(tag, editor);
            connect(editor, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* s) { showKeyframeEditorAction(s); });
        }
        if (ZWSegmentedControl* button = keyframeButtonForTag(tag + kKeyOffset)) {
            button->installEventFilter(clicks);
            // The modifiers travel to paramKeyframeButtonAction as a dynamic property, because
            // that action takes only the sender.
            connect(button, &ZWSegmentedControl::action, this, [this, clicks, button] {
                button->setProperty("zwClickModifiers", int(clicks->modifiers.toInt()));
                paramKeyframeButtonAction(button);
            });
        }
    }

    m_rotationLabel = outlet<QLabel>(root, "_rotationLabel");
    m_rotationRowControl = QBTInterfaceFile::outlet(root, QStringLiteral("_rotationRowControl"));
    m_opacityRowControl = QBTInterfaceFile::outlet(root, QStringLiteral("_opacityRowControl"));
    m_clip = outlet<QCheckBox>(root, "_clipCheckBox");
    m_autoresize = outlet<QCheckBox>(root, "_autoresizeCheckBox");
    m_inheritsTransform = outlet<QCheckBox>(root, "_inheritsTransformCheckBox");
    m_inheritsClip = outlet<QCheckBox>(root, "_inheritsClipCheckBox");
    m_parentPopUp = outlet<ZWPopUpButton>(root, "_parentPopUp");
    // Each outlet may be missing from the loaded panel, so it is connected only if found.
    if (m_clip)
        connect(m_clip, &QCheckBox::clicked, this, [this] { toggleClipAction(m_clip); });
    if (m_autoresize)
        connect(m_autoresize, &QCheckBox::clicked, this, [this] { toggleAutoresizeAction(m_autoresize); });
    for (QCheckBox* box : {m_inheritsTransform, m_inheritsClip}) {
        if (box)
            connect(box, &QCheckBox::clicked, this, [this, box] { toggleInheritPropertyAction(box); });
    }
    if (m_parentPopUp)
        connect(m_parentPopUp, &ZWPopUpButton::action, this, [this] { selectParentAction(m_parentPopUp); });

    // The observer takes notifications from any sender; patchWasModified sorts out the ones it
    // posted itself.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr,
        [this](const ZWNotification& notification) { patchWasModified(notification.userInfo()); });
}

// nullptr when nothing is inspected or the inspected object is not a VivuLayer.
VivuLayer* VivuLayerPropertiesInspector::inspectedLayer() const
{
    return dynamic_cast<VivuLayer*>(inspectedObject());
}

// Tags not above kKeyOffset give nullptr, so callers must pass parameter tag + kKeyOffset.
ZWSegmentedControl* VivuLayerPropertiesInspector::keyframeButtonForTag(int tag) const
{
    return tag > kKeyOffset ? qobject_cast<ZWSegmentedControl*>(ZWViewWithTag(view(), tag)) : nullptr;
}

// The document's current frame, converted into the layer's own frame by the patch in editing, or
// left unconverted if no patch is in editing. nullopt when there is no layer, delegate or
// document.
std::optional<qint64> VivuLayerPropertiesInspector::layerFrame() const
{
    VivuLayer* layer = inspectedLayer();
    VivuInspectorDelegate* host = delegate();
    QBTDocument* doc = host ? host->documentForInspector(const_cast<VivuLayerPropertiesInspector*>(this)) : nullptr;
    if (!layer || !doc)
        return std::nullopt;
    VivuPatch* patch = host->patchInEditingForInspector(const_cast<VivuLayerPropertiesInspector*>(this));
    return patch ? patch->convertFrameToLayer(doc->currentFrame(), layer, nullptr) : doc->currentFrame();
}

// Only content layers and elements can allow rotation; any other inspected object hides the
// rotation row.
bool VivuLayerPropertiesInspector::rotationAllowed() const
{
    ZWObject* object = inspectedObject();
    if (auto* content = dynamic_cast<VivuContentLayer*>(object))
        return content->allowsRotation();
    if (auto* element = dynamic_cast<VivuElement*>(object))
        return element->allowsRotation();
    return false;
}

// --- showing

void VivuLayerPropertiesInspector::updateDisplay()
{
    // A delegate that disables updates leaves the panel showing what it showed before.
    if (delegate() && delegate()->updatesAreDisabledForInspector(this))
        return;
    VivuLayer* layer = inspectedLayer();
    if (!layer)
        return;
    const std::shared_ptr<TBNNode> transform = layer->transformNode();
    // Fills every field whose parameter lives on the transform node, showing 0 when the node has
    // no value. Opacity is skipped here because it lives on the output node.
    for (auto it = tagToParamNameMap().cbegin(); it != tagToParamNameMap().cend(); ++it) {
        ZWNumberScrubField* field = m_fields.value(it.key());
        if (field && !it->onOutputNode && transform)
            field->setDoubleValue(VivuAnimatedNodeValues::valueForParameter(*transform, it->name).value_or(0));
    }
    if (m_clip)
        m_clip->setChecked(layer->isClipLayer());

    const bool rotation = rotationAllowed();
    // The label, field, "~" editor and keyframe button of the rotation row are shown or hidden
    // together.
    for (QWidget* control : {static_cast<QWidget*>(m_rotationLabel), static_cast<QWidget*>(m_fields.value(kRotationTag)),
                             m_rotationRowControl, static_cast<QWidget*>(keyframeButtonForTag(kRotationTag + kKeyOffset))}) {
        if (control)
            control->setHidden(!rotation);
    }

    const std::shared_ptr<TBNNode> output = layer->outputNode();
    // Opacity counts as available only when the output node's class has an "opacity" property.
    // Otherwise the field is disabled and shows 1.0; a missing value also shows 1.
    const bool opacity = output && output->classInfo().findProperty(QStringLiteral("opacity"));
    if (ZWNumberScrubField* field = m_fields.value(kOpacityTag)) {
        field->setEnabled(opacity);
        field->setDoubleValue(opacity ? VivuAnimatedNodeValues::valueForParameter(*output, QStringLiteral("opacity")).value_or(1)
                                      : 1.0);
    }
    if (m_opacityRowControl)
        m_opacityRowControl->setHidden(!opacity);

    // The parent menu is rebuilt on every update, so it follows layers being added or reparented.
    populateLayersMenu();
    if (m_inheritsClip)
        m_inheritsClip->setChecked(layer->inheritsClip());
    if (m_inheritsTransform)
        m_inheritsTransform->setChecked(layer->inheritsTransform());
}

// For each parameter, the button is selected when the keyframe at the layer's current frame has a
// value for it, and its picture comes from keyframeButtonImageName. The frame is set only when a
// delegate exists, so delegate() is non-null below.
void VivuLayerPropertiesInspector::updateKeyframeDisplayForCurrentTime()
{
    VivuLayer* layer = inspectedLayer();
    const std::optional<qint64> frame = layerFrame();
    if (!layer || !frame)
        return;
    VivuPatch* patch = delegate()->patchInEditingForInspector(this);
    const bool autokeyframing = patch && patch->isAutokeyframingEnabled();
    const VivuKeyframePtr keyframe = layer->keyframeAtFrame(*frame);
    for (auto it = tagToParamNameMap().cbegin(); it != tagToParamNameMap().cend(); ++it) {
        ZWSegmentedControl* button = keyframeButtonForTag(it.key() + kKeyOffset);
        if (!button)
            continue;
        const QVariant keyValue = keyframe && keyframe->containsKey(it->name) ? keyframe->valueForKey(it->name) : QVariant();
        button->setSelected(keyValue.isValid(), 0);
        // The node that owns the parameter. With no node, nodeValue is nullopt, and the button is
        // never red.
        const VivuNodePtr node = layer->nodeForKeyframeableParameterNamed(it->name);
        const std::optional<double> nodeValue = node ? VivuAnimatedNodeValues::valueForParameter(*node, it->name)
                                                     : std::nullopt;
        const bool hasExpression = !layer->expressionForKeyframeableParameterNamed(it->name).isEmpty();
        button->setImage(ZWImageNamed(keyframeButtonImageName(hasExpression, autokeyframing, keyValue, nodeValue)), 0);
    }
}

// --- value fields

void VivuLayerPropertiesInspector::setTransformValueFromField(QObject* sender, int xTag, int yTag)
{
    // The parameter is picked by which field sent the action: any field other than the x field
    // counts as the y field. The edit goes through VivuApplyAutoKeyframeableEdit on the transform
    // node with the row's undo action name.
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    VivuLayer* layer = inspectedLayer();
    if (!field || !layer)
        return;
    const Parameter& parameter = tagToParamNameMap()[field == m_fields.value(xTag) ? xTag : yTag];
    VivuApplyAutoKeyframeableEdit(*this, layer->transformNode(), parameter.name, field->doubleValue(), parameter.actionName);
}

void VivuLayerPropertiesInspector::setPositionAction(QObject* sender)
{
    setTransformValueFromField(sender, kCenterXTag, kCenterYTag);
}

void VivuLayerPropertiesInspector::setAnchorAction(QObject* sender)
{
    setTransformValueFromField(sender, kAnchorXTag, kAnchorYTag);
}

void VivuLayerPropertiesInspector::setScaleAction(QObject* sender)
{
    setTransformValueFromField(sender, kScaleXTag, kScaleYTag);
}

void VivuLayerPropertiesInspector::setRotationAction(QObject* sender)
{
    // Rotation has a single field, so both tags are the same.
    setTransformValueFromField(sender, kRotationTag, kRotationTag);
}

void VivuLayerPropertiesInspector::setOpacityAction(QObject* sender)
{
    auto* field = qobject_cast<ZWNumberScrubField*>(sender);
    VivuLayer* layer = inspectedLayer();
    if (!field || !layer)
        return;
    const std::shared_ptr<TBNNode> output = layer->outputNode();
    // The edit is applied only when the output node has a writable "opacity" property; otherwise
    // the field's value is dropped.
    const ZWPropertyAccessor* opacity = output ? output->classInfo().findProperty(QStringLiteral("opacity")) : nullptr;
    if (!opacity || !opacity->isWritable())
        return;
    const Parameter& parameter = tagToParamNameMap()[kOpacityTag];
    VivuApplyAutoKeyframeableEdit(*this, output, parameter.name, field->doubleValue(), parameter.actionName);
}

// --- keyframe buttons

void VivuLayerPropertiesInspector::paramKeyframeButtonAction(QObject* sender)
{
    // The buttons are refreshed first, so the menu's "Clear/Add" title matches the keyframe at the
    // current frame. Alt takes precedence over Shift: Alt deletes every key (after a prompt),
    // Shift toggles a key, and a plain click opens the menu.
    updateKeyframeDisplayForCurrentTime();
    auto* button = qobject_cast<ZWSegmentedControl*>(sender);
    if (!button)
        return;
    const auto modifiers = Qt::KeyboardModifiers::fromInt(button->property("zwClickModifiers").toInt());
    const int tag = ZWViewTag(button);
    if (modifiers & Qt::AltModifier)
        deleteAllKeyframesAction(tag);
    else if (modifiers & Qt::ShiftModifier)
        toggleKeyframeAction(tag);
    else
        openKeyframeMenu(button);
}

void VivuLayerPropertiesInspector::openKeyframeMenu(ZWSegmentedControl* button)
{
    // Two placeholder items; menuNeedsUpdate replaces them, and it needs at least two items to do
    // so.
    ZWMenuModel menu;
    menu.addItem(QString());
    menu.addItem(QString(), ZWViewTag(button));
    menuNeedsUpdate(menu, ZWViewTag(button));
    ZWPopUpButton::popUpContextMenu(menu, button->mapToGlobal(QPoint(0, button->height())), button);
    // The click toggled the segment: the buttons show the keyframes again.
    updateKeyframeDisplayForCurrentTime();
}

// `tag` is a keyframe button's tag, and tag - kKeyOffset gives the parameter. The menu is rebuilt:
// a first, disabled item that is either an "Auto-keyframe is on" notice in 9 pt or "Save Current
// Value In Keyframe", enabled only when the current keyframe already holds this parameter; then
// the add/clear item; then any further items, copied unchanged.
void VivuLayerPropertiesInspector::menuNeedsUpdate(ZWMenuModel& menu, int tag)
{
    ZWSegmentedControl* button = keyframeButtonForTag(tag);
    if (!button || menu.count() < 2) {
        ZWLog(QStringLiteral("** %s: no button for tag %ld"), "menuNeedsUpdate", qint64(tag));
        return;
    }
    ZWMenuModel updated(menu.title());
    ZWMenuItem& first = updated.addItem(QString());
    first.setEnabled(false);
    VivuLayer* layer = inspectedLayer();
    VivuPatch* patch = delegate() ? delegate()->patchInEditingForInspector(this) : nullptr;
    if (patch && patch->isAutokeyframingEnabled()) {
        const QString title = QStringLiteral("Auto-keyframe is on");
        first.setTitle(title);
        ZWMenuItemRun run;
        run.text = title;
        run.pointSize = 9;
        first.setRuns({run});
    } else {
        first.setTitle(QStringLiteral("Save Current Value In Keyframe"));
        const auto it = tagToParamNameMap().constFind(tag - kKeyOffset);
        const std::optional<qint64> frame = layerFrame();
        const VivuKeyframePtr keyframe = layer && frame ? layer->keyframeAtFrame(*frame) : nullptr;
        if (it != tagToParamNameMap().cend() && keyframe && keyframe->containsKey(it->name)) {
            first.setEnabled(true);
            first.setAction([this, tag](const ZWMenuItem&) { saveChangedKeyframeAction(tag); });
        }
    }
    // Item 1 is copied so its other settings are kept; only its tag, title and action are
    // replaced.
    ZWMenuItem second = menu.itemAt(1);
    second.setTag(tag);
    // The title follows the button's selected state, which updateKeyframeDisplayForCurrentTime
    // sets from the keyframe.
    second.setTitle(button->isSelectedForSegment(0) ? QStringLiteral("Clear This Keyframe") : QStringLiteral("Add Keyframe"));
    second.setAction([this](const ZWMenuItem& item) { toggleKeyframeAction(item.tag()); });
    updated.addItem(second);
    for (int i = 2; i < menu.count(); ++i)
        updated.addItem(menu.itemAt(i));
    // The caller's menu is replaced in place.
    menu = updated;
}

void VivuLayerPropertiesInspector::toggleKeyframeAction(int tag)
{
    // Unknown tags and a missing delegate are ignored; the delegate does the actual toggle.
    const auto it = tagToParamNameMap().constFind(tag - kKeyOffset);
    if (it == tagToParamNameMap().cend() || !delegate())
        return;
    delegate()->inspectorToggleKeyframeForParameterNamed(this, it->name);
    updateKeyframeDisplayForCurrentTime();
}

void VivuLayerPropertiesInspector::deleteAllKeyframesAction(int tag)
{
    const auto it = tagToParamNameMap().constFind(tag - kKeyOffset);
    if (it == tagToParamNameMap().cend())
        return;
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("Delete all keys for this parameter?");
    alert.informativeText = QStringLiteral("This action will remove all keyframes for the selected parameter \"%1\". "
                                           "Other parameters will not be affected.")
                                .arg(it->name);
    alert.buttons = {QStringLiteral("Yes, Delete Keys"), QStringLiteral("No, Don't Delete Keys")};
    alert.window = view() ? view()->window() : nullptr;
    // Only the first button ("Yes, Delete Keys") goes on; closing the alert any other way keeps
    // the keys.
    if (ZWPrompter::current()->runAlert(alert).buttonIndex != 0 || !delegate())
        return;
    delegate()->inspectorDeleteAllKeyframesForParameterNamed(this, it->name);
    updateKeyframeDisplayForCurrentTime();
}

// Writes the node's current value into the keyframe at the layer's current frame. It does nothing
// without a keyframe or a node value. Only output-node parameters (opacity) send a node
// notification.
void VivuLayerPropertiesInspector::saveChangedKeyframeAction(int tag)
{
    const auto it = tagToParamNameMap().constFind(tag - kKeyOffset);
    VivuLayer* layer = inspectedLayer();
    const std::optional<qint64> frame = layerFrame();
    if (it == tagToParamNameMap().cend() || !layer || !frame)
        return;
    const VivuNodePtr node = layer->nodeForKeyframeableParameterNamed(it->name);
    const VivuKeyframePtr keyframe = layer->keyframeAtFrame(*frame);
    const std::optional<double> value = node ? VivuAnimatedNodeValues::valueForParameter(*node, it->name) : std::nullopt;
    if (!keyframe || !value)
        return;
    // The record holds the layer strongly, the frame and the parameter, plus the old value only if
    // the keyframe had one. Undo then writes either that value or an invalid QVariant.
    QVariantMap record{{kTargetKey, strongVariant(layer)}, {kFrameKey, *frame}, {kPropertyKey, it->name}};
    if (keyframe->containsKey(it->name))
        record.insert(kValueKey, keyframe->valueForKey(it->name));
    keyframe->setValue(*value, it->name);
    layer->keyframesWereModifiedAroundVisibleFrameIndex(*frame);
    if (it->onOutputNode)
        notifyOfModifiedNode(node, false);
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuLayerPropertiesInspector::setKeyframeValueFromUndo, record);
        doc->undoManager()->setActionName(QStringLiteral("Save Keyframe Value"));
    }
    updateKeyframeDisplayForCurrentTime();
}

// Each replay swaps values: the current value goes into a reverse record, the record's value is
// written and the reverse is registered, so undo and redo alternate. The buttons are refreshed
// only when the edited layer is still the inspected one.
void VivuLayerPropertiesInspector::setKeyframeValueFromUndo(const QVariantMap& record)
{
    auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kTargetKey));
    const qint64 frame = record.value(kFrameKey).toLongLong();
    const QString parameter = record.value(kPropertyKey).toString();
    const VivuKeyframePtr keyframe = layer ? layer->keyframeAtFrame(frame) : nullptr;
    if (!keyframe)
        return;
    QVariantMap reverse = record;
    reverse.remove(kValueKey);
    if (keyframe->containsKey(parameter))
        reverse.insert(kValueKey, keyframe->valueForKey(parameter));
    keyframe->setValue(record.value(kValueKey), parameter);
    layer->keyframesWereModifiedAroundVisibleFrameIndex(frame);
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &VivuLayerPropertiesInspector::setKeyframeValueFromUndo, reverse);
    if (layer.get() == inspectedLayer())
        updateKeyframeDisplayForCurrentTime();
}

// --- keyframe editor and expressions

void VivuLayerPropertiesInspector::showKeyframeEditorAction(QObject* sender)
{
    auto* control = qobject_cast<QWidget*>(sender);
    // A non-widget sender looks up tag 0, which matches no parameter.
    const auto it = tagToParamNameMap().constFind(control ? ZWViewTag(control) : 0);
    if (it != tagToParamNameMap().cend() && delegate())
        delegate()->inspectorShowKeyframeEditor(this, true, it->name);
}

// The name is mapped back to its tag; the first match wins, and an unknown name leaves tag 0.
// Deselecting the "~" segment undoes the toggle that the SelectAny click left when the editor was
// opened.
void VivuLayerPropertiesInspector::floatingEditorWillCloseForParameterNamed(const QString& parameter)
{
    int tag = 0;
    for (auto it = tagToParamNameMap().cbegin(); it != tagToParamNameMap().cend() && !tag; ++it) {
        if (it->name == parameter)
            tag = it.key();
    }
    ZWSegmentedControl* editor = m_keyframeEditors.value(tag);
    if (!editor) {
        ZWLog(QStringLiteral("*** %s: could not find view for tag %i (param %@)"), "floatingEditorWillCloseForParameterNamed",
              tag, parameter);
        return;
    }
    editor->setSelected(false, 0);
}

void VivuLayerPropertiesInspector::editExpressionAction(int tag)
{
    // Expressions are edited in a pop-up that this editor does not make: the request shows nothing and
    // changes nothing.
    Q_UNUSED(tag);
}

// --- flags

void VivuLayerPropertiesInspector::setBoolValueForLayerProperty(bool value, const QString& key, const QString& actionName)
{
    // The prior value is read before the write, so the undo record can restore it. Both the output
    // node and the transform node are notified, and the transform node's caches are invalidated
    // first when it is a VivuNode.
    VivuLayer* layer = inspectedLayer();
    if (!layer)
        return;
    const QVariantMap record{{kTargetKey, strongVariant(layer)}, {kPropertyKey, key}, {kValueKey, layer->valueForKey(key)}};
    layer->setValueForKey(value, key);
    notifyOfModifiedNode(layer->outputNode(), true);
    if (const VivuLayerOwnedBaseNodePtr transform = layer->transformNode()) {
        if (auto* node = dynamic_cast<VivuNode*>(transform.get()))
            node->invalidateCaches();
        notifyOfModifiedNode(transform, true);
    }
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuLayerPropertiesInspector::setLayerPropertyFromUndo, record);
        doc->undoManager()->setActionName(actionName);
    }
}

void VivuLayerPropertiesInspector::toggleClipAction(QObject* sender)
{
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (box)
        setBoolValueForLayerProperty(box->isChecked(), QStringLiteral("isClipLayer"), QStringLiteral("Toggle Layer Clipping"));
}

void VivuLayerPropertiesInspector::toggleInheritPropertyAction(QObject* sender)
{
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!box)
        return;
    // Any box other than the inherit-transform box is treated as the inherit-clip box.
    if (box == m_inheritsTransform)
        setBoolValueForLayerProperty(box->isChecked(), QStringLiteral("inheritsTransform"),
                                     QStringLiteral("Toggle Layer Inherits Transform"));
    else
        setBoolValueForLayerProperty(box->isChecked(), QStringLiteral("inheritsClip"),
                                     QStringLiteral("Toggle Layer Inherits Clip"));
}

void VivuLayerPropertiesInspector::setLayerPropertyFromUndo(const QVariantMap& record)
{
    // Shared by the flag and parent edits. A current value is stored in the reverse record only
    // when isEmptyValue says it is not empty, so undoing a reparent from "None" clears the parent
    // again.
    auto layer = ZWObjectFromVariant<VivuLayer>(record.value(kTargetKey));
    if (!layer)
        return;
    const QString key = record.value(kPropertyKey).toString();
    QVariantMap reverse = record;
    reverse.remove(kValueKey);
    const QVariant current = layer->valueForKey(key);
    if (!isEmptyValue(current))
        reverse.insert(kValueKey, current);
    // A record without a value clears the property.
    layer->setValueForKey(record.value(kValueKey), key);
    notifyOfModifiedNode(layer->outputNode(), true);
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &VivuLayerPropertiesInspector::setLayerPropertyFromUndo, reverse);
    // The panel is redisplayed only when the edited layer is the inspected one.
    if (layer.get() == inspectedLayer())
        updateDisplay();
}

// --- parent layer

void VivuLayerPropertiesInspector::populateLayersMenu()
{
    if (!m_parentPopUp)
        return;
    VivuLayer* layer = inspectedLayer();
    // Item 0 is "None" and item 1 a separator; items from 2 on are candidate parents, limited to
    // layers that own a layer transform node.
    ZWMenuModel menu(QStringLiteral("<allLayers>"));
    menu.addItem(QStringLiteral("None"));
    menu.addSeparator();
    VivuPatch* patch = delegate() ? delegate()->patchInEditingForInspector(this) : nullptr;
    if (patch && layer) {
        // A layer whose parent chain reaches the inspected one would make a loop: it is left out.
        for (const VivuLayerPtr& candidate :
             patch->layersIncludingSublayersThatOwnNodeOfClass(VivuLayerTransformNode::staticClassInfo())) {
            // The inspected layer itself is left out as well.
            if (candidate.get() == layer || parentChainReaches(*candidate, layer))
                continue;
            // The item's tag is the layer's tag, and the layer travels as a ZWObjectRef for
            // selectParentAction.
            ZWMenuItem item(candidate->name().isEmpty() ? QStringLiteral("(untitled)") : candidate->name(),
                            int(candidate->tag()));
            item.setRepresentedObject(QVariant::fromValue(ZWObjectRef(candidate.get())));
            menu.addItem(item);
        }
    }
    m_parentPopUp->setMenuModel(menu);
    const VivuLayerPtr parent = layer ? layer->parentLayer() : nullptr;
    int index = 0;
    // Looks for the current parent by object identity. The selection stays on 0 ("None") when the
    // layer has no parent or its parent is not listed.
    for (int i = 2; parent && i < menu.count() && !index; ++i) {
        if (menu.itemAt(i).representedObject().value<ZWObjectRef>().identity() == ZWObjectRef(parent.get()).identity())
            index = i;
    }
    m_parentPopUp->setCurrentIndex(index);
}

void VivuLayerPropertiesInspector::selectParentAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    VivuLayer* layer = inspectedLayer();
    if (!popUp || !layer)
        return;
    // Index 0 means "None" and clears the parent. Index 1, the separator, or any other index below
    // 2 does nothing.
    const int index = popUp->currentIndex();
    VivuLayerPtr parent;
    if (index >= 2) {
        const ZWMenuItem& item = popUp->menuModel().itemAt(index);
        ZWLog(QStringLiteral("parent layer tag: %ld"), qint64(item.tag()));
        ZWObject* object = item.representedObject().value<ZWObjectRef>().zwObject();
        auto* chosen = dynamic_cast<VivuLayer*>(object);
        if (!chosen) {
            ZWLog(QStringLiteral("** %s: invalid repobj (%@)"), "selectParentAction",
                  object ? object->className() : QStringLiteral("nil"));
            return;
        }
        parent = chosen->selfPointer();
    } else if (index != 0) {
        return;
    }
    // Choosing the current parent again registers no undo step.
    if (parent == layer->parentLayer())
        return;
    QVariantMap record{{kTargetKey, strongVariant(layer)}, {kPropertyKey, QStringLiteral("parentLayer")}};
    // The former parent goes into the record only if there was one; otherwise undo clears the
    // parent.
    if (const VivuLayerPtr former = layer->parentLayer())
        record.insert(kValueKey, ZWVariant(former));
    layer->setParentLayer(parent);
    notifyOfModifiedNode(layer->transformNode(), true);
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuLayerPropertiesInspector::setLayerPropertyFromUndo, record);
        doc->undoManager()->setActionName(QStringLiteral("Select Layer Parent"));
    }
}

// --- notifications

void VivuLayerPropertiesInspector::patchWasModified(const QVariantMap& userInfo)
{
    VivuLayer* layer = inspectedLayer();
    if (!layer)
        return;
    // Fcurve changes that this inspector posted itself do not refresh the buttons again; its own
    // actions already do that.
    const bool fromHere = userInfo.value(QStringLiteral("sender")).value<ZWObjectRef>().identity() == ZWObjectRef(this).identity();
    if (userInfo.contains(QStringLiteral("modifiedParameterFcurves")) && !fromHere)
        updateKeyframeDisplayForCurrentTime();
    // Any layer change can change which layers may be chosen as parents, so the menu is rebuilt.
    if (userInfo.contains(QStringLiteral("layersWereModified")))
        populateLayersMenu();
    // A change of the layer's transform or output node shows at once.
    const ZWObjectPtr node = ZWObjectFromVariant(userInfo.value(QStringLiteral("modifiedNode")));
    if (node && (node == layer->transformNode() || node == layer->outputNode())) {
        updateDisplay();
        updateKeyframeDisplayForCurrentTime();
    }
}
