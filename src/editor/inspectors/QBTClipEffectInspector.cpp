/*
 * Inspects and edits an element's visual effects: shadow, blur, opacity and the entry into content
 * editing. The view is built in code, registered once and loaded as the base inspector is
 * constructed. awakeFromNib then swaps the text fields for number scrub fields and connects every
 * control to an action method. Each action reads the control and collects key/value changes, which
 * applyChanges writes as a single undo step that a continuing drag can extend. updateDisplay reads
 * the element back into the controls after every edit and after every undo or redo.
 */
#include "QBTClipEffectInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTMapViewClip.h"
#include "QBTScaledShadow.h"
#include "QBTShadow.h"
#include "QBTSubpatchRenderingElement.h"
#include "VivuBitmapLayer.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <mutex>

const QString QBTClipEffectInspector::kInterfaceFileName = QStringLiteral("ClipEffectProperties");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kViewWidth = 260;
constexpr int kViewHeight = 238;
// Only the custom shadow type takes its size, distance and colour from the element's own shadow
// object instead of from a preset.
constexpr quint64 kCustomShadowCode = QBTClipShadowTypeCustom;

const QString kShadowTypeKey = QStringLiteral("elementShadowType");
const QString kShadowKey = QStringLiteral("elementShadow");
const QString kFilterTypeKey = QStringLiteral("imageFilterType");
const QString kBlurSizeKey = QStringLiteral("blurSize");
const QString kBlurUnitKey = QStringLiteral("blurSizeUnit");
const QString kOpacityKey = QStringLiteral("opacity");
const QString kRecordsKey = QStringLiteral("records");
const QString kElementKey = QStringLiteral("element");

// This order must match the array of member pointers in awakeFromNib, which pairs each field
// member with its outlet by index.
const char* const kFieldOutlets[] = {"shadowSizeField",           "shadowDistanceXField",      "shadowDistanceYField",
                                     "blurSizeField",             "opacityField",              "transformationScaleXField",
                                     "transformationScaleYField", "transformationRotationField"};

// The QLineEdits are placeholders that awakeFromNib replaces with number scrub fields under the
// same outlet names.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    label(root, QStringLiteral("Shadow:"), QRect(8, 8, 60, 20));
    segments(root, "shadowSeg", {QStringLiteral("None"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("Custom")},
             QRect(8, 28, 244, 22));
    label(root, QStringLiteral("Size:"), QRect(8, 56, 34, 20));
    make<QLineEdit>(root, "shadowSizeField", QRect(42, 54, 44, 22));
    label(root, QStringLiteral("X:"), QRect(92, 56, 14, 20));
    make<QLineEdit>(root, "shadowDistanceXField", QRect(106, 54, 44, 22));
    label(root, QStringLiteral("Y:"), QRect(156, 56, 14, 20));
    make<QLineEdit>(root, "shadowDistanceYField", QRect(170, 54, 44, 22));
    make<ZWColorWell>(root, "shadowColor", QRect(220, 54, 32, 22));

    make<QCheckBox>(root, "blurCheckbox", QRect(8, 86, 60, 20))->setText(QStringLiteral("Blur"));
    make<QLineEdit>(root, "blurSizeField", QRect(70, 84, 50, 22));
    label(root, QString(), QRect(124, 86, 30, 20), "blurSizeUnitLabel");
    segments(root, "blurScaleTypeSeg", {QStringLiteral("pts"), QStringLiteral("%")}, QRect(160, 84, 92, 22));
    make<QCheckBox>(root, "customFilterCheckbox", QRect(8, 112, 120, 20))->setText(QStringLiteral("Custom filter"));
    make<QPushButton>(root, "editCustomFilterButton", QRect(160, 110, 92, 22))->setText(QStringLiteral("Edit…"));

    label(root, QStringLiteral("Opacity %:"), QRect(8, 142, 70, 20));
    make<QLineEdit>(root, "opacityField", QRect(80, 140, 50, 22));
    label(root, QStringLiteral("Scale %:"), QRect(8, 170, 70, 20));
    make<QLineEdit>(root, "transformationScaleXField", QRect(80, 168, 50, 22));
    make<QLineEdit>(root, "transformationScaleYField", QRect(136, 168, 50, 22));
    label(root, QStringLiteral("Rotation:"), QRect(8, 198, 70, 20));
    make<QLineEdit>(root, "transformationRotationField", QRect(80, 196, 50, 22));
    make<QPushButton>(root, "editContentsButton", QRect(150, 196, 102, 22))->setText(QStringLiteral("Edit Contents"));
    return root;
}

void registerInterfaceFile()
{
    static std::once_flag once;
    // call_once registers the file once; loadView calls this before every load.
    std::call_once(once, [] {
        QStringList outlets{QStringLiteral("shadowSeg"),         QStringLiteral("shadowColor"),
                            QStringLiteral("blurCheckbox"),      QStringLiteral("customFilterCheckbox"),
                            QStringLiteral("blurSizeUnitLabel"), QStringLiteral("blurScaleTypeSeg"),
                            QStringLiteral("editCustomFilterButton"), QStringLiteral("editContentsButton")};
        // The eight field outlets are appended after the other eight outlets, so all sixteen names
        // are declared.
        for (const char* field : kFieldOutlets)
            outlets.append(QString::fromLatin1(field));
        QBTInterfaceFile::registerFile(QBTClipEffectInspector::kInterfaceFileName, {outlets, {}}, buildView);
    });
}

bool answers(const ZWObject& object, const QString& key)
{
    // Checks the element's class info for a property, which guards keys that only some element
    // classes have.
    return object.classInfo().findProperty(key) != nullptr;
}

// The shadow a code shows without a custom shadow, in points.
QBTShadowDescription presetShadow(quint64 code)
{
    return QBTScaledShadowForClipShadowType(code, nullptr, false, 1.0);
}

int segmentForShadowCode(quint64 code)
{
    // Shadow codes 1–4 show as segments 1–4 and the custom code shows as the custom segment. Every
    // other code shows as segment 0, "None". shadowCodeForSegment is the inverse of this mapping.
    if (code >= 1 && code <= 4)
        return int(code);
    return code == kCustomShadowCode ? QBTClipEffectInspector::kCustomShadowSegment : 0;
}

quint64 shadowCodeForSegment(int segment)
{
    if (segment >= 1 && segment <= 4)
        return quint64(segment);
    return segment == QBTClipEffectInspector::kCustomShadowSegment ? kCustomShadowCode : 0;
}

QBTShadowPtr customShadowOf(const QBTClipBaseElement& element)
{
    // Gives null when the element holds no shadow object.
    return ZWObjectFromVariant<QBTShadow>(element.valueForKey(kShadowKey));
}

// Whether the element answers baseBitmapLayer, and the layer.
bool baseBitmapLayerOf(const QBTClipBaseElement& element, VivuLayerPtr* layer)
{
    // The result is true for these two element types even when their layer is null, which is why
    // the Edit Contents button depends on the element's type alone.
    if (const auto* rendering = dynamic_cast<const QBTSubpatchRenderingElement*>(&element)) {
        *layer = rendering->baseBitmapLayer();
        return true;
    }
    if (const auto* map = dynamic_cast<const QBTMapViewClip*>(&element)) {
        *layer = map->baseBitmapLayer();
        return true;
    }
    return false;
}

} // namespace

QWidget* QBTClipEffectInspector::loadView()
{
    // Registers the file before loading it, because the constructor calls this to produce the view
    // handed to the base class.
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

QBTClipEffectInspector::QBTClipEffectInspector() : QBTClipInspectorBase(loadView())
{
    // The view already exists at this point, so outlets can be looked up and connected here.
    awakeFromNib();
}

QBTClipEffectInspector::~QBTClipEffectInspector() = default;

void QBTClipEffectInspector::awakeFromNib()
{
    QWidget* root = view();
    ZWNumberScrubField** fields[] = {&m_shadowSizeField,         &m_shadowDistanceXField,      &m_shadowDistanceYField,
                                     &m_blurSizeField,           &m_opacityField,              &m_transformationScaleXField,
                                     &m_transformationScaleYField, &m_transformationRotationField};
    // Replaces each placeholder QLineEdit with a number scrub field. A missing outlet leaves its
    // member null and skips the setup for it.
    for (int i = 0; i < 8; ++i) {
        ZWNumberScrubField* field = ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(root, kFieldOutlets[i]), 2);
        *fields[i] = field;
        if (!field)
            continue;
        field->setInterfaceTint(1);
        field->setIncrement(1.0);
        field->setDelegate(this);
    }
    m_shadowSeg = outlet<ZWSegmentedControl>(root, "shadowSeg");
    m_shadowColor = outlet<ZWColorWell>(root, "shadowColor");
    m_blurCheckbox = outlet<QCheckBox>(root, "blurCheckbox");
    m_customFilterCheckbox = outlet<QCheckBox>(root, "customFilterCheckbox");
    m_blurSizeUnitLabel = outlet<QLabel>(root, "blurSizeUnitLabel");
    m_blurScaleTypeSeg = outlet<ZWSegmentedControl>(root, "blurScaleTypeSeg");
    m_editCustomFilterButton = outlet<QPushButton>(root, "editCustomFilterButton");
    m_editContentsButton = outlet<QPushButton>(root, "editContentsButton");

    // The key-view chain of the tabbable fields.
    ZWNumberScrubField* chain[] = {m_shadowSizeField, m_shadowDistanceXField, m_shadowDistanceYField, m_blurSizeField};
    // Links the four tabbable fields in sequence, giving three tab-order links.
    for (int i = 0; i + 1 < 4; ++i)
        if (chain[i] && chain[i + 1])
            QWidget::setTabOrder(chain[i], chain[i + 1]);

    // Connects a scrub field's action to an action method given as a member-function pointer; a
    // null field is skipped.
    auto connectField = [this](ZWNumberScrubField* field, void (QBTClipEffectInspector::*action)(QObject*)) {
        if (field)
            connect(field, &ZWNumberScrubField::action, this, [this, action](ZWNumberScrubField* sent) { (this->*action)(sent); });
    };
    for (ZWNumberScrubField* field : {m_shadowSizeField, m_shadowDistanceXField, m_shadowDistanceYField})
        connectField(field, &QBTClipEffectInspector::setClipShadowPropertiesAction);
    connectField(m_blurSizeField, &QBTClipEffectInspector::setEffectPropertiesAction);
    connectField(m_opacityField, &QBTClipEffectInspector::setOpacityAction);
    if (m_shadowSeg)
        connect(m_shadowSeg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* sent) { setClipShadowPropertiesAction(sent); });
    if (m_shadowColor)
        connect(m_shadowColor, &ZWColorWell::colorChanged, this, [this] { setClipShadowPropertiesAction(m_shadowColor); });
    if (m_blurScaleTypeSeg)
        connect(m_blurScaleTypeSeg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* sent) { setEffectPropertiesAction(sent); });
    // Both checkboxes go to toggleEffectAction, which tells them apart by sender.
    for (QCheckBox* box : {m_blurCheckbox, m_customFilterCheckbox})
        if (box)
            connect(box, &QCheckBox::clicked, this, [this, box] { toggleEffectAction(box); });
    if (m_editCustomFilterButton)
        connect(m_editCustomFilterButton, &QPushButton::clicked, this, [this] { editCustomFilterAction(m_editCustomFilterButton); });
    if (m_editContentsButton)
        connect(m_editContentsButton, &QPushButton::clicked, this, [this] { editContentsAction(m_editContentsButton); });
}

void QBTClipEffectInspector::startTabbingBetweenScrubFields()
{
    // Adds the tab-focus bit to the same four fields that awakeFromNib chained, keeping each
    // field's other focus bits.
    for (ZWNumberScrubField* field : {m_shadowSizeField, m_shadowDistanceXField, m_shadowDistanceYField, m_blurSizeField})
        if (field)
            field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
}

void QBTClipEffectInspector::endTabbingBetweenScrubFields()
{
    // Clears only the tab-focus bit, undoing startTabbingBetweenScrubFields.
    for (ZWNumberScrubField* field : {m_shadowSizeField, m_shadowDistanceXField, m_shadowDistanceYField, m_blurSizeField})
        if (field)
            field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() & ~Qt::TabFocus));
}

QBTClipBaseElement* QBTClipEffectInspector::inspectedElement() const
{
    // Null when nothing is inspected or when the inspected object is not an element.
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

VivuLayerOwnedBaseNodePtr QBTClipEffectInspector::opacityNodeForElement(const QBTClipBaseElement& element)
{
    VivuLayerPtr layer;
    // Elements without a base bitmap layer fall back to a graphic clip's shape layer, but only
    // when the clip has exactly one shape. With zero shapes or two or more, no layer is found.
    if (!baseBitmapLayerOf(element, &layer)) {
        if (const auto* graphic = dynamic_cast<const QBTGraphicClip*>(&element)) {
            const QList<VivuLayerPtr> shapes = graphic->contentShapeLayers();
            if (shapes.size() == 1)
                layer = shapes.first();
        }
    }
    VivuLayerOwnedBaseNodePtr node = layer ? layer->outputNode() : nullptr;
    // The node must also have an opacity property; otherwise the element counts as having no
    // opacity to edit.
    if (!node || !answers(*node, kOpacityKey))
        return nullptr;
    return node;
}

// --- display

void QBTClipEffectInspector::updateDisplay()
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;

    // Shadow: the controls keep what they showed when the element has no shadow.
    const bool shadowAvailable = element->supportsShadowFilter() && answers(*element, kShadowTypeKey);
    // These controls are enabled or disabled as a group, and the values they show stay untouched
    // when no shadow is available.
    for (QWidget* control : std::initializer_list<QWidget*>{m_shadowSeg, m_shadowSizeField, m_shadowDistanceXField,
                                                            m_shadowDistanceYField, m_shadowColor})
        if (control)
            control->setEnabled(shadowAvailable);
    if (shadowAvailable) {
        const quint64 code = element->valueForKey(kShadowTypeKey).toULongLong();
        if (m_shadowSeg)
            m_shadowSeg->setSelectedSegment(segmentForShadowCode(code));
        // The well shows the preset's colour first; the custom branch below overwrites it with the
        // shadow object's colour.
        const QBTShadowDescription preset = presetShadow(code);
        if (m_shadowColor)
            m_shadowColor->setColor(ZWQColorFromColor(preset.color));
        const bool custom = code == kCustomShadowCode;
        const QBTShadowPtr shadow = customShadowOf(*element);
        // The size, distance and colour controls are editable only when the code is custom and the
        // element actually holds a shadow object.
        for (QWidget* control : std::initializer_list<QWidget*>{m_shadowSizeField, m_shadowDistanceXField,
                                                                m_shadowDistanceYField, m_shadowColor})
            if (control)
                control->setEnabled(custom && shadow);
        if (shadow) {
            // For a preset code, the fields show that preset's blur radius and offset in points;
            // for custom, they show the shadow object's own values.
            double size = preset.blurRadius;
            QPointF distance(preset.offset.width(), preset.offset.height());
            if (custom) {
                if (m_shadowColor)
                    m_shadowColor->setColor(ZWQColorFromColor(shadow->color()));
                size = shadow->sizeInPoints();
                distance = shadow->distanceInPoints();
            }
            if (m_shadowDistanceXField)
                m_shadowDistanceXField->setDoubleValue(distance.x());
            if (m_shadowDistanceYField)
                m_shadowDistanceYField->setDoubleValue(distance.y());
            if (m_shadowSizeField)
                m_shadowSizeField->setDoubleValue(size);
        }
    }

    // Blur.
    const bool blurAvailable = element->supportsBlurFilter();
    for (QWidget* control : std::initializer_list<QWidget*>{m_blurCheckbox, m_customFilterCheckbox, m_blurSizeField,
                                                            m_editCustomFilterButton, m_blurScaleTypeSeg})
        if (control)
            control->setEnabled(blurAvailable);
    // A blur unit of 1 means percent, and any other value means points. The segment and the unit
    // label follow the same rule.
    const bool percent = blurAvailable && element->valueForKey(kBlurUnitKey).toULongLong() == 1;
    if (m_blurSizeField)
        m_blurSizeField->setDoubleValue(blurAvailable ? element->valueForKey(kBlurSizeKey).toDouble() : 0.0);
    if (m_blurScaleTypeSeg)
        m_blurScaleTypeSeg->setSelectedSegment(percent ? 1 : 0);
    if (m_blurSizeUnitLabel)
        m_blurSizeUnitLabel->setText(!blurAvailable ? QString() : percent ? QStringLiteral("%") : QStringLiteral("pts"));
    // A filter type of 1 means the blur is on.
    if (m_blurCheckbox)
        m_blurCheckbox->setChecked(blurAvailable && element->valueForKey(kFilterTypeKey).toULongLong() == 1);
    // The custom filter checkbox is only cleared when blur is unavailable; otherwise its state is
    // left as it was.
    if (m_customFilterCheckbox && !blurAvailable)
        m_customFilterCheckbox->setChecked(false);

    // Opacity.
    const VivuLayerOwnedBaseNodePtr opacityNode = opacityNodeForElement(*element);
    if (m_opacityField) {
        m_opacityField->setEnabled(opacityNode != nullptr);
        // The node holds opacity as a fraction, so a stored 0.45 shows as 45.
        if (opacityNode)
            m_opacityField->setDoubleValue(opacityNode->valueForKey(kOpacityKey).toDouble() * 100.0);
    }

    // The transformation is not offered; the contents open for elements with a picture.
    for (ZWNumberScrubField* field : {m_transformationScaleXField, m_transformationScaleYField, m_transformationRotationField})
        if (field)
            field->setEnabled(false);
    VivuLayerPtr bitmapLayer;
    if (m_editContentsButton)
        m_editContentsButton->setEnabled(baseBitmapLayerOf(*element, &bitmapLayer));
}

// --- edits

void QBTClipEffectInspector::setClipShadowPropertiesAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    // The same availability test as updateDisplay, so a control that could be clicked while
    // disabled still makes no change.
    if (!element || !sender || !element->supportsShadowFilter() || !answers(*element, kShadowTypeKey))
        return;
    const quint64 current = element->valueForKey(kShadowTypeKey).toULongLong();
    const QBTShadowPtr shadow = customShadowOf(*element);
    QList<Change> changes;
    if (sender == m_shadowSeg) {
        const quint64 code = shadowCodeForSegment(m_shadowSeg->selectedSegment());
        // Seeding happens only when switching into custom from another code, so reselecting custom
        // keeps the shadow's edited values.
        if (code == kCustomShadowCode && code != current) {
            // The custom shadow starts as the preset shown until now.
            const QBTShadowDescription preset = presetShadow(current);
            // A copy is changed rather than the existing shadow, so the undo record taken in
            // applyChanges still refers to the old object. With no shadow yet, a fresh one is
            // made.
            const QBTShadowPtr seeded =
                shadow ? std::static_pointer_cast<QBTShadow>(shadow->copyObject()) : std::make_shared<QBTShadow>();
            seeded->setSizeInPoints(preset.blurRadius);
            seeded->setDistanceInPoints(QPointF(preset.offset.width(), preset.offset.height()));
            seeded->setColor(preset.color);
            // The shadow change comes before the type change, so when switching to custom the drag
            // key is elementShadow rather than elementShadowType.
            changes.append({element, kShadowKey, ZWVariant(seeded)});
        }
        changes.append({element, kShadowTypeKey, QVariant::fromValue(code)});
    } else {
        // The fields and the well change a copy of the custom shadow.
        if (!shadow)
            return;
        const QBTShadowPtr changed = std::static_pointer_cast<QBTShadow>(shadow->copyObject());
        if (sender == m_shadowSizeField) {
            changed->setSizeInPoints(m_shadowSizeField->doubleValue());
        } else if (sender == m_shadowDistanceXField || sender == m_shadowDistanceYField) {
            // Both distance fields are read together whichever one was edited, and a missing field
            // counts as 0.
            changed->setDistanceInPoints(QPointF(m_shadowDistanceXField ? m_shadowDistanceXField->doubleValue() : 0.0,
                                                 m_shadowDistanceYField ? m_shadowDistanceYField->doubleValue() : 0.0));
        } else if (sender == m_shadowColor) {
            changed->setColor(ZWColorFromQColor(m_shadowColor->color()));
        } else {
            return;
        }
        changes.append({element, kShadowKey, ZWVariant(changed)});
    }
    applyChanges(element, changes);
}

void QBTClipEffectInspector::toggleEffectAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element || !element->supportsBlurFilter())
        return;
    if (sender == m_blurCheckbox)
        applyChanges(element, {{element, kFilterTypeKey, QVariant::fromValue<quint64>(m_blurCheckbox->isChecked() ? 1 : 0)}});
    else if (sender == m_customFilterCheckbox)
        finishEdit(element);
}

void QBTClipEffectInspector::setEffectPropertiesAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element || !element->supportsBlurFilter())
        return;
    if (sender == m_blurSizeField) {
        // Typing a size turns the blur on, 0 turns it off.
        const double size = m_blurSizeField->doubleValue();
        // A size and the filter type are written in one step. For example, 4 gives blurSize 4 with
        // filter type 1, and 0 gives filter type 0.
        applyChanges(element, {{element, kBlurSizeKey, size},
                               {element, kFilterTypeKey, QVariant::fromValue<quint64>(size > 0 ? 1 : 0)}});
    } else if (sender == m_blurScaleTypeSeg) {
        const int segment = m_blurScaleTypeSeg->selectedSegment();
        // Segment 1 stores unit 1 (percent), and any other segment stores 0 (points).
        applyChanges(element, {{element, kBlurUnitKey, QVariant::fromValue<quint64>(segment == 1 ? 1 : 0)}});
    }
}

void QBTClipEffectInspector::setOpacityAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element || sender != m_opacityField)
        return;
    // Nothing to change for an element without a picture or a single shape.
    const VivuLayerOwnedBaseNodePtr node = opacityNodeForElement(*element);
    if (!node) {
        // Refreshing puts the field back to the model's state rather than keeping the value that
        // was typed.
        updateDisplay();
        return;
    }
    // The typed percent is clamped and stored as a fraction; for example, 150 stores 1.0 and 45
    // stores 0.45.
    const double percent = std::clamp(m_opacityField->doubleValue(), 0.0, 100.0);
    applyChanges(element, {{node.get(), kOpacityKey, QVariant::fromValue(float(percent / 100.0))}});
}

void QBTClipEffectInspector::editContentsAction(QObject*)
{
    QBTClipBaseElement* element = inspectedElement();
    QBTDocument* doc = document();
    if (!element || !doc || !element->allowsContentEditing())
        return;
    // Focuses the element for content editing, then posts the notification so that observers of
    // the document pick up the change.
    doc->setClipInFocus(element);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(doc));
}

// --- one step per change

void QBTClipEffectInspector::applyChanges(QBTClipBaseElement* element, const QList<Change>& changes)
{
    QVariantList records;
    QList<const void*> changed;
    for (const Change& change : changes) {
        // The undo record is taken before the value is written, so it holds the old value under
        // "value".
        const QVariantMap record = undoRecordForCurrentValue(change.target, change.key);
        const QVariant before = record.value(QStringLiteral("value"));
        // An unchanged value is skipped, so it neither marks the element nor adds to the undo
        // step.
        if (before == change.value)
            continue;
        // A key that the target refuses to take is also left out of the undo step.
        if (!change.target->setValueForKey(change.value, change.key))
            continue;
        records.append(record);
        changed.append(ZWObjectRef(change.target).identity());
    }
    if (records.isEmpty()) {
        // When nothing changed, only the controls are refreshed, which shows the model's values
        // again.
        updateDisplay();
        return;
    }
    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // The first change's key, together with the changed targets, identifies a drag. While a scrub
    // keeps changing the same key on the same targets, continuesStep lets the first registered
    // step cover the whole drag.
    const QString dragKey = changes.first().key;
    if (undo && !m_dragStep.continuesStep(undo, dragKey, changed)) {
        undo->registerUndo(this, &QBTClipEffectInspector::replayEffectStep,
                           QVariantMap{{kRecordsKey, records}, {kElementKey, strongVariant(element)}});
        undo->setActionName(kDefaultActionName);
        m_dragStep.didRegister(undo, dragKey, changed);
    }
    finishEdit(element);
}

void QBTClipEffectInspector::replayEffectStep(const QVariantMap& step)
{
    // After an undo or redo, the next edit must start a new step rather than extend the last drag.
    m_dragStep.forget();
    QVariantList reverse;
    const QVariantList records = step.value(kRecordsKey).toList();
    // The records are restored last to first, and prepending keeps the reversed records in the
    // original order for the opposite replay.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantMap back = swapUndoRecord(it->toMap());
        if (!back.isEmpty())
            reverse.prepend(back);
    }
    // The opposite step is registered with the swapped records, which makes redo replay this same
    // method.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &QBTClipEffectInspector::replayEffectStep,
                                         QVariantMap{{kRecordsKey, reverse}, {kElementKey, step.value(kElementKey)}});
    // The element reference may be empty, in which case only the records are applied.
    const auto element = ZWObjectFromVariant<QBTClipBaseElement>(step.value(kElementKey));
    if (element)
        finishEdit(element.get());
}

void QBTClipEffectInspector::finishEdit(QBTClipBaseElement* element)
{
    // Marks the layer for rendering and lays out the element with notification. The display is
    // refreshed only when the element is still the one inspected, because a replay can target an
    // element that is no longer shown.
    element->setLayerCompNeedsRender();
    _performClipLayoutAndNotify({element});
    if (element == inspectedElement())
        updateDisplay();
}
