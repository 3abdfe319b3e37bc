// The canvas's view, snap and animation settings: what it draws, what drags snap to, automatic
// keyframing and posing, the onion skin and the drawing colours. Preferences and view state: none of
// them registers an undo step.

#include "QBTCanvasViewController.h"

#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuColorPicker.h"
#include "VivuDocumentServices.h"
#include "VivuLayer.h"
#include "VivuLayerUIController_Shapes.h"
#include "VivuTiledPatch.h"
#include "ZWColor.h"
#include "ZWColorHelpers.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWMainQueue.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpButton.h"
#include "ZWUserDefaults.h"
#include "ZWWidgetDrawing.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

const QString kQBTCanvasViewFlagsDefaultsKey = QStringLiteral("QBTCanvasViewFlags");
const QString kQBTCanvasSnapFlagsDefaultsKey = QStringLiteral("QBTCanvasSnapFlags");

namespace {

// The inner keys of both dictionaries. kGridKey and kScreenGuidesKey name a display flag in the
// view dictionary and a snap flag in the snap dictionary; kTriggeredElementsKey is used only in
// the view dictionary.
const QString kGridKey = QStringLiteral("grid");
const QString kScreenGuidesKey = QStringLiteral("screenGuides");
const QString kTriggeredElementsKey = QStringLiteral("triggeredElements");
// The colours are kept under these keys as HTML-formatted sRGB strings.
// _saveColorPickerUserDefaults writes them and readColorPickerDefaults parses them back.
const QString kPrimaryColorKey = QStringLiteral("CanvasColorPickerPrimaryColor");
const QString kSecondaryColorKey = QStringLiteral("CanvasColorPickerSecondaryColor");

// The menu items' tags of the display and snap flags.
constexpr int kGridTag = 401;
constexpr int kGuidesTag = 402;
constexpr int kTriggeredTag = 403;
constexpr int kSnapGridTag = 411;
constexpr int kSnapGuidesTag = 412;

// Reads the sender's "tag" property. A null sender gives 0, and so does a sender without the
// property, since an invalid QVariant converts to 0. No flag tag is 0, so such a sender can only
// select a flag by matching one of the buttons' pointers.
int tagOf(const QObject* sender)
{
    return sender ? sender->property("tag").toInt() : 0;
}

// A menu item shows the flag as it is, so it asks for the opposite; a button has switched already.
bool toggledValue(const QObject* sender)
{
    // A checked item means the flag is on, so this returns false and the flag is turned off.
    if (auto* item = qobject_cast<const QAction*>(sender))
        return !item->isChecked();
    if (auto* button = qobject_cast<const QAbstractButton*>(sender))
        return button->isChecked();
    // Any other sender, null included, gives false, so whichever flag it selects is switched off.
    return false;
}

} // namespace

void QBTCanvasViewController::readViewAndSnapFlags()
{
    // Both dictionaries are read before anything is saved, so that a first start keeps its snap defaults.
    ZWUserDefaults& defaults = *ZWUserDefaults::standardUserDefaults();
    // An empty optional means nothing usable is stored under the key. It then selects the
    // first-start defaults below for that dictionary only.
    const std::optional<QVariantMap> view = defaults.dictionaryForKey(kQBTCanvasViewFlagsDefaultsKey);
    const std::optional<QVariantMap> snap = defaults.dictionaryForKey(kQBTCanvasSnapFlagsDefaultsKey);
    if (view) {
        // A stored dictionary that lacks one of the keys gives an invalid QVariant, and toBool
        // turns that into false. A missing entry therefore switches its flag off rather than
        // restoring its default.
        m_showGrid = view->value(kGridKey).toBool();
        m_showGuides = view->value(kScreenGuidesKey).toBool();
        m_showTriggeredClips = view->value(kTriggeredElementsKey).toBool();
    } else {
        // First-start display defaults: the grid is hidden, and guides and triggered clips are
        // shown.
        m_showGrid = false;
        m_showGuides = true;
        m_showTriggeredClips = true;
    }
    if (snap) {
        m_snapToGrid = snap->value(kGridKey).toBool();
        m_snapToGuides = snap->value(kScreenGuidesKey).toBool();
    } else {
        // First-start snap defaults: snapping to both the grid and the guides is on.
        m_snapToGrid = true;
        m_snapToGuides = true;
    }
    // If either dictionary was missing, both are written. The defaults chosen above then become
    // stored values, and later starts take the stored branches.
    if (!view || !snap)
        _saveViewAndSnapFlags();
    applyFlagsToButtons();
}

// Copies the five flag fields into their checkable buttons. The fields hold the state; every
// toggle path changes a field first and then calls this.
void QBTCanvasViewController::applyFlagsToButtons()
{
    m_showGridButton->setChecked(m_showGrid);
    m_showGuidesButton->setChecked(m_showGuides);
    m_showTriggeredClipsButton->setChecked(m_showTriggeredClips);
    m_snapToGridButton->setChecked(m_snapToGrid);
    m_snapToGuidesButton->setChecked(m_snapToGuides);
}

// Rewrites both dictionaries in full each time, so changing a single flag stores all five values
// again.
void QBTCanvasViewController::_saveViewAndSnapFlags()
{
    ZWUserDefaults& defaults = *ZWUserDefaults::standardUserDefaults();
    defaults.setObject(QVariantMap{{kGridKey, m_showGrid},
                                   {kScreenGuidesKey, m_showGuides},
                                   {kTriggeredElementsKey, m_showTriggeredClips}},
                       kQBTCanvasViewFlagsDefaultsKey);
    defaults.setObject(QVariantMap{{kGridKey, m_snapToGrid}, {kScreenGuidesKey, m_snapToGuides}},
                       kQBTCanvasSnapFlagsDefaultsKey);
}

// The one handler for all three display flags. Menu items are matched by their tag and buttons by
// their pointer, and toggledValue supplies the new value for either kind of sender.
void QBTCanvasViewController::toggleVisibleElementsAction(QObject* sender)
{
    const bool value = toggledValue(sender);
    const int tag = tagOf(sender);
    // A sender that matches no branch changes no field, but the buttons, the saved defaults and
    // the render below still go ahead.
    if (sender == m_showGridButton || tag == kGridTag) {
        m_showGrid = value;
    } else if (sender == m_showGuidesButton || tag == kGuidesTag) {
        m_showGuides = value;
    } else if (sender == m_showTriggeredClipsButton || tag == kTriggeredTag) {
        m_showTriggeredClips = value;
        // Turning triggered clips on or off clears the tiled patch's caches so they are rebuilt.
        // Without a fragment, or without a patch, nothing is cleared.
        if (const std::shared_ptr<VivuTiledPatch> patch = m_fragment ? m_fragment->tiledPatch() : nullptr)
            patch->invalidateCaches();
    }
    // The buttons follow a change made from the menu.
    applyFlagsToButtons();
    _saveViewAndSnapFlags();
    enqueueRender();
}

// Sets guide visibility from a plain bool rather than a sender. Unlike
// toggleVisibleElementsAction, it only updates the guides button and then asks the view to
// redisplay instead of enqueueing a render.
void QBTCanvasViewController::setScreenGuidesVisible(bool visible)
{
    m_showGuides = visible;
    m_showGuidesButton->setChecked(visible);
    _saveViewAndSnapFlags();
    m_vendrilView->setNeedsDisplay(true);
}

// Works like toggleVisibleElementsAction, but for the two snap flags. An unmatched sender changes
// neither flag, yet still saves and renders.
void QBTCanvasViewController::toggleSnapAction(QObject* sender)
{
    const bool value = toggledValue(sender);
    const int tag = tagOf(sender);
    if (sender == m_snapToGridButton || tag == kSnapGridTag)
        m_snapToGrid = value;
    else if (sender == m_snapToGuidesButton || tag == kSnapGuidesTag)
        m_snapToGuides = value;
    applyFlagsToButtons();
    _saveViewAndSnapFlags();
    enqueueRender();
}

void QBTCanvasViewController::toggleAutocreateDeviceOverrideAction(QObject* sender)
{
    // The box switches the flag it shows; each screen load turns it on again.
    if (auto* box = qobject_cast<QAbstractButton*>(sender))
        m_autocreateDeviceOverrides = box->isChecked();
}

// Follows the checkbox's checked state. Only a QAbstractButton sender has any effect, and the flag
// is not written to user defaults.
void QBTCanvasViewController::toggleAutoselectLayersAction(QObject* sender)
{
    if (auto* box = qobject_cast<QAbstractButton*>(sender))
        m_autoselectLayers = box->isChecked();
}

// When the sender is the autokeyframe button, autokeyframing is flipped; when it is the shape
// tools controller, autoposing is flipped. Either new value is stored in user defaults. Any other
// sender changes nothing, but the notification and UI refresh below still run.
void QBTCanvasViewController::toggleAutokeyframeAction(QObject* sender)
{
    ZWUserDefaults& defaults = *ZWUserDefaults::standardUserDefaults();
    if (sender == m_autokeyframeButton) {
        if (m_patch) {
            // The new state is the opposite of the patch's current state, whatever the sender
            // shows. The value read back after setting is the one stored.
            m_patch->setAutokeyframingEnabled(!m_patch->isAutokeyframingEnabled());
            defaults.setBool(m_patch->isAutokeyframingEnabled(), kVivuUserDefaultsKey_Autokeyframe);
        }
    } else if (sender && sender == m_shapeToolsCtrl) {
        if (m_patch) {
            m_patch->setAutoposingEnabled(!m_patch->isAutoposingEnabled());
            defaults.setBool(m_patch->isAutoposingEnabled(), kVivuUserDefaultsKey_Autopose);
        }
    }
    // Posted whenever there is a patch, even if nothing changed. The notification names this
    // controller as the sender and flags the change as one to animation properties.
    if (m_patch)
        ZWNotificationCenter::defaultCenter().post(ZWNotification(
            kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_patch.get()),
            QVariantMap{{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                        {QStringLiteral("animationPropertiesWereModified"), true}}));
    // Refreshes the document-driven controls, which runs even when there is no patch.
    _applyDocPropertiesToUI();
}

void QBTCanvasViewController::toggleAutokeyframeAction(VivuCanvasShapeToolsController* bar)
{
    // Hands the bar on as a QObject. If bar is m_shapeToolsCtrl, the pointer comparison in the
    // other overload chooses the autoposing branch.
    toggleAutokeyframeAction(static_cast<QObject*>(bar));
}

void QBTCanvasViewController::selectAutokeyframePropertyMaskAction(QObject* sender)
{
    auto* popUp = qobject_cast<ZWPopUpButton*>(sender);
    if (!popUp || !m_patch)
        return;
    // Item 0 gives mask 0 and any other item gives mask 1; for example, item 2 also gives 1.
    m_patch->setAutokeyframingPropertyMask(popUp->currentIndex() == 0 ? 0 : 1);
    ZWNotificationCenter::defaultCenter().post(ZWNotification(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_patch.get()),
        QVariantMap{{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                    {QStringLiteral("animationPropertiesWereModified"), true}}));
}

void QBTCanvasViewController::finishShapeAction(QObject*)
{
    // An empty tool name counts as a change away from drawShape, so a shape still being drawn is
    // finished. The settings strip is then rebuilt for the tool that is still selected.
    _finishShapeIfDrawingToolIsActiveWithNewTool(QString());
    _updateToolViewForSelectedTool(m_toolbarController->identifierOfSelectedItem());
}

// Copies the shape tools bar's onion skin settings into every active selected layer whose control
// is an onion skin. Null layers, inactive layers and other kinds of control keep their own
// settings.
void QBTCanvasViewController::_updateOnionSkinForSelection()
{
    if (!m_shapeToolsCtrl)
        return;
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(m_selectedLayers)) {
        if (!layer || !_layerIsActive(layer.get()))
            continue;
        auto control = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(layer->layerUIController());
        if (auto* onionSkin = dynamic_cast<VivuOSCOnionSkin*>(control.get())) {
            onionSkin->setOnionSkinEnabled(m_shapeToolsCtrl->onionSkinEnabled());
            // Both counts are passed in one call, backward first and forward second, each
            // converted to int.
            onionSkin->setOnionSkinFramesBackward(int(m_shapeToolsCtrl->onionSkinFramesBackward()),
                                                  int(m_shapeToolsCtrl->onionSkinFramesForward()));
        }
    }
}

void QBTCanvasViewController::toggleOnionSkinAction(VivuCanvasShapeToolsController*)
{
    // Whatever changed on the bar, the full set of onion skin settings is applied to the selection
    // again before the redisplay.
    _updateOnionSkinForSelection();
    m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::selectOnionSkinTypeAction(VivuCanvasShapeToolsController*)
{
    _updateOnionSkinForSelection();
    m_vendrilView->setNeedsDisplay(true);
}

QImage QBTCanvasViewController::_makeRoundSwatchForColor(const QColor& color, double pixelRatio)
{
    // The swatch is 24 points on a side. For example, ratio 2 gives a 48 × 48 image and ratio 1.5
    // gives lround(36) = 36. Setting the device pixel ratio lets the painter keep working in
    // 24-point coordinates.
    const int side = int(std::lround(24 * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc at (1.5, 1.5, 21, 21) y-up, its shadow 1 point below it.
    const QRectF disc = ZWRectFromYUp(QRectF(1.5, 1.5, 21, 21), 24);
    ZWDrawingShadow shadow;
    shadow.color = ZWGreyColor(0.0, 0.4);
    shadow.blurRadius = 3.0;
    shadow.offset = QPointF(0, 1);
    // The shadow is drawn within the whole 24 × 24 area, so its blur has room around the 21-point
    // disc.
    ZWDrawWithShadow(painter, shadow, QRectF(0, 0, 24, 24), [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(disc);
    });
    return image;
}

void QBTCanvasViewController::updateShapeDrawColorSwatches()
{
    // Falls back to ratio 1 when there is no container.
    const double ratio = m_container ? m_container->devicePixelRatioF() : 1.0;
    // The fill swatch shows the picker's foreground colour and the stroke swatch shows its
    // background colour.
    m_shapeFillImageView->setPixmap(QPixmap::fromImage(_makeRoundSwatchForColor(m_colorPicker->foregroundColor(), ratio)));
    m_shapeStrokeImageView->setPixmap(QPixmap::fromImage(_makeRoundSwatchForColor(m_colorPicker->backgroundColor(), ratio)));
}

void QBTCanvasViewController::colorsDidChangeInPicker(VivuColorPicker*)
{
    // The swatches are redrawn only while the shape creation box is shown.
    // _updateToolViewForSelectedTool also redraws them when it shows that box.
    if (!m_shapeCreationToolsBox->isHidden())
        updateShapeDrawColorSwatches();
    // Saving is deferred through the main queue, with this object as the context, instead of
    // writing the defaults inside the picker's callback.
    ZWMainQueue::after(0.001, this, [this] { _saveColorPickerUserDefaults(); });
}

void QBTCanvasViewController::_saveColorPickerUserDefaults()
{
    ZWUserDefaults& defaults = *ZWUserDefaults::standardUserDefaults();
    // Both colours are converted to ZWColor and stored as HTML sRGB strings.
    // readColorPickerDefaults parses that same form.
    defaults.setString(ZWColorFromQColor(m_colorPicker->foregroundColor()).htmlFormattedSRGBString(), kPrimaryColorKey);
    defaults.setString(ZWColorFromQColor(m_colorPicker->backgroundColor()).htmlFormattedSRGBString(), kSecondaryColorKey);
}

void QBTCanvasViewController::readColorPickerDefaults()
{
    // A string that is no colour leaves the picker's colour.
    ZWUserDefaults& defaults = *ZWUserDefaults::standardUserDefaults();
    const ZWColor primary = ZWColor::colorWithHTMLFormattedSRGBString(defaults.stringForKey(kPrimaryColorKey));
    // Each colour is checked on its own, so a valid primary colour is applied even when the
    // secondary one is not.
    if (primary.isValid())
        m_colorPicker->setForegroundColor(ZWQColorFromColor(primary));
    const ZWColor secondary = ZWColor::colorWithHTMLFormattedSRGBString(defaults.stringForKey(kSecondaryColorKey));
    if (secondary.isValid())
        m_colorPicker->setBackgroundColor(ZWQColorFromColor(secondary));
}

bool QBTCanvasViewController::handleAction(const QString& selector, QObject* sender, QWidget* window)
{
    // Selectors are compared as whole strings, including the trailing colon.
    if (selector == QLatin1String("toggleVisibleElementsAction:"))
        toggleVisibleElementsAction(sender);
    else if (selector == QLatin1String("toggleSnapAction:"))
        toggleSnapAction(sender);
    else if (selector == QLatin1String("setZoomFactorAction:"))
        setZoomFactorAction(sender);
    else if (selector == QLatin1String("centerCanvasAction:"))
        centerCanvasAction(sender);
    else if (selector == QLatin1String("duplicateSelected:") || selector == QLatin1String("delete:"))
        return _handleEditCommand(selector, sender, window);
    else if (selector == QLatin1String("newKeylineFromQuickTools:"))
        newKeylineFromQuickTools(sender);
    else if (selector == QLatin1String("alignFromQuickTools:"))
        alignFromQuickTools(sender);
    else if (selector == QLatin1String("makeNestedBlockFromSelected:"))
        makeNestedBlockFromSelected(sender);
    else if (selector == QLatin1String("makeRepeatingListFromSelected:"))
        makeRepeatingListFromSelected(sender);
    else if (selector == QLatin1String("makeExpandingBoxFromSelected:"))
        makeExpandingBoxFromSelected(sender);
    else if (selector == QLatin1String("goBackInNestedStack:"))
        goBackInNestedStack(sender);
    else if (selector == QLatin1String("toggle3DBlowOutAction:"))
        toggle3DBlowOutAction(sender);
    else
        return false;
    // Every other matched selector counts as handled; an unmatched one returns false from the else
    // branch above.
    return true;
}
