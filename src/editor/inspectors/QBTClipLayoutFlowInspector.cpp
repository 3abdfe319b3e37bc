/*
 * Builds and runs the panel with two checkboxes that decide whether a clip follows the scroll
 * layout flow and whether it contributes to it, plus an info line and a small outlined picture.
 * The view is registered once as an interface file and loaded per inspector; awakeFromNib then
 * finds its outlets, wires the checkboxes and observes patch-modified notifications. Each checkbox
 * edit writes into the screen-format override when that override has a value for the format in
 * editing, and otherwise into the base property. Before writing, it records the prior values in a
 * map and registers that map with the undo manager. _setLayoutPropertyFromUndo restores from such
 * a map and registers the reverse map, so undo and redo alternate through the same method.
 * updateDisplay shows the effective values for the format in editing.
 */
#include "QBTClipLayoutFlowInspector.h"

#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTLayoutRule.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWColorHelpers.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <mutex>

// Name under which buildView is registered in registerInterfaceFile and looked up again in
// loadView; both must use this same string.
const QString QBTClipLayoutFlowInspector::kInterfaceFileName = QStringLiteral("ClipLayoutFlowProperties");
const QString QBTClipLayoutFlowInspector::kSetLayoutFlowActionName = QStringLiteral("Set Layout Flow");
const QString QBTClipLayoutFlowInspector::kSetContributesActionName = QStringLiteral("Set Contributes to Layout Flow");
const QString QBTClipLayoutFlowInspector::kInFlowText = QStringLiteral("This element is in the scroll flow.");
const QString QBTClipLayoutFlowInspector::kFixedText =
    QStringLiteral("This element is fixed to the screen (not included in scroll flow).");
// User-info key added to the layout notification after a flow edit or after an undo that touched a
// flow flag.
const QString QBTClipLayoutFlowInspector::kDidChangeLayoutFlowPropertiesKey =
    QStringLiteral("didChangeLayoutFlowProperties");

namespace {

using namespace QBTInterfaceFileBuilding;

// Panel size and picture size in points; the picture size also sets the info image label's rect in
// buildView and the drawing bounds in flowImage.
constexpr int kViewWidth = 260;
constexpr int kViewHeight = 86;
constexpr double kImageWidth = 24;
constexpr double kImageHeight = 20;

// Keys of the undo record map; override and rule values stored under them are copies taken before
// the edit.
const QString kTargetKey = QStringLiteral("target");
const QString kFollowsKey = QStringLiteral("followsLayoutFlow");
const QString kFollowsOverrideKey = QStringLiteral("followsLayoutFlowOverride");
const QString kContributesKey = QStringLiteral("contributesToLayoutFlow");
const QString kContributesOverrideKey = QStringLiteral("contributesToLayoutFlowOverride");
const QString kTopRuleKey = QStringLiteral("rule_T");
const QString kLeftRuleKey = QStringLiteral("rule_L");

// The object names given here must match both the registered name list and the outlet lookups in
// awakeFromNib, or those outlets come back null.
QWidget* buildView(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->resize(kViewWidth, kViewHeight);
    make<QCheckBox>(root, "followsFlowCheckbox", QRect(8, 6, 180, 18))->setText(QStringLiteral("Follows layout flow"));
    make<QCheckBox>(root, "contributesToLayoutCheckbox", QRect(8, 28, 180, 18))
        ->setText(QStringLiteral("Contributes to layout flow"));
    make<QLabel>(root, "layoutInfoImage", QRect(8, 56, int(kImageWidth), int(kImageHeight)));
    QLabel* info = make<QLabel>(root, "layoutInfoText", QRect(38, 52, 214, 30));
    info->setWordWrap(true);
    info->setFont(ZWSystemFontOfSize(10));
    return root;
}

void registerInterfaceFile()
{
    // call_once keeps registration to a single run even though loadView runs for every inspector
    // built.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(QBTClipLayoutFlowInspector::kInterfaceFileName,
                                       {{QStringLiteral("followsFlowCheckbox"), QStringLiteral("contributesToLayoutCheckbox"),
                                         QStringLiteral("layoutInfoText"), QStringLiteral("layoutInfoImage")},
                                        {}},
                                       buildView);
    });
}

QImage flowImage(const ZWColor& stroke, double shadowAlpha, double scale)
{
    // Pixel size is points times scale, e.g. scale 2 gives 48×40 pixels; setting the device pixel
    // ratio makes it still draw at 24×20 points.
    QImage image(QSize(qRound(kImageWidth * scale), qRound(kImageHeight * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, kImageWidth, kImageHeight);
    // Inset by 1.5 so the 1-point stroke and its shadow stay inside the image.
    const QRectF outline = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
    // The shadow falls one point below (a y-up offset of −1).
    const ZWDrawingShadow shadow{ZWGreyColor(0, shadowAlpha), QPointF(0, 1), 2};
    const QColor color = ZWQColorFromColor(stroke);
    ZWDrawWithShadow(painter, shadow, bounds, [&](QPainter& p) {
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(outline);
    });
    return image;
}

// Copies so the record keeps the old state even though setFollowsFlowAction changes a live
// override in place; a null object becomes an invalid QVariant, which reads back as a null
// override on undo.
QVariant copyVariant(const std::shared_ptr<ZWObject>& object)
{
    return object ? ZWVariant(object->copyObject()) : QVariant();
}

} // namespace

ZWColor QBTClipLayoutFlowInspector::selectionColorForClipInLayoutFlow()
{
    // Stroke colour of the picture shown while the clip follows the flow.
    return ZWColor::colorWithRGBA(0.02, 0.58, 1, 0.97);
}

ZWColor QBTClipLayoutFlowInspector::selectionColorForClipOutsideLayoutFlow()
{
    return ZWColor::colorWithRGBA_sRGB(1, 0.5, 0.52, 0.97);
}

QImage QBTClipLayoutFlowInspector::_helperImageForClipInLayout(double scale)
{
    // The in-flow picture uses a stronger shadow (alpha 0.5) than the fixed one (0.33).
    return flowImage(selectionColorForClipInLayoutFlow(), 0.5, scale);
}

QImage QBTClipLayoutFlowInspector::_helperImageForClipOutsideLayout(double scale)
{
    return flowImage(selectionColorForClipOutsideLayoutFlow(), 0.33, scale);
}

QWidget* QBTClipLayoutFlowInspector::loadView()
{
    // Registration must come before the load, since the load finds the builder by name.
    registerInterfaceFile();
    return QBTInterfaceFile::load(kInterfaceFileName);
}

// The view is built before the base constructor runs; awakeFromNib then fills the outlets from it.
QBTClipLayoutFlowInspector::QBTClipLayoutFlowInspector() : QBTClipInspectorBase(loadView())
{
    awakeFromNib();
}

QBTClipLayoutFlowInspector::~QBTClipLayoutFlowInspector() = default;

ZWSegmentedControl* QBTClipLayoutFlowInspector::followsOverrideButton() const
{
    // Found by tag inside the view; null when no view there carries the tag, and every caller
    // checks for that.
    return qobject_cast<ZWSegmentedControl*>(ZWViewWithTag(view(), kFollowsLayoutFlowOverrideTag));
}

ZWSegmentedControl* QBTClipLayoutFlowInspector::contributesOverrideButton() const
{
    return qobject_cast<ZWSegmentedControl*>(ZWViewWithTag(view(), kContributesToLayoutFlowOverrideTag));
}

void QBTClipLayoutFlowInspector::awakeFromNib()
{
    QWidget* root = view();
    m_followsFlowCheckbox = outlet<QCheckBox>(root, "followsFlowCheckbox");
    m_contributesToLayoutCheckbox = outlet<QCheckBox>(root, "contributesToLayoutCheckbox");
    m_layoutInfoText = outlet<QLabel>(root, "layoutInfoText");
    m_layoutInfoImage = outlet<QLabel>(root, "layoutInfoImage");
    // The override button made here carries the tag that contributesOverrideButton and
    // showOverrideMenuAction later look for.
    createOverrideButtonNextToView(m_contributesToLayoutCheckbox, kContributesToLayoutFlowOverrideTag);
    if (m_followsFlowCheckbox)
        connect(m_followsFlowCheckbox, &QCheckBox::clicked, this, [this] { setFollowsFlowAction(m_followsFlowCheckbox); });
    if (m_contributesToLayoutCheckbox)
        connect(m_contributesToLayoutCheckbox, &QCheckBox::clicked, this,
                [this] { setContributesToLayoutAction(m_contributesToLayoutCheckbox); });
    // The token is kept in a member, so the observation lasts as long as that member does.
    m_patchToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {},
        [this](const ZWNotification& notification) { patchWasModified(notification); });
}

QBTClipBaseElement* QBTClipLayoutFlowInspector::inspectedElement() const
{
    return dynamic_cast<QBTClipBaseElement*>(inspectedObject());
}

QBTMobileScreenFormat QBTClipLayoutFlowInspector::formatInEditing()
{
    // Returns 0 without a document or a fragment in editing; a format of 0 turns off every
    // override lookup in updateDisplay and in the actions.
    QBTDocument* doc = document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    return screen ? screen->screenFormatInEditing() : 0;
}

void QBTClipLayoutFlowInspector::patchWasModified(const ZWNotification& notification)
{
    QBTDocument* doc = document();
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    QBTClipBaseElement* element = inspectedElement();
    // Only notifications for the tiled patch of the screen in editing count.
    if (!screen || !element || notification.object() != ZWObjectRef(screen->tiledPatch()))
        return;
    const QVariantMap& info = notification.userInfo();
    // This inspector's own edits are skipped, since the actions call updateDisplay themselves
    // where needed.
    if (info.value(QStringLiteral("sender")).value<ZWObjectRef>() == ZWObjectRef(this))
        return;
    // Refreshes only when the list of clips whose layout changed holds the inspected element.
    for (const QVariant& named : info.value(QStringLiteral("layoutModifiedForClips")).toList()) {
        if (ZWObjectFromVariant(named).get() == element) {
            updateDisplay();
            return;
        }
    }
}

void QBTClipLayoutFlowInspector::updateDisplay()
{
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    const QBTMobileScreenFormat format = formatInEditing();
    bool follows = element->followsLayoutFlow();
    const QBTScreenFormatPropertyOverridePtr followsOverride = element->followsLayoutFlowOverride();
    // getBool overwrites follows only when the override has a value for the format, e.g. base true
    // with an override of false → checkbox unchecked and override button selected.
    const bool followsOverridden = format && followsOverride && followsOverride->getBool(&follows, format);
    if (ZWSegmentedControl* button = followsOverrideButton())
        button->setSelected(followsOverridden, 0);
    if (m_followsFlowCheckbox)
        m_followsFlowCheckbox->setChecked(follows);
    if (m_layoutInfoText)
        m_layoutInfoText->setText(follows ? kInFlowText : kFixedText);
    if (m_layoutInfoImage) {
        const double scale = m_layoutInfoImage->devicePixelRatioF();
        m_layoutInfoImage->setPixmap(QPixmap::fromImage(follows ? _helperImageForClipInLayout(scale)
                                                                : _helperImageForClipOutsideLayout(scale)));
    }

    bool contributes = element->contributesToLayoutFlow();
    const QBTScreenFormatPropertyOverridePtr contributesOverride = element->contributesToLayoutFlowOverride();
    const bool contributesOverridden =
        format && contributesOverride && contributesOverride->getBool(&contributes, format);
    if (ZWSegmentedControl* button = contributesOverrideButton()) {
        // While the clip does not follow the flow, "contributes" is shown unchecked and disabled,
        // whatever its stored value.
        button->setSelected(contributesOverridden && follows, 0);
        button->setEnabled(follows);
    }
    if (m_contributesToLayoutCheckbox) {
        m_contributesToLayoutCheckbox->setChecked(contributes && follows);
        m_contributesToLayoutCheckbox->setEnabled(follows);
    }
}

void QBTClipLayoutFlowInspector::registerStep(const QVariantMap& record, const QString& actionName)
{
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        // The record goes straight to _setLayoutPropertyFromUndo, which restores it and registers
        // the reverse map.
        undo->registerUndo(this, &QBTClipLayoutFlowInspector::_setLayoutPropertyFromUndo, record);
        undo->setActionName(actionName);
    }
}

void QBTClipLayoutFlowInspector::setFollowsFlowAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!element || !box)
        return;
    const bool on = box->isChecked();
    const QBTMobileScreenFormat format = formatInEditing();
    // The prior values are captured before any change below, so undo can restore them.
    QVariantMap record{{kTargetKey, QVariant::fromValue(ZWObjectRef(element))},
                       {kFollowsKey, element->followsLayoutFlow()},
                       {kFollowsOverrideKey, copyVariant(element->followsLayoutFlowOverride())}};
    const QBTScreenFormatPropertyOverridePtr override = element->followsLayoutFlowOverride();
    // getBool with a null out-pointer only tests whether the format has a value; the override is
    // changed in place, so layout is requested explicitly, unlike the base setter path.
    if (format && override && override->getBool(nullptr, format)) {
        override->setBool(on, format);
        element->setNeedsLayout(true);
    } else {
        element->setFollowsLayoutFlow(on);
    }

    QBTDocument* doc = document();
    const QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    // The leading edge is left for horizontal layouts and top otherwise, and the rule is saved
    // under the matching record key.
    const bool horizontal = screen && screen->layoutIsHorizontal();
    if (const QBTLayoutRulePtr leading = element->priorityRuleForEdge(horizontal ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop)) {
        record.insert(horizontal ? kLeftRuleKey : kTopRuleKey, copyVariant(leading));
        // Only a rule constrained to the old side is moved. For example, turning the flag on with
        // a top rule constrained to the screen at offset 40 makes it constrained to the flow at
        // offset 0; rules already on the new side keep their offsets.
        const quint64 from = on ? QBTLayoutConstrainerScreen : QBTLayoutConstrainerLayoutFlow;
        if (leading->constrainer() == from) {
            leading->setConstrainer(on ? QBTLayoutConstrainerLayoutFlow : QBTLayoutConstrainerScreen);
            leading->setPointOffsetFromConstrainer(0);
            leading->setScreenProportionalOffsetFromConstrainer(0);
            leading->setGridProportionalOffsetFromConstrainer(0);
        }
    }
    registerStep(record, kSetLayoutFlowActionName);
    // The user info marks the layout as a flow change for observers; the display is refreshed
    // afterwards, because this inspector skips its own notifications.
    performClipLayoutAndNotifyWithAdditionalUserInfo({{kDidChangeLayoutFlowPropertiesKey, true}});
    updateDisplay();
}

void QBTClipLayoutFlowInspector::setContributesToLayoutAction(QObject* sender)
{
    QBTClipBaseElement* element = inspectedElement();
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!element || !box)
        return;
    const bool on = box->isChecked();
    const QBTMobileScreenFormat format = formatInEditing();
    const QVariantMap record{{kTargetKey, QVariant::fromValue(ZWObjectRef(element))},
                             {kContributesKey, element->contributesToLayoutFlow()},
                             {kContributesOverrideKey, copyVariant(element->contributesToLayoutFlowOverride())}};
    const QBTScreenFormatPropertyOverridePtr override = element->contributesToLayoutFlowOverride();
    if (format && override && override->getBool(nullptr, format)) {
        override->setBool(on, format);
        element->setNeedsLayout(true);
    } else {
        element->setContributesToLayoutFlow(on);
    }
    // Unlike the follows edit, this edit does not touch any layout rule.
    registerStep(record, kSetContributesActionName);
    performClipLayoutAndNotifyWithAdditionalUserInfo({{kDidChangeLayoutFlowPropertiesKey, true}});
}

void QBTClipLayoutFlowInspector::_setLayoutPropertyFromUndo(const QVariantMap& record)
{
    // An element already gone leaves the step unregistered, so it drops out of the undo chain.
    auto* element = record.value(kTargetKey).value<ZWObjectRef>().as<QBTClipBaseElement>();
    if (!element)
        return;
    // The reverse map starts with the same target and collects the current state before each part
    // is restored.
    QVariantMap reverse{{kTargetKey, record.value(kTargetKey)}};
    bool flowChanged = false;
    if (record.contains(kFollowsKey)) {
        reverse.insert(kFollowsKey, element->followsLayoutFlow());
        reverse.insert(kFollowsOverrideKey, copyVariant(element->followsLayoutFlowOverride()));
        element->setFollowsLayoutFlow(record.value(kFollowsKey).toBool());
        element->setFollowsLayoutFlowOverride(
            ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(record.value(kFollowsOverrideKey)));
        flowChanged = true;
    }
    if (record.contains(kContributesKey)) {
        reverse.insert(kContributesKey, element->contributesToLayoutFlow());
        reverse.insert(kContributesOverrideKey, copyVariant(element->contributesToLayoutFlowOverride()));
        element->setContributesToLayoutFlow(record.value(kContributesKey).toBool());
        element->setContributesToLayoutFlowOverride(
            ZWObjectFromVariant<QBTScreenFormatPropertyOverride>(record.value(kContributesOverrideKey)));
        flowChanged = true;
    }
    // A stored rule replaces the element's current priority rule for that edge. The removed rule
    // goes into the reverse map as it is, with no copy, because it leaves the element.
    for (const auto& [key, edge] : {std::pair{kTopRuleKey, QBTLayoutEdgeTop}, std::pair{kLeftRuleKey, QBTLayoutEdgeLeft}}) {
        if (!record.contains(key))
            continue;
        if (const QBTLayoutRulePtr current = element->priorityRuleForEdge(edge)) {
            reverse.insert(key, ZWVariant(current));
            element->removeLayoutRule(current);
        }
        element->addLayoutRule(ZWObjectFromVariant<QBTLayoutRule>(record.value(key)));
    }
    element->setNeedsLayout(true);
    // The flow key is sent only when a flow flag was restored, not when the step held only a rule.
    _performClipLayoutAndNotify({element}, flowChanged ? QVariantMap{{kDidChangeLayoutFlowPropertiesKey, true}} : QVariantMap());
    // The display is refreshed only if the restored element is still the one inspected.
    if (element == inspectedObject())
        updateDisplay();
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &QBTClipLayoutFlowInspector::_setLayoutPropertyFromUndo, reverse);
}

void QBTClipLayoutFlowInspector::showOverrideMenuAction(QObject* sender)
{
    auto* pressed = qobject_cast<QWidget*>(sender);
    QBTClipBaseElement* element = inspectedElement();
    if (!element)
        return;
    QBTScreenFormatPropertyOverridePtr override;
    // The override is chosen by the button's tag; any other tag passes a null override to the
    // menu.
    if (ZWViewTag(pressed) == kFollowsLayoutFlowOverrideTag)
        override = element->followsLayoutFlowOverride();
    else if (ZWViewTag(pressed) == kContributesToLayoutFlowOverrideTag)
        override = element->contributesToLayoutFlowOverride();
    showPopupMenuForOverride(override, element, pressed);
}
