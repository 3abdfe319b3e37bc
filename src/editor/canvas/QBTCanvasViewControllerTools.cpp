// The canvas's tools: choosing one, the settings strip that shows its settings, the point editing bar
// and the shape commands.

#include "QBTCanvasViewController.h"

#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuLayer.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWNotification.h"
#include "ZWPrompter.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

// Identifiers of the toolbar's items. They are compared with identifierOfSelectedItem and with
// m_oscLatestActiveTool.
const QString kVivuToolID_DrawShape = QStringLiteral("drawShape");
const QString kVivuToolID_DrawRect = QStringLiteral("drawRect");
const QString kVivuToolID_DrawOval = QStringLiteral("drawOval");
const QString kVivuToolID_DrawBrushStroke = QStringLiteral("drawBrushStroke");
const QString kVivuToolID_DrawLine = QStringLiteral("drawLine");
const QString kVivuToolID_GradientFill = QStringLiteral("gradient");
const QString kVivuToolID_ShapeComponentSelect = QStringLiteral("shapeComponentSelect");
const QString kVivuToolID_ShapeComponentDelete = QStringLiteral("shapeComponentDelete");
const QString kVivuToolID_ShapeComponentSubdivide = QStringLiteral("shapeComponentSubdivide");
const QString kVivuToolID_CreateOrEditText_Expanding = QStringLiteral("textExpanding");
const QString kVivuToolID_CreateOrEditText_Fixed = QStringLiteral("textFixed");

// Names of the notifications that the handlers further down respond to.
const QString kVivuLayerUIControllerDidEnterSubobjectSelectionNotification =
    QStringLiteral("VivuLayerUIControllerDidEnterSubobjectSelectionNotification");
const QString kVivuLayerUIControllerDidExitSubobjectSelectionNotification =
    QStringLiteral("VivuLayerUIControllerDidExitSubobjectSelectionNotification");
const QString kVivuShapeOSCDrawingFinishedNotification = QStringLiteral("VivuShapeOSCDrawingFinishedNotification");

namespace {

// The selection tool's identifier. It is also the fallback when a point tool cannot be used.
const QString kSelectTool = QStringLiteral("select");
// The settings panel starts this far from the controller view's left edge, right of the palette.
constexpr int kToolsPanelX = 34;
// Applied to the tool settings panel through a QGraphicsOpacityEffect.
constexpr double kToolsPanelOpacity = 0.95;
// Tags of the status view and the colour view, looked up inside the parent of the shape creation
// info label.
constexpr int kShapeCreationColourTag = 1105;
constexpr int kShapeCreationStatusTag = 1106;

} // namespace

// Null when there is no layer or when its layer UI controller is not a VivuCanvasEditingOSC.
std::shared_ptr<VivuCanvasEditingOSC> QBTCanvasViewController::controlOf(const std::shared_ptr<VivuLayer>& layer)
{
    return layer ? std::dynamic_pointer_cast<VivuCanvasEditingOSC>(layer->layerUIController()) : nullptr;
}

QString QBTCanvasViewController::oscActiveToolName() const
{
    // Empty when there is no toolbar controller.
    return m_toolbarController ? m_toolbarController->identifierOfSelectedItem() : QString();
}

void QBTCanvasViewController::setActiveToolName(const QString& toolName)
{
    m_toolbarController->selectItemWithIdentifier(toolName);
}

QStringList QBTCanvasViewController::oscActiveToolStack() const
{
    // Empty when no tool is selected. Otherwise it holds the tool, with shape component select on
    // top during subobject selection, for example {"select", "shapeComponentSelect"}.
    QStringList stack;
    const QString tool = oscActiveToolName();
    if (tool.isEmpty())
        return stack;
    stack.append(tool);
    if (m_inSubobjectSelection)
        stack.append(kVivuToolID_ShapeComponentSelect);
    return stack;
}

std::shared_ptr<VivuCanvasEditingOSC> QBTCanvasViewController::topmostSelectedLayerUIController() const
{
    // Walks backwards, so the last entry of m_selectedLayers counts as the topmost. Null layers,
    // inactive layers and layers without an editing control are passed over.
    for (qsizetype i = m_selectedLayers.size() - 1; i >= 0; --i) {
        const std::shared_ptr<VivuLayer>& layer = m_selectedLayers.at(i);
        if (!layer || !_layerIsActive(layer.get()))
            continue;
        if (auto control = controlOf(layer))
            return control;
    }
    return nullptr;
}

void QBTCanvasViewController::actionInViewController(QObject* viewController, const QVariant&, const QVariant&)
{
    // Only actions from the toolbar controller are handled.
    if (viewController != m_toolbarController)
        return;
    const QString tool = m_toolbarController->identifierOfSelectedItem();
    _updateToolViewForSelectedTool(tool);
    // The controls hear the tool chosen, also when a point tool fell back to selecting.
    for (const std::shared_ptr<VivuLayer>& layer : std::as_const(m_selectedLayers)) {
        if (auto control = controlOf(layer))
            control->updateForToolID(tool);
    }
    // Puts keyboard focus back on the canvas view after a toolbar click.
    m_vendrilView->setFocus(Qt::OtherFocusReason);
    _resetTrackingAreas();
    m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::showPointToolAlert()
{
    // An informational alert with a single button. It is attached to the container's window when
    // there is a container.
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = tr("Not in shape editing mode.");
    alert.informativeText =
        tr("This tool edits the individual points of a shape within a graphic element. To use this tool, you must "
           "first start editing the contents of an element.\n\nLook for the \"Edit Contents\" button in the Elements "
           "tab. That will take you into the Element Contents editing mode.");
    alert.buttons = {tr("Ok")};
    alert.window = m_container ? m_container->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

void QBTCanvasViewController::_showNoLayersSelectedAlert()
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = tr("No layers are selected");
    alert.informativeText = tr("To perform this command, a layer needs to be selected.");
    alert.buttons = {tr("OK")};
    alert.window = m_container ? m_container->window() : nullptr;
    ZWPrompter::current()->runAlert(alert);
}

void QBTCanvasViewController::_updateToolViewForSelectedTool(const QString& selectedTool)
{
    // While document UI updates are disabled, nothing changes, including the toolbar selection.
    if (_docUIUpdatesAreDisabled())
        return;
    QString tool = selectedTool;
    // Point selection and point deletion need a clip in focus. Without one, the alert is shown and
    // both the toolbar and the rest of this method switch to the selection tool.
    if (!m_clipInFocus && (tool == kVivuToolID_ShapeComponentSelect || tool == kVivuToolID_ShapeComponentDelete)) {
        showPointToolAlert();
        m_toolbarController->selectItemWithIdentifier(kSelectTool);
        tool = kSelectTool;
    }
    m_selectedToolInfoField->setText(_titleForTool(tool));
    _displayAdditionalDetailViewForShapeSubobjectSelection(false);
    // Runs before any box is placed. It finishes a shape only when leaving drawShape.
    _finishShapeIfDrawingToolIsActiveWithNewTool(tool);
    // Another tool ends a drawing still open in its new element.
    if (m_inTempClipFocus && tool != m_tempClipFocusTool)
        _endTemporaryClipFocus();

    // The selection tool's box goes into the strip, though the strip stays hidden for it.
    if (tool == kSelectTool)
        _placeToolsDetailView(m_layerToolsBox, nullptr);
    else
        m_layerToolsBox->hide();

    // Records whether any branch showed a settings box. If none did, the panel is hidden at the
    // end.
    bool hasSettings = false;
    if (tool == kVivuToolID_ShapeComponentSelect) {
        _setToolSettingsViewVisible(true);
        _placeToolsDetailView(nullptr, m_shapeToolsCtrl);
        hasSettings = true;
    } else {
        m_shapeToolsCtrl->removeToolsFromView();
    }
    if (tool == kVivuToolID_DrawShape) {
        _setToolSettingsViewVisible(true);
        _placeToolsDetailView(m_shapeCreationToolsBox, nullptr);
        hasSettings = true;
        updateShapeDrawColorSwatches();
        // Drawing needs a fragment. Without one, the info label explains why, and the status and
        // colour views are hidden.
        const bool canDraw = m_fragment != nullptr;
        m_shapeCreationInfo->setText(canDraw ? tr("Click to start drawing a new shape.")
                                             : tr("Can't draw here (create a block in Project Map first)"));
        m_shapeCreationFinishButton->hide();
        if (QWidget* box = m_shapeCreationInfo->parentWidget()) {
            for (int tag : {kShapeCreationStatusTag, kShapeCreationColourTag}) {
                if (QWidget* view = ZWViewWithTag(box, tag))
                    view->setVisible(canDraw);
            }
        }
    } else {
        m_shapeCreationToolsBox->hide();
    }
    // Each drawing tool that has settings and its box. The box of the selected tool is placed in
    // the strip, and every other box in the table is hidden.
    const std::pair<const QString*, QWidget*> boxes[] = {{&kVivuToolID_DrawBrushStroke, m_brushToolsBox},
                                                         {&kVivuToolID_DrawLine, m_lineToolsBox},
                                                         {&kVivuToolID_DrawRect, m_rectToolsBox},
                                                         {&kVivuToolID_GradientFill, m_gradientToolsBox}};
    for (const auto& [boxTool, box] : boxes) {
        if (tool == *boxTool) {
            _setToolSettingsViewVisible(true);
            _placeToolsDetailView(box, nullptr);
            hasSettings = true;
        } else {
            box->hide();
        }
    }
    if (!hasSettings)
        _setToolSettingsViewVisible(false);
    // The subobject bar is shown only for the selection tool during subobject selection. It was
    // hidden earlier in this method, so it reappears here.
    _displayAdditionalDetailViewForShapeSubobjectSelection(tool == kSelectTool && m_inSubobjectSelection);
    _resetTrackingAreas();
}

bool QBTCanvasViewController::toolSettingsVisible() const
{
    return m_toolsChildWindow && !m_toolsChildWindow->isHidden();
}

// The panel is created the first time it is shown, as a child of the container, and the settings
// strip is moved into it. Every call clears m_didHideToolsChildWindow, whether the panel is shown
// or hidden.
void QBTCanvasViewController::_setToolSettingsViewVisible(bool visible)
{
    if (visible) {
        if (!m_toolsChildWindow) {
            // An overlay panel of the canvas's view: it moves with its window on every desktop.
            m_toolsChildWindow = new QWidget(m_container);
            m_toolsChildWindow->setObjectName(QStringLiteral("toolSettingsPanel"));
            m_toolsChildWindow->setMinimumSize(20, 10);
            m_toolsChildWindow->resize(m_container->width(), m_toolSettingsSeparateView->height());
            auto* opacity = new QGraphicsOpacityEffect(m_toolsChildWindow);
            opacity->setOpacity(kToolsPanelOpacity);
            m_toolsChildWindow->setGraphicsEffect(opacity);
            m_toolSettingsSeparateView->setParent(m_toolsChildWindow);
            m_toolSettingsSeparateView->move(0, 0);
            m_toolSettingsSeparateView->show();
        }
        _repositionToolsChildWindow();
        m_toolsChildWindow->show();
        m_toolsChildWindow->raise();
    } else if (toolSettingsVisible()) {
        m_toolsChildWindow->hide();
    }
    m_didHideToolsChildWindow = false;
}

void QBTCanvasViewController::_repositionToolsChildWindow()
{
    if (!m_toolsChildWindow)
        return;
    // The panel starts at x = 34 and fills the rest of the container, but is never narrower than
    // its minimum of 20. For example, a 500-pixel container gives 466. Its height follows the
    // strip, at least 10.
    const int width = std::max(m_container->width() - kToolsPanelX, m_toolsChildWindow->minimumWidth());
    const int height = std::max(m_toolSettingsSeparateView->height(), m_toolsChildWindow->minimumHeight());
    m_toolsChildWindow->setGeometry(kToolsPanelX, 0, width, height);
    m_toolSettingsSeparateView->resize(width, m_toolSettingsSeparateView->height());
}

void QBTCanvasViewController::_placeToolsDetailView(QWidget* view, VivuCanvasShapeToolsController* controller)
{
    QWidget* strip = m_toolSettingsSeparateView;
    // A view already shown in the strip is left where it is. A hidden view is placed again.
    if (view && view->parentWidget() == strip && !view->isHidden())
        return;
    const QRect info = m_selectedToolInfoField->geometry();
    QRectF frame(info);
    // The frame starts 4 pixels to the right of the end of the tool's title text, measured in the
    // 10-point system font.
    frame.setX(info.x() + QFontMetricsF(ZWSystemFontOfSize(10)).horizontalAdvance(m_selectedToolInfoField->text()) + 4);
    // When the strip is the container itself, the frame goes just below the canvas view; otherwise
    // it starts 1 pixel from the strip's top.
    double y = strip == m_container ? m_vendrilView->geometry().bottom() + 1 : 1;
    // While the subobject bar is showing, the frame moves down by the bar's height.
    if (m_showingSubobjectSelectionTools)
        y += m_shapeToolsCtrl->toolsViewHeight();
    frame.moveTop(y);
    frame.setWidth(strip->width() - frame.x());
    frame.setHeight(info.height());
    if (view) {
        frame.setHeight(view->height());
        view->setParent(strip);
        view->setGeometry(frame.toRect());
        view->show();
        if (m_toolsChildWindow)
            m_toolsChildWindow->resize(m_toolsChildWindow->width(), view->height() + int(y));
        strip->resize(strip->width(), view->height() + int(y));
    } else if (controller) {
        // The controller lays its own tools out in the frame; the strip's height is left
        // unchanged.
        controller->placeToolsInView(strip, frame);
    }
    _repositionToolsChildWindow();
}

void QBTCanvasViewController::_displayAdditionalDetailViewForShapeSubobjectSelection(bool show)
{
    const double barHeight = m_shapeToolsCtrl->toolsViewHeight();
    // The space reserved above the view is 7 pixels shorter than the bar, which overlaps the
    // view's top edge by that amount. For example, a 30-pixel bar reserves 23 pixels.
    const double shrink = barHeight - 7.0;
    // Image pixels per view pixel, down the view.
    const double perViewPixel = imageUnitsForViewPixels(1.0);
    // m_showingSubobjectSelectionTools lets each branch run only on a real change. The pan added
    // on showing is taken away again on hiding.
    if (show && !m_showingSubobjectSelectionTools) {
        m_subobjectToolsSpace->setFixedHeight(int(std::lround(shrink)));
        m_subobjectToolsSpace->show();
        // Activating the layout now gives the reserved space its geometry before the bar is placed
        // over it.
        m_container->layout()->activate();
        // The bar lies over the space above the canvas view and its top edge.
        const QRect space = m_subobjectToolsSpace->geometry();
        m_shapeToolsCtrl->placeToolsInView(m_container, QRectF(space.x(), space.y(), space.width(), barHeight));
        if (QWidget* bar = m_shapeToolsCtrl->activeView())
            bar->raise();
        m_showingSubobjectSelectionTools = true;
        // Moves the pan by half of the reserved space, in image units.
        m_panY += shrink * perViewPixel * 0.5;
        _zoomOrPanNeedsDisplay();
    } else if (!show && m_showingSubobjectSelectionTools) {
        m_subobjectToolsSpace->hide();
        m_container->layout()->activate();
        m_shapeToolsCtrl->removeToolsFromView();
        m_showingSubobjectSelectionTools = false;
        m_panY -= shrink * perViewPixel * 0.5;
        _zoomOrPanNeedsDisplay();
    }
}

void QBTCanvasViewController::layerUIControllerDidEnterSubobjectSelection(const ZWNotification&)
{
    // Hiding the box first keeps _placeToolsDetailView from returning early, so the box is placed
    // into the strip again.
    m_layerToolsBox->hide();
    _placeToolsDetailView(m_layerToolsBox, nullptr);
    m_inSubobjectSelection = true;
    _displayAdditionalDetailViewForShapeSubobjectSelection(true);
    enqueueRender();
}

void QBTCanvasViewController::layerUIControllerDidExitSubobjectSelection(const ZWNotification&)
{
    m_inSubobjectSelection = false;
    _displayAdditionalDetailViewForShapeSubobjectSelection(false);
}

void QBTCanvasViewController::_finishShapeIfDrawingToolIsActiveWithNewTool(const QString& tool)
{
    // Acts only when the last active tool was drawShape and the new tool is a different one. An
    // empty tool name counts as different.
    if (m_oscLatestActiveTool != kVivuToolID_DrawShape || tool == kVivuToolID_DrawShape)
        return;
    const std::shared_ptr<VivuCanvasEditingOSC> control = topmostSelectedLayerUIController();
    auto* commands = dynamic_cast<VivuOSCShapeCommands*>(control.get());
    if (!commands)
        return;
    // The control is set up for the action before the finish command runs.
    _setupLayerUIControllerForAction(*control);
    commands->newShapeFinishAction(nullptr);
}

void QBTCanvasViewController::shapeOSCDrawingFinished(const ZWNotification&)
{
    // Rebuilds the strip as for drawShape after a shape has been finished.
    _updateToolViewForSelectedTool(kVivuToolID_DrawShape);
    m_shapeDrawFinished = true;
}

void QBTCanvasViewController::applyShapeToolAction(ZWSegmentedControl* sender)
{
    // Without a sender the segment is −1, and no command runs.
    const int segment = sender ? sender->selectedSegment() : -1;
    // Without a selection, the alert is shown and nothing else happens.
    if (m_selectedLayers.isEmpty()) {
        _showNoLayersSelectedAlert();
        return;
    }
    // Walks the selection backwards. Segment 0 selects all points and segment 1 subdivides the
    // selected points; any other segment only hands the undo manager to each control.
    for (qsizetype i = m_selectedLayers.size() - 1; i >= 0; --i) {
        const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(m_selectedLayers.at(i));
        if (!control)
            continue;
        // The undo manager is given to every control before the shape-command check, including
        // controls that are then skipped.
        control->setUndoManager(m_doc ? m_doc->undoManager() : nullptr);
        auto* commands = dynamic_cast<VivuOSCShapeCommands*>(control.get());
        if (!commands)
            continue;
        if (segment == 0)
            commands->selectAllPointsAction(this);
        else if (segment == 1)
            commands->subdivideSelectedPointsAction(this);
    }
}

void QBTCanvasViewController::convertShapePointsAction(QObject* sender)
{
    if (m_selectedLayers.isEmpty()) {
        _showNoLayersSelectedAlert();
        return;
    }
    // Only the first selected layer's points are converted.
    const std::shared_ptr<VivuCanvasEditingOSC> control = controlOf(m_selectedLayers.first());
    if (!control)
        return;
    control->setUndoManager(m_doc ? m_doc->undoManager() : nullptr);
    if (auto* commands = dynamic_cast<VivuOSCShapeCommands*>(control.get()))
        commands->convertSelectedPointsAction(sender);
}
