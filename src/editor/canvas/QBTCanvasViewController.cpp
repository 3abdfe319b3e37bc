/*
 * Drives the canvas pane. It binds to a document, follows that document's notifications about
 * selection, focus, time, screen format and graph changes, and turns them into coalesced render
 * requests. renderNow runs one render through the callbacks of a render request: it plans under
 * the screen lock, chooses backgrounds, culls and annotates tiles, and captures each output tile
 * into a tile cache per node. Zoom is kept as an increment in powers of √2 and pan as an
 * image-space origin. The latest render's transforms convert between view and image points.
 * _loadFragmentFromDoc is where the edited screen, the focused element, the patch and their
 * observations are swapped together.
 */
#include "QBTCanvasViewController.h"

#include "QBTCanvas3DBlowOutWindowController.h"
#include "QBTCanvasQuickToolsWindowController.h"

#include "JXTTileCache.h"
#include "KMDrawing.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "KMTransform3D.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasResizerWindowController.h"
#include "QBTCanvasHelpPopupWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTDocumentWindowController.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTFragmentNeighbours.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTInlineTextEditorWindow.h"
#include "QBTInlineTextEditorWindowController.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTPendingPreviewElement.h"
#include "QBTProjectNotifications.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTWebStatusLink.h"
#include "QBTWidgetFragment.h"
#include "TBNOutput.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuDocumentServices.h"
#include "VivuElement.h"
#include "VivuNode.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "VivuPlayer.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuSubpatchOwner.h"
#include "VivuTiledPatch.h"
#include "VivuTileMemo.h"
#include "VivuTileRecords.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationQueue.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWXSurfacePool.h"

#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <typeinfo>

// Posted with the controller as sender by _enqueueRenderWithInfo and renderNow, and observed in
// the constructor, so renders are started from the notification queue.
const QString kVivuCanvasNeedsRenderNotification = QStringLiteral("VivuCanvasNeedsRenderNotification");
const QString kQBTCanvasTrackingAreasNeedUpdateNotification =
    QStringLiteral("QBTCanvasTrackingAreasNeedUpdateNotification");

namespace {

// A 4 × 4 field or a checkerboard from the rendering framework, wrapped; none when it cannot be made.
std::shared_ptr<ZWKMPixelBuffer> checkerboard(uint32_t squareSize, KMSize size, KMRGBA first, KMRGBA second)
{
    KMPixelBufferRef buffer = KMPatternCreateCheckerboardWithTileSizeAndColors(squareSize, size, first, second);
    return buffer ? ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false) : nullptr;
}

KMRGBA rgbaOf(const ZWColor& color)
{
    const std::array<double, 4> c = color.rgba_sRGB();
    return KMRGBAMake(c[0], c[1], c[2], c[3]);
}

QString exceptionName(const std::exception& failure)
{
    int status = 0;
    // Demangling gives a readable type name for the log. When it fails (status not 0), the raw
    // typeid name is used. Freeing a null pointer does nothing.
    char* demangled = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : typeid(failure).name());
    std::free(demangled);
    return name;
}

// The message of an exception raised by a tile's evaluation.
void logEvaluationException(const QString& method, const std::exception& failure)
{
    ZWLog(QStringLiteral("** %s: exception during eval: %@"), method,
          ZWFormat(QStringLiteral("%@: %@"), exceptionName(failure), QString::fromUtf8(failure.what())));
}

// The message of a rendered tile that could not be captured.
void logUncapturedTile(const QVariant& tile, const TBNNode* node, const QStringList& cachedRegions, const QRectF& region)
{
    // The node is logged only by its address.
    ZWLog(QStringLiteral("** can't capture render result: %@ (node: %@, tilecache contents: %@, region was %@)"), tile,
          node ? ZWFormat(QStringLiteral("%p"), static_cast<const void*>(node)) : QString(),
          cachedRegions.join(QStringLiteral(", ")), ZWStringFromRect(region));
}

// The zoom increment's bounds: 1/64 to 64 times.

// Set before the first report is built: one report per process.
bool s_didSendEvalCrashReport = false;

} // namespace

// What one render keeps between the steps the render request calls back.
struct QBTCanvasViewController::RenderRun {
    // The output nodes in plan order; a tile's output index points into this list and into
    // results.
    QList<TBNNode*> nodes;
    // For each node, the tile cache this render fills, taken over from the previous render when
    // the node and tile size match.
    QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>> results;
    // Per node, the captured regions this render has not brought up to date yet.
    QList<QSet<QString>> regionsLeft;
    QSizeF layoutSize;
    QSizeF tileSize;
    // Owned by the run until makeBackgroundImage hands them to the controller; a render stopped
    // before that step releases them in the destructor.
    KMTransform3DRef imageToView = nullptr;
    KMTransform3DRef viewToImage = nullptr;
    QRectF visible;
    QVariant background;
    QVariant overflow;
    bool vertical = true;
    bool tileIsDeviceScreen = false;
    bool cull = true;
    bool widgetPreview = false;
    // One record per tile of output 0, in the order the tiles were prepared; the list becomes
    // m_latestRenderTiles.
    QList<QBTCanvasRenderTile> tiles;
    // The surface lent from the patch's pool for the background of a nested screen; it goes back once
    // the render is over.
    KMSurfaceRef lentBackground = nullptr;
    // Kept with the lent surface so the destructor knows which pool to return it to.
    std::shared_ptr<ZWXSurfacePool> backgroundPool;

    ~RenderRun()
    {
        KMTransform3DRelease(imageToView);
        KMTransform3DRelease(viewToImage);
        if (lentBackground && backgroundPool)
            backgroundPool->returnSurfaceToPool(lentBackground);
    }
};

QBTCanvasViewController::QBTCanvasViewController()
{
    loadView();

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // Both observations are held for the controller's lifetime and are cleared in the destructor
    // before the render results are released.
    m_ownObservations.push_back(center.observe(kVivuCanvasNeedsRenderNotification, this,
                                            [this](const ZWNotification& n) { canvasNeedsRenderNotification(n); }));
    m_ownObservations.push_back(center.observe(kQBTCanvasTrackingAreasNeedUpdateNotification, this,
                                            [this](const ZWNotification& n) {
                                                canvasTrackingAreasNeedUpdateNotification(n);
                                            }));
}

QBTCanvasViewController::~QBTCanvasViewController()
{
    // An editor open for this canvas closes without writing: the canvas is going.
    if (QBTInlineTextEditorWindowController* editor = QBTInlineTextEditorWindowController::existingController();
        editor && editor->editDelegate() == this) {
        editor->setEditDelegate(nullptr);
        editor->window()->hidePopUp();
    }
    // Detaches from the player and drops the document observations before the view and the
    // captured tiles are torn down.
    setDocument(nullptr);
    m_ownObservations.clear();
    if (view()) {
        _hideQuickTools();
        m_vendrilView->setDelegate(nullptr);
    }
    _releaseCapturedRenderResults();
    {
        // All the surface releases happen inside one access scope of the rendering framework.
        KMSurfaceAccessScope access;
        KMSurfaceRelease(m_latestRenderedTileCaptureSurf);
        m_latestRenderedTileCaptureSurf = nullptr;
        releaseNestedBlockEntries(m_nestedBlockBackStack);
        releaseNestedBlockEntries(m_nestedBlockEntriesToRelease);
    }
    replaceTabBar(nullptr);
    releaseTransforms();
    // The strip belongs to the settings panel once there is one.
    if (m_toolSettingsSeparateView && !m_toolSettingsSeparateView->parent())
        delete m_toolSettingsSeparateView;
}

// --- document binding

void QBTCanvasViewController::setDelegate(QBTDocumentWindowController* delegate)
{
    // A delegate of another class is stored as null; renderNow then renders without asking anyone.
    m_delegate = dynamic_cast<QBTCanvasViewControllerDelegate*>(delegate);
}

void QBTCanvasViewController::setDocument(QBTDocument* document)
{
    // Setting the same document again changes nothing, and in particular does not reload the
    // fragment.
    if (document == m_doc)
        return;
    _endTemporaryClipFocus(false);
    if (m_doc) {
        if (VivuPlayer* player = m_doc->player())
            player->setCanvasController(nullptr);
        m_documentObservations.clear();
    }
    m_doc = document;
    m_fragment = nullptr;
    m_clipInFocus = nullptr;
    // Everything tied to the old document is dropped even when the new one is null, so a canvas
    // without a document holds no fragment, patch or observations.
    m_patch.reset();
    m_patchObservation.reset();
    m_formatObservation.reset();
    m_selectedScreenGuides.clear();
    if (!document)
        return;

    // The drawing gate is set 0.1 seconds after the current reference time.
    m_drawingBlockedUntilT = ZWReferenceTimeGetCurrent() + 0.1;
    _loadFragmentFromDoc();
    if (VivuPlayer* player = document->player())
        player->setCanvasController(this);
    _applyDocPropertiesToUI();
    observeDocument();
}

void QBTCanvasViewController::observeDocument()
{
    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    const ZWObjectRef document(m_doc);
    // Every observation is filtered to this document except the intra-element selection, which
    // panes post; layerSelectionDidChange checks each pane's document itself.
    m_documentObservations.push_back(center.observe(kQBTDocumentTimeDidChangeNotification, document,
                                                 [this](const ZWNotification& n) { documentTimeDidChange(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentProjectLevelSelectionDidChangeNotification, document,
                                                 [this](const ZWNotification& n) { projectLevelSelectionDidChange(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentIntraElementSelectionDidChangeNotification, nullptr,
                                                 [this](const ZWNotification& n) { layerSelectionDidChange(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentFocusElementDidChangeNotification, document,
                                                 [this](const ZWNotification& n) { documentFocusElementDidChange(n); }));
    m_documentObservations.push_back(center.observe(kQBTDocumentWillCloseNotification, document,
                                                 [this](const ZWNotification&) { _endTemporaryClipFocus(); }));
    // The graph is observed only when the document has one at the moment of binding.
    if (QBTAppPatch* graph = m_doc->appPatch())
        m_documentObservations.push_back(center.observe(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                                                     [this](const ZWNotification& n) { appPatchWasModified(n); }));
}

QBTMobileScreenFormat QBTCanvasViewController::formatInEditing() const
{
    // Zero means no screen is being edited; _loadFragmentFromDoc clears the device info for it.
    return m_fragment ? m_fragment->screenFormatInEditing() : 0;
}

void QBTCanvasViewController::_loadFragmentFromDoc()
{
    if (!m_doc)
        return;
    // The old patch and format observations go first, so nothing from the previous patch arrives
    // while the switch is under way.
    m_patchObservation.reset();
    m_formatObservation.reset();
    // An open boxing session ends before the focus changes.
    if (m_boxingSessionClip)
        _endBoxingSession();
    // Leaving the screen or the element opened for drawing ends the drawing's creation.
    bool leftDrawingFocus = false;
    if (m_inTempClipFocus && m_tempClipFocusElement
        && (m_doc->fragmentInEditing() != m_tempClipFocusFragment || m_doc->clipInFocus() != m_tempClipFocusElement.get())) {
        _endTemporaryClipFocus(false);
        leftDrawingFocus = true;
    }

    QBTClipBaseElement* newFocus = m_doc->clipInFocus();
    // While an element is in focus, the last tile capture is its background. Leaving focus for the
    // screen drops that capture.
    if (m_clipInFocus && !newFocus && m_latestRenderedTileCaptureSurf) {
        // A refused access keeps the capture; it goes with the next one.
        KMSurfaceAccessScope access;
        if (access.granted()) {
            KMSurfaceRelease(m_latestRenderedTileCaptureSurf);
            m_latestRenderedTileCaptureSurf = nullptr;
        }
    }
    if (m_inSubobjectSelection) {
        m_inSubobjectSelection = false;
        _displayAdditionalDetailViewForShapeSubobjectSelection(false);
    }
    // The screen counts as changed only when the edited fragment differs and either a drawing
    // focus was just left or no element is in focus before or after. Entering or leaving an
    // element's contents alone keeps the captured results.
    const bool screenChanged =
        m_doc->fragmentInEditing() != m_fragment && (leftDrawingFocus || (!m_clipInFocus && !newFocus));
    // Going into the screen of the block entered last keeps the levels; any other screen ends them.
    if (screenChanged && !lastNestedBlockShows(m_doc->fragmentInEditing()))
        _clearNestedBlockBackStack();

    m_fragment = m_doc->fragmentInEditing();
    m_clipInFocus = newFocus;
    if (screenChanged) {
        _releaseCapturedRenderResults();
        m_capturedLayerRenderGroups.clear();
    }
    // Device overrides go back to automatic on each load; _applyDocPropertiesToUI then shows this
    // on the checkbox.
    m_autocreateDeviceOverrides = true;
    m_bgPattern.reset();
    // The tab bar image belongs to the previous screen; renderTabBarIfNeeded makes it again after
    // the next render.
    replaceTabBar(nullptr);

    if (m_clipInFocus) {
        // An element opened only to draw into it is not highlighted.
        m_clipFocusHighlightRect = m_inTempClipFocus ? QRectF() : m_clipInFocus->layoutFrame();
        _hideQuickTools();
        _hideReactPropertyList();
        _hide3DBlowOutControls();
    } else {
        m_clipFocusHighlightRect = QRectF();
        _showOrHideQuickTools();
        if (m_render3DBlowOut)
            _show3DBlowOutControls();
        if (m_didHideToolsChildWindow && m_toolsChildWindow)
            m_toolsChildWindow->show();
        m_didHideToolsChildWindow = false;
        // A wearable widget screen starts at 0.6 times: ln 0.6 / ln √2 ≈ −1.47 as the increment.
        if (dynamic_cast<QBTTizenWearableWidgetFragment*>(m_fragment)) {
            _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(0.6));
            _updateZoomDisplay();
        }
    }

    // In focus, the canvas edits the element's own patch. The cast gives null when that patch is
    // not tiled, and renderNow then does nothing.
    if (m_clipInFocus)
        m_patch = std::dynamic_pointer_cast<VivuTiledPatch>(m_clipInFocus->patchForFocusEditing());
    else
        m_patch = m_fragment ? m_fragment->tiledPatch() : nullptr;
    _applyDocPropertiesToUI();
    // The point tools work inside an element's contents only.
    const QString tool = m_toolbarController->identifierOfSelectedItem();
    if (!m_clipInFocus && (tool == kVivuToolID_ShapeComponentSelect || tool == kVivuToolID_ShapeComponentDelete)) {
        m_toolbarController->selectItemWithIdentifier(QStringLiteral("select"));
        _updateToolViewForSelectedTool(QStringLiteral("select"));
    }

    const QBTMobileScreenFormat format = formatInEditing();
    if (format == 0) {
        m_deviceInfoField->clear();
    } else {
        const QSizeF pixels = QBTMobileScreenFormatResolutionInPixels(format);
        // Fractional pixel sizes are truncated by the qint64 conversion, so a 1080 × 1920 format
        // shows its device name, screen info and "1080 × 1920".
        m_deviceInfoField->setText(ZWFormat(QStringLiteral("%@, %@, %ld × %ld"),
                                            QBTLocalizedDeviceNameForMobileScreenFormat(format),
                                            QBTLocalizedScreenInfoForMobileScreenFormat(format),
                                            qint64(pixels.width()), qint64(pixels.height())));
    }
    m_selectedScreenGuides.clear();

    if (screenChanged) {
        // After a screen change, drawing waits 10 ms, and a redraw is queued for the same delay so
        // the view paints once the gate has passed.
        m_drawingBlockedUntilT = ZWReferenceTimeGetCurrent() + 0.01;
        ZWMainQueue::after(0.01, this, [this] { m_vendrilView->setNeedsDisplay(true); });
        // A view 200 points wide or narrower keeps its pan.
        if (m_vendrilView->width() > 200.0)
            centerCanvasAction(nullptr);
    }

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // The observation names the current patch as its object, so changes to any other patch do not
    // reach patchWasModified.
    if (m_patch)
        m_patchObservation = center.observe(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_patch.get()),
                                            [this](const ZWNotification& n) { patchWasModified(n); });
    if (m_fragment)
        m_formatObservation = center.observe(kQBTFragmentScreenFormatInEditingDidChangeNotification,
                                             ZWObjectRef(m_fragment),
                                             [this](const ZWNotification& n) { screenFormatInEditingDidChange(n); });
}

void QBTCanvasViewController::_applyDocPropertiesToUI()
{
    _recreateBgColor();
    m_autocreateDeviceOverrideCheckbox->setChecked(m_autocreateDeviceOverrides);
    m_autokeyframeButton->setChecked(m_patch && m_patch->isAutokeyframingEnabled());
    // Index 1 means a non-zero property mask and index 0 means none.
    m_autokeyframeAffectedPropsPopup->setCurrentIndex(m_patch && m_patch->autokeyframingPropertyMask() != 0 ? 1 : 0);
    m_shapeToolsCtrl->setAutoposingEnabled(m_patch && m_patch->isAutoposingEnabled());
}

void QBTCanvasViewController::_recreateBgColor()
{
    // The background is dark when either the screen asks for a dark background or the root node
    // asks for white status-bar text.
    bool dark = false;
    if (m_fragment && m_fragment->usesDarkBackground())
        dark = true;
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (QBTAppPatchRootNode* root = graph ? graph->rootNode() : nullptr; root && root->useWhiteTextInStatusBar())
        dark = true;
    // An element in focus overrides both with a 30 % grey.
    if (m_doc && m_doc->clipInFocus())
        m_bgColor = ZWColor::colorWithWhite(0.3, 1.0);
    else
        m_bgColor = ZWColor::colorWithWhite(dark ? 0.0 : 1.0, 1.0);
    const KMRGBA rgba = rgbaOf(m_bgColor);
    // Both squares get the same colour, so the 4 × 4 checkerboard is a plain fill of the screen
    // colour.
    m_bgColorImage = checkerboard(4, KMSizeMake(4, 4), rgba, rgba);
}

void QBTCanvasViewController::_recreateBgPatternIfNeeded()
{
    if (!m_patch)
        return;
    const QSizeF tile = m_patch->tileSize();
    const KMSize size = KMSizeMake(tile.width(), tile.height());
    // The pattern is kept while it still matches the patch's tile size. _loadFragmentFromDoc
    // resets it, so every load builds it again.
    if (m_bgPattern && KMPixelBufferMatchesSize(m_bgPattern->kmPixelBuffer(), size))
        return;
    const bool horizontal = m_fragment && m_fragment->layoutIsHorizontal();
    // Horizontal layouts get a fully transparent pattern; vertical ones get a grey checkerboard
    // with 16-pixel squares.
    m_bgPattern = horizontal ? checkerboard(16, size, KMZeroRGBA, KMZeroRGBA)
                             : checkerboard(16, size, KMRGBAMake(0.5, 0.5, 0.5, 1.0), KMRGBAMake(0.45, 0.45, 0.45, 1.0));
}

std::shared_ptr<ZWKMPixelBuffer> QBTCanvasViewController::_backgroundWithScreenColor()
{
    if (!m_bgColorImage)
        _recreateBgColor();
    return m_bgColorImage;
}

std::shared_ptr<ZWKMPixelBuffer> QBTCanvasViewController::_backgroundForOverflow()
{
    _recreateBgPatternIfNeeded();
    return m_bgPattern;
}

void QBTCanvasViewController::_setSelectedLayers(const QList<std::shared_ptr<VivuLayer>>& layers)
{
    // Any selected layer clears the guide selection; an empty list leaves the guides selected.
    m_selectedLayers = layers;
    if (!m_selectedLayers.isEmpty())
        m_selectedScreenGuides.clear();
    m_vendrilView->setNeedsDisplay(true);
    // The tracking-area update is posted for idle time instead of running at once.
    ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kQBTCanvasTrackingAreasNeedUpdateNotification, this),
                                                ZWNotificationQueue::PostingStyle::WhenIdle);
    _updateOnionSkinForSelection();
}

void QBTCanvasViewController::viewWillHide()
{
    _endTemporaryClipFocus();
    // Tool settings hidden here are marked, so the next load with no element in focus shows them
    // again.
    if (toolSettingsVisible()) {
        m_toolsChildWindow->hide();
        m_didHideToolsChildWindow = true;
    }
    _hideQuickTools();
    _hideReactPropertyList();
    _hide3DBlowOutControls();
    _clearNestedBlockBackStack();
}

void QBTCanvasViewController::revealAnimationDidFinish()
{
    _showReactPropertyList();
    // The frame handler runs right after the reveal, so the child windows and the bar are placed
    // against the final frame.
    vendrilViewFrameDidChange();
}

void QBTCanvasViewController::vendrilViewFrameDidChange()
{
    if (toolSettingsVisible())
        _repositionToolsChildWindow();
    // Only a bar shown in this canvas's window is moved; another canvas may have filled and shown
    // the shared bar.
    if (QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController();
        bar && m_vendrilView && bar->hostWindow() == m_vendrilView->window())
        _repositionQuickTools();
    if (m_3DBlowOutWinCtrl && m_3DBlowOutWinCtrl->window()->isVisible())
        _reposition3DBlowOutControlsChildWindow();
}

// --- notifications

void QBTCanvasViewController::patchWasModified(const ZWNotification& notification)
{
    const QVariantMap& info = notification.userInfo();
    if (m_doc) {
        // Elements whose timing changed apply the document's current time to their sublayers
        // again.
        for (const QVariant& value : info.value(QStringLiteral("timingModifiedForElements")).toList()) {
            if (auto element = ZWObjectFromVariant<VivuElement>(value))
                element->applyCurrentTimeToSublayersFromDocument(m_doc);
        }
        if (info.value(QStringLiteral("isAutoKeyframeUndo")).toBool() && m_patch) {
            if (auto sender = ZWObjectFromVariant<VivuLayer>(info.value(QStringLiteral("sender")))) {
                // When an auto keyframe is undone, only the first element in the sender's parent
                // chain applies the time again; the loop stops there.
                for (ZWObject* parent : m_patch->parentsForLayer(sender.get()).value_or(VivuParentChain())) {
                    if (auto* element = dynamic_cast<VivuElement*>(parent)) {
                        element->applyCurrentTimeToSublayersFromDocument(m_doc);
                        break;
                    }
                }
            }
        }
    }
    // While document UI updates are disabled, no render is queued either.
    if (!_docUIUpdatesAreDisabled()) {
        const QVariant sender = info.value(QStringLiteral("sender"));
        // Changes that this controller made itself do not reload its own controls.
        const bool fromSelf = sender.value<QObject*>() == this;
        // The animation key counts whenever it is present, but the guides key counts only when it
        // is true.
        if (info.contains(QStringLiteral("animationPropertiesWereModified")) && !fromSelf)
            _applyDocPropertiesToUI();
        if (info.value(QStringLiteral("screenGuidesWereModified")).toBool())
            _showOrHideQuickTools();
        enqueueRender();
    }
}

void QBTCanvasViewController::projectLevelSelectionDidChange(const ZWNotification& notification)
{
    // While an element is in focus, the project-level selection is ignored, but the view still
    // redraws.
    if (m_doc && !m_doc->clipInFocus()) {
        QList<std::shared_ptr<VivuLayer>> layers;
        for (const QVariant& value : notification.userInfo().value(QStringLiteral("selectedClips")).toList()) {
            if (auto layer = ZWObjectFromVariant<VivuLayer>(value))
                layers.append(layer);
        }
        m_selectedLayers = layers;
        if (!m_selectedLayers.isEmpty())
            m_selectedScreenGuides.clear();
        _showOrHideQuickTools();
    }
    m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::layerSelectionDidChange(const ZWNotification& notification)
{
    // The pane that changed the selection names its document and its layers.
    QObject* pane = notification.objectAs<QObject>();
    if (!pane || !m_doc)
        return;
    // Panes of other documents post the same notification; the pane's document property tells them
    // apart.
    if (ZWObjectFromVariant<ZWObject>(pane->property("document")).get() != static_cast<ZWObject*>(m_doc))
        return;
    QList<std::shared_ptr<VivuLayer>> layers;
    for (const QVariant& value : pane->property("selectedLayers").toList()) {
        if (auto layer = ZWObjectFromVariant<VivuLayer>(value))
            layers.append(layer);
    }
    _setSelectedLayers(layers);
}

void QBTCanvasViewController::documentFocusElementDidChange(const ZWNotification&)
{
    // The selection and the guides belong to the previous focus and are cleared before the reload.
    m_selectedLayers.clear();
    m_selectedScreenGuides.clear();
    _loadFragmentFromDoc();
    // The new patch's caches are invalidated before the render is queued.
    if (m_patch)
        m_patch->invalidateCaches();
    enqueueRender();
}

void QBTCanvasViewController::screenFormatInEditingDidChange(const ZWNotification& notification)
{
    const QVariantMap& info = notification.userInfo();
    const double oldRatio = QBTMobileScreenFormatPixelsPerPoint(info.value(QStringLiteral("oldValue")).toLongLong());
    const double newRatio = QBTMobileScreenFormatPixelsPerPoint(info.value(QStringLiteral("newValue")).toLongLong());
    // A format with no pixel ratio stops here; the !(r > 0) form also catches NaN.
    if (!(oldRatio > 0) || !(newRatio > 0))
        return;
    const double oldZoom = _currentZoomFactor();
    // Example: going from 2 to 3 pixels per point at zoom 1 gives 2/3, an increment of ln(2/3) /
    // ln √2 ≈ −1.17, and a zoom of about 0.667.
    const double rescaled = oldRatio / newRatio * oldZoom;
    if (!std::isfinite(rescaled) || !(rescaled > 0))
        return;
    m_zoomIncrement = std::clamp(_zoomIncrementFromFactor(rescaled), -kMaximumZoomIncrement, kMaximumZoomIncrement);
    const double zoom = _currentZoomFactor();

    const double s = vendrilViewBackingScale();
    const double w = m_vendrilView->width();
    const double h = m_vendrilView->height();
    double x = w * s * 0.5;
    double y = h * s * 0.5;
    double z = 0;
    // The view centre in backing pixels, taken into image coordinates by the latest render's
    // transform.
    if (m_latestViewToImageTransform) {
        KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    } else {
        // Before the first render: the image point at the view centre from the pan and the old zoom, as
        // the render's transform would give it.
        x = m_panX + x / s / oldZoom;
        y = m_panY + y / s / oldZoom;
    }
    // The centre is converted to points with the old ratio and then to pixels with the new one, so
    // the same content stays at the view centre.
    const QPointF centre(x / oldRatio, y / oldRatio);
    // The pan is the image point at the view's top left: the centre minus half the view, in image
    // pixels, at the new zoom.
    m_panX = -(w * s) * 0.5 / zoom / s + centre.x() * newRatio;
    m_panY = -(h * s) * 0.5 / zoom / s + centre.y() * newRatio;
    _updateZoomDisplay();
    _zoomOrPanNeedsDisplay();
}

void QBTCanvasViewController::appPatchWasModified(const ZWNotification& notification)
{
    const QVariantMap& info = notification.userInfo();
    // Changes sent by this controller are skipped.
    if (info.value(QStringLiteral("sender")).value<QObject*>() == this)
        return;
    QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
    if (!graph)
        return;
    const ZWObjectPtr modified = ZWObjectFromVariant<ZWObject>(info.value(QStringLiteral("modifiedNode")));
    // A change to the root node only rebuilds the background colour; no layout follows.
    if (modified && modified.get() == static_cast<ZWObject*>(graph->rootNode())) {
        _recreateBgColor();
        return;
    }
    QBTLocalizationSheetNode* sheet = graph->localizationSheet();
    // Any other node matters only when it is the localization sheet. Every clip of every container
    // then takes the sheet's data, the clips go back into the patch, and the screen is laid out
    // again.
    if (!modified || !sheet || modified.get() != static_cast<ZWObject*>(sheet) || !m_fragment)
        return;
    for (const QBTClipContainerPtr& container : m_fragment->clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            // Null entries are skipped.
            if (element)
                sheet->applyLocalizationDataToClip(*element);
        }
    }
    m_fragment->applyClipsToPatch();
    // std::nullopt passes no list of clips to the layout notification.
    _performClipLayoutAndNotifyOfClips(std::nullopt);
}

void QBTCanvasViewController::_performClipLayoutAndNotifyOfClips(const std::optional<QVariantList>& clips)
{
    if (!m_fragment)
        return;
    // The controller goes along as the sender of the layout notification.
    QBTPerformClipLayoutAndNotify(*m_fragment, QVariant::fromValue<QObject*>(this), clips);
    enqueueRender();
}

// --- zoom and pan

double QBTCanvasViewController::_currentZoomFactor() const
{
    // Increment k means √2^k: 2 gives 2×, −4 gives 0.25×, and a fractional k falls in between.
    if (m_zoomIncrement == 0)
        return 1.0;
    // Negative increments use the reciprocal of the positive power.
    return m_zoomIncrement > 0 ? std::pow(M_SQRT2, m_zoomIncrement) : 1.0 / std::pow(M_SQRT2, -m_zoomIncrement);
}

double QBTCanvasViewController::_zoomIncrementFromFactor(double factor)
{
    // A factor of zero or less has no logarithm and maps to increment 0, which is 1×. A factor of
    // 4 gives ln 4 / ln √2 = 4.
    if (factor <= 0 || factor == 1.0)
        return 0;
    return std::log(factor) / std::log(M_SQRT2);
}

void QBTCanvasViewController::_setZoomIncrementFromNonMouse(double increment)
{
    // A factor that is not finite (an increment out of a typed value or a pinch) changes nothing; the
    // others are held within 1/64 … 64 times.
    if (!std::isfinite(increment))
        return;
    increment = std::clamp(increment, -kMaximumZoomIncrement, kMaximumZoomIncrement);
    // The image point under the view centre before the change stays under it afterwards.
    const double s = vendrilViewBackingScale();
    const double w = m_vendrilView->width();
    const double h = m_vendrilView->height();
    double x = w * s * 0.5;
    double y = h * s * 0.5;
    double z = 0;
    // Before the first render there is no transform, and the backing-pixel centre itself is taken
    // as the image point.
    if (m_latestViewToImageTransform)
        KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    m_zoomIncrement = increment;
    const double zoom = _currentZoomFactor();
    // Example: with no transform, an 800-point view at scale 2 and increment 2 (zoom 2) gives x =
    // 800 and a pan of 800 − 800 / 2 / 2 = 600.
    m_panX = x - (w * s * 0.5) / zoom / s;
    m_panY = y - (h * s * 0.5) / zoom / s;
    _updateZoomDisplay();
    _zoomOrPanNeedsDisplay();
}

void QBTCanvasViewController::setPan(const QPointF& pan)
{
    // A NaN or infinite coordinate leaves the pan unchanged.
    if (!std::isfinite(pan.x()) || !std::isfinite(pan.y()))
        return;
    m_panX = pan.x();
    m_panY = pan.y();
    _zoomOrPanNeedsDisplay();
}

void QBTCanvasViewController::centerCanvasAction(QObject*)
{
    _centerPanValues();
    _updateZoomDisplay();
    _zoomOrPanNeedsDisplay();
}

void QBTCanvasViewController::_centerPanValues()
{
    // The pan puts the centre of the screen, in pixels, at the centre of the view at the current
    // zoom.
    const QSizeF screen = QBTMobileScreenFormatResolutionInPixels(formatInEditing());
    const double zoom = _currentZoomFactor();
    // Example: a 1000-point view at zoom 1 and a 1080-pixel-wide screen give −500 + 540 = 40.
    m_panX = -m_vendrilView->width() * 0.5 / zoom + 0.5 * screen.width();
    m_panY = -m_vendrilView->height() * 0.5 / zoom + 0.5 * screen.height();
    // In the 3D view the pan is lowered by 10 % of the screen height, which moves the content down
    // in the view.
    if (m_render3DBlowOut)
        m_panY -= 0.2 * (0.5 * screen.height());
}

void QBTCanvasViewController::_zoomOrPanNeedsDisplay()
{
    // Tiles are in image pixels: a new zoom or pan renders again only the tiles that came into view.
    if (m_doc)
        renderNow(this);
    // renderNow was given this controller as the sender, so it did not draw; this call schedules
    // the paint.
    m_vendrilView->setNeedsDisplay(true);
    ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kQBTCanvasTrackingAreasNeedUpdateNotification, this),
                                                ZWNotificationQueue::PostingStyle::WhenIdle);
}

QRectF QBTCanvasViewController::_viewVisibleAreaInCanvasCoords() const
{
    // The view's backing rectangle mapped through the latest view-to-image transform. Before the
    // first render it is returned as it is, in backing pixels.
    const double s = vendrilViewBackingScale();
    double x = 0, y = 0, z = 0;
    double w = m_vendrilView->width() * s, h = m_vendrilView->height() * s, d = 0;
    if (m_latestViewToImageTransform) {
        KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
        KMTransform3DTransformDistance(m_latestViewToImageTransform, &w, &h, &d);
    }
    return QRectF(x, y, w, h);
}

QSizeF QBTCanvasViewController::_canvasLayoutSize() const
{
    if (!m_patch)
        return QSizeF();
    QSizeF size = m_patch->canvasSize();
    // Only the screen itself, not an element in focus, grows along its layout axis to the rounded
    // computed extent. For example, a 1080 × 1920 canvas with an extent of 2500.4 in a vertical
    // layout becomes 1080 × 2500.
    if (!m_clipInFocus && m_fragment && m_fragment->computedLayoutExtent() > 0) {
        const double extent = std::round(m_fragment->computedLayoutExtent());
        if (m_fragment->layoutIsHorizontal())
            size.setWidth(std::max(size.width(), extent));
        else
            size.setHeight(std::max(size.height(), extent));
    }
    return size;
}

double QBTCanvasViewController::vendrilViewBackingScale() const
{
    const QRectF bounds = m_vendrilView->rect();
    // A view with no width cannot give a ratio, so the device pixel ratio is returned.
    if (!(bounds.width() > 0))
        return m_vendrilView->devicePixelRatioF();
    // The backing width over the point width: 1600 over 800 gives 2.
    return m_vendrilView->convertRectToBacking(bounds).width() / bounds.width();
}

// --- render requests

void QBTCanvasViewController::enqueueRender()
{
    _enqueueRenderWithInfo(QVariantMap());
}

void QBTCanvasViewController::_enqueueRenderWithInfo(const QVariantMap& userInfo)
{
    VivuPlayer* player = m_doc ? m_doc->player() : nullptr;
    // While the player is playing, no canvas render is queued here.
    if (player && player->isPlaying())
        return;
    m_renderPending = true;
    // The display flag is cleared until the queued render has run; canvasNeedsRenderNotification
    // sets it again.
    m_vendrilView->setNeedsDisplay(false);
    // Coalescing on name and sender folds several requests from this controller into one render.
    // The extra run-loop modes let the render happen during drags and modal panels too.
    ZWNotificationQueue::defaultQueue().enqueue(
        ZWNotification(kVivuCanvasNeedsRenderNotification, this, userInfo), ZWNotificationQueue::PostingStyle::ASAP,
        ZWNotificationQueue::Coalescing(ZWNotificationQueue::CoalesceOnName) | ZWNotificationQueue::CoalesceOnSender,
        ZWRunLoopModes(ZWRunLoopMode::Default) | ZWRunLoopMode::EventTracking | ZWRunLoopMode::ModalPanel);
}

void QBTCanvasViewController::canvasNeedsRenderNotification(const ZWNotification&)
{
    // Called with this controller as the sender, the render does not draw; the setNeedsDisplay
    // call below does.
    renderNow(this);
    m_renderPending = false;
    m_renderWasFlushed = false;
    m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::canvasTrackingAreasNeedUpdateNotification(const ZWNotification&)
{
    _resetTrackingAreas();
}

QList<std::shared_ptr<QBTPendingPreviewElement>> QBTCanvasViewController::_fragmentScriptedClipsWithPendingPreviews() const
{
    QList<std::shared_ptr<QBTPendingPreviewElement>> pending;
    if (!m_fragment)
        return pending;
    for (const QBTClipContainerPtr& container : m_fragment->clipContainers()) {
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps()) {
            // Only scripted elements whose preview is marked dirty are collected.
            auto scripted = std::dynamic_pointer_cast<QBTPendingPreviewElement>(element);
            if (scripted && scripted->previewRenderingIsDirty())
                pending.append(scripted);
        }
    }
    return pending;
}

// --- the render

void QBTCanvasViewController::renderNow(QObject* sender)
{
    const QString method = ZW_METHOD_NAME;
    const QList<std::shared_ptr<QBTPendingPreviewElement>> pending = _fragmentScriptedClipsWithPendingPreviews();
    if (!pending.isEmpty()) {
        // During event tracking the dirty flags stay set and the whole render is put off until
        // idle.
        if (ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking) {
            // A drag is under way: the previews are picked up once the run loop is idle.
            ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kVivuCanvasNeedsRenderNotification, this),
                                                        ZWNotificationQueue::PostingStyle::WhenIdle);
            return;
        }
        for (const std::shared_ptr<QBTPendingPreviewElement>& scripted : pending) {
            // Each dirty preview is cleared, its caches and layer composition are invalidated, and
            // its layout frame is applied again so that it renders afresh.
            scripted->setPreviewRenderingIsDirty(false);
            if (auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(scripted)) {
                element->invalidateCaches();
                element->setLayerCompNeedsRender();
                element->applyLayoutFrame(element->layoutFrame());
            }
        }
    }
    // A delegate may refuse the render; without a delegate the render goes ahead.
    if (m_delegate && !m_delegate->canvasViewControllerShouldRender(this))
        return;
    if (!m_fragment || !m_patch)
        return;
    // The local strong reference keeps the patch alive through the callbacks even if a handler
    // replaces m_patch.
    const std::shared_ptr<VivuTiledPatch> patch = m_patch;
    QBTFragment* fragment = m_fragment;

    // The request's callbacks share this run. Whatever it still owns when renderNow returns is
    // released by its destructor.
    RenderRun run;
    VivuRenderRequest request;
    request.patch = patch.get();
    // The fragment serves as the lock; when the lock is busy the render is skipped.
    request.screenLock = fragment;
    request.logsSkippedRender = false;
    // The 3D view builds the patch as render groups for the render; afterwards it is built plainly again,
    // whether the render went ahead or not.
    const auto leaveRenderGroups = [&] {
        if (m_render3DBlowOut) {
            fragment->setUseLayerRenderGroups(false);
            fragment->applyClipsToPatch();
        }
    };
    // Applies the screen format, picks the output nodes and builds new transforms into run,
    // without touching the controller's current ones.
    request.planWhileLocked = [&]() {
        VivuRenderPlan plan;
        fragment->applyScreenFormat(fragment->screenFormatInEditing());
        // In the 3D view, each render group contributes the output node of its last layer, in
        // group order, and each of these is invalidated first.
        if (m_render3DBlowOut) {
            fragment->setUseLayerRenderGroups(true);
            fragment->applyClipsToPatch();
            m_capturedLayerRenderGroups = patch->layerRenderGroups();
            for (const QList<VivuLayerPtr>& group : m_capturedLayerRenderGroups) {
                const VivuLayerPtr last = group.isEmpty() ? nullptr : group.last();
                const VivuLayerOwnedBaseNodePtr node = last ? last->outputNode() : nullptr;
                if (!node)
                    continue;
                last->invalidateCaches();
                if (auto* vivuNode = dynamic_cast<VivuNode*>(node.get()))
                    vivuNode->invalidateCaches();
                run.nodes.append(node.get());
                plan.outputs.append(node->primeOutput());
            }
        } else if (const TBNOutputPtr output =
                       patch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers);
                   output && output->owner()) {
            // Otherwise the patch's single composited-layers output is used, when it has an owning
            // node.
            run.nodes.append(output->owner());
            plan.outputs.append(output);
        }
        run.tileSize = patch->tileSize();

        const double zoom = _currentZoomFactor();
        const double s = vendrilViewBackingScale();
        run.layoutSize = _canvasLayoutSize();
        run.imageToView = KMTransform3DCreateIdentity();
        // An image point p maps to (p − pan) × zoom × s in backing pixels, which matches the
        // inverse that screenFormatInEditingDidChange computes before the first render.
        KMTransform3DTranslate(run.imageToView, -m_panX, -m_panY, 0);
        KMTransform3DScale(run.imageToView, zoom, zoom, 1.0);
        KMTransform3DScale(run.imageToView, s, s, 1.0);
        run.viewToImage = KMTransform3DCopy(run.imageToView);
        KMTransform3DInvert(run.viewToImage);

        // The tile regions cover the layout size in tiles of the patch's tile size.
        plan.tileRegions = tileRegionsForLayout(run.layoutSize, run.tileSize);
        return plan;
    };
    request.makeBackgroundImage = [&]() {
        // The render goes ahead: its transforms replace the previous ones only now, so a skipped render
        // keeps the transforms together with the tiles they were made for.
        releaseTransforms();
        m_latestImageToViewTransform = std::exchange(run.imageToView, nullptr);
        m_latestViewToImageTransform = std::exchange(run.viewToImage, nullptr);
        m_latestImageSize = run.layoutSize;
        // The cache takeover also happens only for a render that goes ahead.
        takeOverCapturedRenderResults(run);

        // The visible area is computed after the transforms are replaced, so culling uses this
        // render's pan and zoom.
        run.visible = _viewVisibleAreaInCanvasCoords();
        run.vertical = !fragment->layoutIsHorizontal();
        run.overflow = ZWVariant(_backgroundForOverflow());
        // A screen that can be nested inside others shows the pattern behind its elements too.
        run.background = dynamic_cast<QBTNestableFragmentTraits*>(fragment) ? run.overflow
                                                                             : ZWVariant(_backgroundWithScreenColor());
        // The 3D view gets a transparent background and overflow.
        if (m_render3DBlowOut) {
            run.background = run.overflow = ZWVariant(checkerboard(4, KMSizeMake(4, 4), KMZeroRGBA, KMZeroRGBA));
        } else if (m_clipInFocus) {
            run.background = m_latestRenderedTileCaptureSurf
                                 ? ZWVariant(ZWKMSurface::createWithKMSurface(m_latestRenderedTileCaptureSurf, true))
                                 : run.overflow;
        } else if (KMTextureRef parent = backgroundTextureOverride()) {
            // A nested screen: the parent screen's capture, shifted by the block's origin, when it
            // covers a whole tile from there.
            const QPointF offset = backgroundTextureOverrideOffset();
            const double xw = KMTextureGetWidth(parent);
            const double xh = KMTextureGetHeight(parent);
            const QSizeF t = run.tileSize;
            const std::shared_ptr<ZWXSurfacePool> pool = patch->surfacePool();
            // Example: a 1080 × 1920 tile with a y offset of 200 needs a parent texture at least
            // 1080 wide and 2120 high.
            if (pool && xw >= t.width() && xh >= t.height() + offset.y()) {
                if (KMSurfaceRef lent = pool->surfaceWithSize(t)) {
                    // The surface is recorded in run at once, so the destructor returns it to the
                    // pool when renderNow ends.
                    run.lentBackground = lent;
                    run.backgroundPool = pool;
                    // The lent surface is cleared, and the parent texture is then drawn so that
                    // the point at the offset lands at its origin.
                    KMSurfaceClear(lent);
                    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(parent);
                    KMDrawContextRef context = KMDrawContextCreate();
                    KMDrawContextSetTextureArray(context, textures);
                    double vertices[16];
                    KMSetQuadVerticesXYUV(vertices, KMRectMake(0, 0, xw, xh),
                                          KMRectMake(offset.x() / xw, offset.y() / xh, 1.0, 1.0));
                    KMSurfaceDrawTexturedQuad(lent, vertices, context);
                    KMDrawContextRelease(context);
                    KMTextureArrayRelease(textures);
                    run.background = ZWVariant(ZWKMSurface::createWithKMSurface(lent, true));
                }
            }
        }
        // Tiles are split into the screen and the part below the fold only when one tile is
        // exactly one device screen.
        run.tileIsDeviceScreen = run.tileSize == QBTMobileScreenFormatResolutionInPixels(fragment->screenFormatInEditing());
        // Every tile is rendered in the 3D view, which shows the whole layout; elsewhere only the tiles
        // that meet the view.
        run.cull = !m_render3DBlowOut;
        auto* widgetScreen = dynamic_cast<QBTWidgetFragment*>(fragment);
        QBTAppPatch* graph = m_doc ? m_doc->appPatch() : nullptr;
        // A widget screen with exactly one widget format has its tiles read back as a preview
        // image; for other screens the graph's app type decides.
        run.widgetPreview = widgetScreen ? widgetScreen->widgetScreenFormats().size() == 1
                                         : (graph && graph->appType() == 0x2000);
        return run.background;
    };
    // 0 when triggered clips are shown, 2 otherwise.
    request.extraContext.insert(QStringLiteral("oscDisplayModeForClipsWithVisualTriggers"),
                                qint64(m_showTriggeredClips ? 0 : 2));
    request.prepareTile = [&](VivuRenderTile& tile) {
        // When culling, tiles outside the visible area are skipped.
        if (run.cull && !tile.region.intersects(run.visible))
            return false;
        // The column and row come from the tile's origin: a tile at y = 3840 with 1920-pixel tiles
        // is row 2.
        const int c = int(std::lround(tile.region.x() / run.tileSize.width()));
        const int r = int(std::lround(tile.region.y() / run.tileSize.height()));
        bool below = false;
        if (run.tileIsDeviceScreen) {
            // In a vertical layout every row after the first is below the fold, and in a
            // horizontal one every column after the first; those tiles show the overflow pattern.
            below = run.vertical ? r > 0 : c > 0;
            tile.backgroundImage = below ? run.overflow : run.background;
        }
        // The part of the tile inside the layout: a 1920 tile at y = 1920 in a layout 2500 high
        // covers 580 rows, so the last visible y is 579.
        const double height = std::min(run.tileSize.height(), run.layoutSize.height() - tile.region.y());
        tile.context.insert(kVivuPatchCtxKey_IsBelowFold, below);
        tile.context.insert(kVivuPatchCtxKey_MaxYVisibleInLayout, height - 1.0);
        // Only tiles of output 0 are recorded, so each region appears once even when there are
        // several outputs.
        if (tile.outputIndex == 0)
            run.tiles.append({tile.region, below, height - 1.0, tile.backgroundImage});
        return true;
    };
    request.evaluationFailed = [&](const std::exception& failure, const QRectF&) { evaluationFailed(method, failure); };
    request.receiveOutputTile = [&](int index, const QRectF& region, const QVariant& tile) {
        // The widget preview is read before the tile is captured.
        if (run.widgetPreview)
            _readRenderedTextureForWidgetPreview(tile);
        captureTile(run, index, region, tile);
    };
    request.afterLastTile = [&]() {
        // The cache holds this render's tiles only.
        for (qsizetype i = 0; i < run.results.size(); ++i) {
            const std::shared_ptr<JXTTileCache>& cache = run.results.at(i).second;
            // Regions still left were not rendered this time. Their surfaces go back to the pool
            // and their serials are forgotten.
            for (const QString& key : run.regionsLeft.at(i)) {
                cache->_returnObjectToSurfacePool(cache->takeObjectForKey(key));
                m_capturedSerials[run.results.at(i).first].remove(key);
            }
        }
        // _captureLatestRenderForNode falls back to this node when it is given none.
        m_latestRenderedNode = run.nodes.isEmpty() ? nullptr : run.nodes.last();
        m_capturedRenderResults = run.results;
        m_latestRenderTiles = run.tiles;
        // The plain build of the patch is restored only after the last tile.
        leaveRenderGroups();
        renderTabBarIfNeeded();
    };

    switch (VivuPerformRenderRequest(request)) {
    // With the lock busy nothing was planned; a failed surface access undoes the render groups the
    // plan may have set up.
    case VivuRenderOutcome::SkippedLockBusy:
        ZWLog(QStringLiteral("** %s: could not lock"), method);
        return;
    case VivuRenderOutcome::SkippedNoSurfaceAccess:
        ZWLog(QStringLiteral("** unable to lock km context for render"));
        leaveRenderGroups();
        return;
    case VivuRenderOutcome::NoPatch:
        return;
    case VivuRenderOutcome::Rendered:
        break;
    }
    // Renders asked for by others are shown at once; the controller's own renders leave the
    // drawing to setNeedsDisplay.
    if (sender != this) {
        if (m_inDrawing) {
            // Asked from inside a drawing, which goes on with the new tiles: the drawing asked for
            // becomes the next paint.
            QMetaObject::invokeMethod(m_vendrilView, [view = m_vendrilView] { view->setNeedsDisplay(true); },
                                      Qt::QueuedConnection);
        } else {
            m_vendrilView->drawNow();
        }
        // The cursor follows the tracking areas over the new tiles.
        _updateCursorFromTrackingAreas();
    }
}

void QBTCanvasViewController::takeOverCapturedRenderResults(RenderRun& run)
{
    // A node rendered again keeps its cache: its captured tiles are brought up to date below, copying
    // only what changed. The caches of nodes not rendered again go back to the pool.
    QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>> previous = m_capturedRenderResults;
    m_capturedRenderResults.clear();
    for (TBNNode* node : run.nodes) {
        std::shared_ptr<JXTTileCache> cache;
        // The previous list is copied so that caches can be taken out of it as they are claimed;
        // what remains afterwards belongs to nodes no longer rendered.
        for (qsizetype i = 0; i < previous.size(); ++i) {
            // A cache is reused only for the same node and the same tile size; otherwise the node
            // gets a new cache and its serials are dropped.
            if (previous.at(i).first == node && previous.at(i).second->tileWidth() == qint64(run.tileSize.width()) &&
                previous.at(i).second->tileHeight() == qint64(run.tileSize.height())) {
                cache = previous.takeAt(i).second;
                break;
            }
        }
        if (!cache) {
            cache = std::make_shared<JXTTileCache>(run.tileSize);
            cache->setSourceSurfacePool(m_patch->surfacePool());
            m_capturedSerials.remove(node);
        }
        run.results.append({node, cache});
        const QStringList captured = cache->cachedRegions();
        // Every region the cache holds starts out as left. captureTile strikes off each region it
        // renders, and afterLastTile purges the rest.
        run.regionsLeft.append(QSet<QString>(captured.cbegin(), captured.cend()));
    }
    // The serials of purged caches go too, so any later cache for that node starts fresh.
    for (const auto& [node, cache] : previous) {
        cache->purge();
        m_capturedSerials.remove(node);
    }
}

void QBTCanvasViewController::captureTile(RenderRun& run, int outputIndex, const QRectF& region, const QVariant& tile)
{
    // An index outside this render's outputs, or a missing patch, drops the tile.
    if (outputIndex < 0 || outputIndex >= run.results.size() || !m_patch)
        return;
    TBNNode* node = run.results.at(outputIndex).first;
    const std::shared_ptr<JXTTileCache>& cache = run.results.at(outputIndex).second;
    const QString key = cache->keyForRegion(region);
    run.regionsLeft[outputIndex].remove(key);
    QHash<QString, quint64>& serials = m_capturedSerials[node];
    // take removes the serial. It is put back below only when the tile now has a serial, so a tile
    // that fails to capture keeps none.
    const quint64 previousSerial = serials.take(key);
    const std::shared_ptr<VivuTileRecords> records = m_patch->tileRecords();

    KMTextureRef texture = VivuTextureOfTileObject(tile);
    KMSurfaceRef captured = VivuSurfaceOfTileObject(cache->objectForRegion(region));
    // Without a texture, the old capture at that region goes back to the pool, so the cache holds
    // nothing outdated there.
    if (!texture) {
        if (captured)
            cache->_returnObjectToSurfacePool(cache->takeObjectForRegion(region));
        logUncapturedTile(tile, node, cache->cachedRegions(), region);
        return;
    }
    // The same remembered tile as last time: the captured surface stays; a tile brought up to date in
    // place from it: only its damaged part is copied.
    QRectF damage;
    const bool sameSize = captured && KMSurfaceGetWidth(captured) == KMTextureGetWidth(texture) &&
                          KMSurfaceGetHeight(captured) == KMTextureGetHeight(texture);
    bool copied = false;
    // The damage path applies only when the sizes match, a serial was recorded, and the records
    // can report the damage since that serial. An empty surface part counts as copied with nothing
    // to do.
    if (sameSize && previousSerial && records && records->tileDamageSince(tile, previousSerial, &damage)) {
        const QRectF part = VivuTileMemo::surfacePartOfDamage(damage, region, captured);
        copied = part.isEmpty() || VivuTileMemo::copyTexturePart(captured, texture, part);
    }
    // Otherwise the whole texture is copied, into a new pool surface when the old surface is
    // missing or has another size.
    if (!copied) {
        if (!sameSize) {
            if (captured)
                cache->_returnObjectToSurfacePool(cache->takeObjectForRegion(region));
            captured = m_patch->tileSurfaceFromPool();
            if (!captured) {
                logUncapturedTile(tile, node, cache->cachedRegions(), region);
                return;
            }
            cache->setObject(ZWVariant(ZWKMSurface::createWithKMSurface(captured, false)), region);
        }
        KMSurfaceCopyTexture(captured, texture);
    }
    // A serial of 0 counts as none and is not recorded.
    if (const quint64 serial = records ? records->serialOfTile(tile) : 0)
        serials.insert(key, serial);
}

void QBTCanvasViewController::evaluationFailed(const QString& method, const std::exception& failure)
{
    logEvaluationException(method, failure);
    // Every failure is logged, but only the first in the process sends a report.
    if (s_didSendEvalCrashReport)
        return;
    s_didSendEvalCrashReport = true;
    QString report = ZWFormat(QStringLiteral("-- Exception at %s\n\n"), method);
    report += ZWFormat(QStringLiteral("%@: %@\n\n"), exceptionName(failure), QString::fromUtf8(failure.what()));
    // The call stack part holds an empty list.
    report += ZWFormat(QStringLiteral("Call stack: %@\n"), QStringLiteral("()"));
    if (QBTWebStatusLink* link = QBTWebStatusLink::sharedWebStatusLink())
        link->sendCrashLog(report.toUtf8(), QStringLiteral("(exception, no account id)"),
                           QStringLiteral("(exception, no email)"));
}

void QBTCanvasViewController::renderTabBarIfNeeded()
{
    // The image is made at most once per screen load: an existing image, or no screen, ends the
    // call.
    if (m_tabBarPixbuf || !m_fragment)
        return;
    // Only the first linking fragment that is a tab-bar menu is rendered. A renderer factory from
    // the document services takes precedence over the default renderer.
    for (const QBTFragmentPtr& linking : m_fragment->fragmentsWithForwardLinksHere()) {
        auto* menu = dynamic_cast<QBTMenuFragment*>(linking.get());
        if (!menu || menu->menuFormat() != QBTMenuFormatTabBar)
            continue;
        const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory();
        std::shared_ptr<QBTFragmentPreviewRendering> renderer;
        if (factory)
            renderer = factory();
        else
            renderer = std::make_shared<QBTFragmentPreviewRenderer>();
        if (renderer)
            replaceTabBar(renderer->renderKMPixelBufferForFragment(menu, m_fragment->screenFormatInEditing()));
        // The loop returns after the first tab bar even when no image came back; the buffer then
        // stays null, so the next render tries again.
        return;
    }
}

void QBTCanvasViewController::replaceTabBar(KMPixelBufferRef pixbuf)
{
    // The controller owns the buffer it is given and releases the one it replaces.
    if (m_tabBarPixbuf)
        KMPixelBufferRelease(m_tabBarPixbuf);
    m_tabBarPixbuf = pixbuf;
}

void QBTCanvasViewController::releaseTransforms()
{
    KMTransform3DRelease(m_latestImageToViewTransform);
    KMTransform3DRelease(m_latestViewToImageTransform);
    m_latestImageToViewTransform = nullptr;
    m_latestViewToImageTransform = nullptr;
}

QList<std::pair<TBNNode*, std::shared_ptr<JXTTileCache>>> QBTCanvasViewController::capturedRenderResults() const
{
    return m_capturedRenderResults;
}

void QBTCanvasViewController::_releaseCapturedRenderResults()
{
    // purge empties each cache; the serials are dropped with them.
    for (const auto& [node, cache] : m_capturedRenderResults)
        cache->purge();
    m_capturedRenderResults.clear();
    m_capturedSerials.clear();
}

void QBTCanvasViewController::_captureLatestRenderForNode(TBNNode* node)
{
    const QString method = ZW_METHOD_NAME;
    // With no node given, the node of the latest render is used.
    if (!node)
        node = m_latestRenderedNode;
    if (!m_patch)
        return;
    const QSizeF t = m_patch->tileSize();
    const QRectF origin(0, 0, t.width(), t.height());
    // The origin tile as a new standalone surface; it replaces the previous capture.
    const auto keepCopyOf = [&](KMTextureRef texture) {
        // The copy is made in RGBA8 at the tile size; if the surface cannot be made, the previous
        // capture stays.
        KMSurfaceRef capture = KMSurfaceCreate(uint32_t(t.width()), uint32_t(t.height()), kKMPixelFormat_RGBA8);
        if (!capture)
            return;
        if (texture)
            KMSurfaceCopyTexture(capture, texture);
        KMSurfaceRelease(m_latestRenderedTileCaptureSurf);
        m_latestRenderedTileCaptureSurf = capture;
    };

    // The tile as the latest render captured it, else as the node's own cache holds it.
    QVariant object;
    // If a node appears twice, the last match is used.
    for (const auto& [renderedNode, renderedCache] : m_capturedRenderResults) {
        if (renderedNode == node)
            object = renderedCache->objectForRegion(origin);
    }
    if (object.isNull()) {
        if (auto* vivuNode = dynamic_cast<VivuNode*>(node); vivuNode && vivuNode->tileCache())
            object = vivuNode->tileCache()->objectForRegion(origin);
    }
    // This renders one tile with the screen colour behind it, straight into the capture, and
    // returns whether or not that worked.
    if (object.isNull() && node) {
        // Neither holds it: the node renders the tile once, copied straight into the capture.
        bool captured = false;
        VivuRenderRequest request;
        request.patch = m_patch.get();
        request.output = node->primeOutput();
        request.backgroundImage = ZWVariant(_backgroundWithScreenColor());
        request.tileRegions = {origin};
        request.passCleanupList = false;
        request.logsSkippedRender = false;
        request.evaluationFailed = [&](const std::exception& failure, const QRectF&) {
            logEvaluationException(method, failure);
        };
        request.receiveTile = [&](const QRectF& region, const QVariant& tile) {
            if (KMTextureRef texture = VivuTextureOfTileObject(tile)) {
                keepCopyOf(texture);
                captured = true;
            } else {
                logUncapturedTile(tile, node, {}, region);
            }
        };
        if (VivuPerformRenderRequest(request) != VivuRenderOutcome::Rendered)
            ZWLog(QStringLiteral("** %s: unable to lock km context"), method);
        else if (!captured)
            ZWLog(QStringLiteral("%s: no texture for render object: %@"), method, QVariant());
        return;
    }

    // Copying from a cached tile needs surface access; without it the previous capture stays.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context"), method);
        return;
    }
    if (!object.isNull()) {
        KMTextureRef texture = VivuTextureOfTileObject(object);
        if (!texture) {
            ZWLog(QStringLiteral("%s: no texture for render object: %@"), method, object);
            return;
        }
        keepCopyOf(texture);
    } else {
        // No node: the screen colour.
        const auto colour = _backgroundWithScreenColor();
        keepCopyOf(colour ? VivuTextureOfTileObject(ZWVariant(colour)) : nullptr);
    }
}

void QBTCanvasViewController::_readRenderedTextureForWidgetPreview(const QVariant& renderedObject)
{
    const QString method = ZW_METHOD_NAME;
    KMTextureRef texture = VivuTextureOfTileObject(renderedObject);
    if (!texture) {
        ZWLog(QStringLiteral("** %s: no texture: %@"), method, renderedObject);
        return;
    }
    const uint32_t w = KMTextureGetWidth(texture);
    const uint32_t h = KMTextureGetHeight(texture);
    KMError error{};
    // A pixel buffer the size of the texture receives its contents, and the buffer is then turned
    // into an image.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, w, h, kKMPixelFormat_RGBA8, &error);
    // Either failure logs the error, frees it, and releases the buffer if one was made.
    if (!buffer || !KMTextureCopyContentsIntoPixelBuffer(texture, buffer, &error)) {
        ZWLog(QStringLiteral("** %s: could not copy texture to pixbuf: %i / %s"), method, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        if (buffer)
            KMPixelBufferRelease(buffer);
        return;
    }
    KMError convertError{};
    QImage image = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr, &convertError);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not convert pixbuf: %i / %s"), method, int(convertError.code),
              convertError.message ? convertError.message : "");
        KMErrorFree(&convertError);
    } else {
        // A failed conversion keeps the previous preview image.
        m_renderedWidgetPreviewImage = image;
    }
    KMPixelBufferRelease(buffer);
}

bool QBTCanvasViewController::_layerIsActive(const VivuLayer* layer) const
{
    // With no layer or no patch, the layer is inactive.
    if (!layer || !m_patch)
        return false;
    const std::optional<VivuParentChain> parents = m_patch->parentsForLayer(layer);
    // A layer with no parent chain in this patch is inactive.
    if (!parents || parents->isEmpty())
        return false;
    const qint64 frame = m_doc ? m_doc->currentFrame() : 0;
    // Any subpatch owner among the parents that gives no output at the current frame makes the
    // layer inactive; without a document, frame 0 is used.
    for (ZWObject* parent : *parents) {
        if (auto* owner = dynamic_cast<VivuSubpatchOwner*>(parent); owner && !owner->producesOutputAtFrame(frame))
            return false;
    }
    return true;
}
