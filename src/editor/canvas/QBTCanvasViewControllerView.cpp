// The canvas controller's view, built in code: the palette and the colour picker left of the canvas
// view, the control bar under it, the tool settings strip and its boxes.

#include "QBTCanvasViewController.h"

#include "QBTCanvasResizerWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTFragment.h"
#include "VivuCanvasShapeToolsController.h"
#include "VivuColorPicker.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWImageNamed.h"
#include "ZWMainQueue.h"
#include "ZWMenuModel.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWSetTextColorForControl.h"
#include "ZWUIKeys.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tool table: palette order, identifier, label (rows 4–11), icon base name, key, tool tip, title.
struct CanvasTool {
    // Matched against tool names by _titleForTool and given to the palette as each item's
    // identifier.
    const char* identifier;
    // May be null. buildToolPalette then adds no label key for the item. Two entries share
    // "pathSel".
    const char* label;
    // A base name only. buildToolPalette appends "_inv" before loading the image.
    const char* icon;
    const char* key;
    const char* toolTip;
    const char* title;
};

// Each entry becomes one palette item, in this order, so reordering the rows reorders the palette.
// The title can differ from the tool tip: "gradient" shows "Fill Shape" as its title but "Gradient
// Fill Shape" as its tip.
const CanvasTool kCanvasTools[] = {
    {"select", nullptr, "ui_tool_arrow", "a", "Select / Move\n\nShortcut key: A", "Select / Move"},
    {"zoom", nullptr, "ui_tool_zoom", "z", "Zoom\n\nShortcut key: Z", "Zoom"},
    {"pan", nullptr, "ui_tool_pan", "h", "Pan\n\nShortcut key: H", "Pan"},
    {"drawShape", "draw", "ui_tool_pen", "p", "Draw Shape\n\nShortcut key: P", "Draw Shape"},
    {"drawRect", "rect", "ui_tool_rect", "r", "Draw Rectangle\n\nShortcut key: R", "Draw Rectangle"},
    {"drawOval", "oval", "ui_tool_oval", "o", "Draw Ellipse\n\nShortcut key: O", "Draw Ellipse"},
    {"drawBrushStroke", "brush", "ui_tool_brush", "b", "Draw Brush Strokes\n\nShortcut key: B", "Draw Brush Strokes"},
    {"drawLine", "line", "ui_tool_line", "u", "Draw Line\n\nShortcut key: U", "Draw Line"},
    {"gradient", "gradient", "ui_tool_gradient", "g", "Gradient Fill Shape\n\nShortcut key: G", "Fill Shape"},
    {"shapeComponentSelect", "pathSel", "ui_tool_whitearrow", "s", "Select Shape Points\n\nShortcut key: S",
     "Select Shape Points"},
    {"shapeComponentDelete", "pathSel", "ui_tool_whitearrow_minus", "d", "Delete Shape Points\n\nShortcut key: D",
     "Delete Shape Points"},
    {"textExpanding", nullptr, "ui_tool_text_expanding", "t", "Create Expanding Text\n\nShortcut key: T",
     "Expanding Text"},
    {"textFixed", nullptr, "ui_tool_text_box", "y", "Create Fixed Text\n\nShortcut key: Y", "Fixed-Size Text"},
};

// Given to both segmented controls in the control bar, the zoom segment and the 2D/3D switch.
constexpr int kInterfaceTint = 32;
// Tags from which the controls' texts take the bar's colours.
constexpr int kControllerViewTextTag = 872;
// loadView colours direct children of the settings holders that have a tag of at least this value.
// Lower tags keep their own colour.
constexpr int kSettingsTextTag = 1100;
// Both shape-box tags are above kSettingsTextTag, so the colour pass also reaches these group
// widgets.
constexpr int kShapeCreationColourTag = 1105;
constexpr int kShapeCreationStatusTag = 1106;

// A checkable, auto-raised button with no signal connected. Each caller connects clicked to its
// own action.
QToolButton* toggleButton(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

// A settings box: its controls in a row, the height of the strip.
QWidget* settingsBox(const QString& name)
{
    // Made without a parent. buildToolSettingsBoxes later moves every box into the settings strip.
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The strip has no layout, so this resize is what gives the box its size there. At 22 high it
    // fits inside the 24-high strip.
    box->resize(400, 22);
    return box;
}

// The tag puts the label in the colour pass in loadView, which uses it to pick the label's text
// colour.
QLabel* boxLabel(const QString& text, int tag)
{
    auto* label = new QLabel(text);
    ZWSetViewTag(label, tag);
    return label;
}

} // namespace

// Linear search through kCanvasTools by identifier. For example, "gradient" returns "Fill Shape".
// A name matching no row returns an empty string.
QString QBTCanvasViewController::_titleForTool(const QString& tool)
{
    for (const CanvasTool& entry : kCanvasTools) {
        if (tool == QLatin1String(entry.identifier))
            return QString::fromUtf8(entry.title);
    }
    return QString(QLatin1String(""));
}

// Builds the whole canvas view. The order of calls matters: buildControlBar and
// buildToolSettingsBoxes must run before their checkboxes are set below, buildToolPalette before
// the palette width and the delayed tool update read m_toolbarController, and the shape tools
// controller before the colour pass reads m_shapeAuxToolsBox.
void QBTCanvasViewController::loadView()
{
    // The view: the palette column and the canvas view side by side, the control bar under them.
    m_container = new QWidget;
    // The outer column holds the canvas row, which gets stretch 1, above the control bar, which
    // takes only its own height.
    m_container->setObjectName(QStringLiteral("canvas"));
    auto* column = new QVBoxLayout(m_container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    m_paletteColumn = new QWidget(m_container);
    m_paletteColumn->setObjectName(QStringLiteral("paletteColumn"));
    row->addWidget(m_paletteColumn);
    // Over the canvas view, the space the point editing bar takes while it shows.
    auto* canvasColumn = new QVBoxLayout;
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    m_subobjectToolsSpace = new QWidget(m_container);
    m_subobjectToolsSpace->setObjectName(QStringLiteral("subobjectToolsSpace"));
    // Hidden at start, so it takes no height until it is shown.
    m_subobjectToolsSpace->hide();
    canvasColumn->addWidget(m_subobjectToolsSpace);
    m_vendrilView = new QBTCanvasVendrilView(m_container);
    m_vendrilView->setObjectName(QStringLiteral("vendrilView"));
    // The canvas view gets stretch 1 under the hidden space, so it fills the column.
    canvasColumn->addWidget(m_vendrilView, 1);
    row->addLayout(canvasColumn, 1);
    auto* bar = new QWidget(m_container);
    bar->setObjectName(QStringLiteral("controlBar"));
    // The bar never widens the canvas: what does not fit is cut off.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(bar);
    buildControlBar(bar);
    setView(m_container);

    // The settings strip: the tool's title at its left, the box of the tool right of it.
    m_toolSettingsSeparateView = new QWidget;
    m_toolSettingsSeparateView->setObjectName(QStringLiteral("toolSettingsStrip"));
    // A free-standing widget outside m_container. Its boxes and the title label are placed by
    // geometry, not by a layout.
    m_toolSettingsSeparateView->resize(400, 24);
    m_selectedToolInfoField = new QLabel(m_toolSettingsSeparateView);
    m_selectedToolInfoField->setObjectName(QStringLiteral("selectedToolInfoField"));
    m_selectedToolInfoField->setFont(ZWSystemFontOfSize(10));
    // The title label sits at x 6 in a 22-high slot, the same height as a settings box.
    m_selectedToolInfoField->setGeometry(6, 1, 300, 22);
    buildToolSettingsBoxes();

    // Display and snap flags from the user's defaults (saved at once when missing).
    readViewAndSnapFlags();
    // Needs buildToolSettingsBoxes to have run, since that is where this checkbox is created.
    m_rectCreateFixedCheckbox->setChecked(true);
    m_vendrilView->setDelegate(this);
    m_vendrilView->setValue(true, QStringLiteral("isDocumentCanvas"));
    // The flag and its checkbox are set together so that the two start out in agreement. The same
    // holds for the device override pair below.
    m_autoselectLayers = true;
    m_autoselectLayerCheckbox->setChecked(true);
    m_autocreateDeviceOverrides = true;
    m_autocreateDeviceOverrideCheckbox->setChecked(true);

    m_shapeToolsCtrl = new VivuCanvasShapeToolsController(this);
    m_shapeToolsCtrl->setDelegate(this);
    m_shapeToolsCtrl->setOnionSkinEnabled(false);
    // Onion skin starts disabled, with a frame count of 2 and 2.
    m_shapeToolsCtrl->setOnionSkinFramesBackward(2, 2);
    // Read here, before the colour pass, which lists this box among the holders it colours.
    m_shapeAuxToolsBox = m_shapeToolsCtrl->shapeAuxToolsBox();

    buildToolPalette();

    // The zoom segment carries the pop-up's menu.
    auto* zoomMenu = new QMenu(m_zoomSeg);
    // Rebuilds the pop-up's items as menu actions. Each action captures its index: the third item,
    // "100%", captures 2, sets the pop-up to index 2, then runs the same setZoomFactorAction as
    // picking from the pop-up.
    for (int i = 0; i < m_zoomPopup->menuModel().count(); ++i) {
        QAction* item = zoomMenu->addAction(m_zoomPopup->menuModel().itemAt(i).title());
        connect(item, &QAction::triggered, this, [this, i] {
            m_zoomPopup->setCurrentIndex(i);
            setZoomFactorAction(m_zoomPopup);
        });
    }
    // Attaches the menu to segment 0, the only segment buildControlBar gives the zoom control.
    m_zoomSeg->setMenu(zoomMenu, 0);
    m_zoomSeg->setInterfaceTint(kInterfaceTint);
    m_render3DBlowOutSeg->setInterfaceTint(kInterfaceTint);

    // The applied tool once the view has settled.
    ZWMainQueue::after(0.2, this, [this] { _updateToolViewForSelectedTool(m_toolbarController->identifierOfSelectedItem()); });

    // The colour picker under the palette, inset by 4 points.
    const int paletteWidth = m_toolbarController->view()->sizeHint().width();
    // With a palette width of 60, the picker is 52 by 56. Centred horizontally, it leaves 4 on
    // each side.
    m_colorPicker = new VivuColorPicker(QRectF(0, 0, paletteWidth - 8, paletteWidth - 4), m_paletteColumn);
    m_colorPicker->setObjectName(QStringLiteral("colorPicker"));
    m_colorPicker->setFixedSize(paletteWidth - 8, paletteWidth - 4);
    auto* paletteLayout = new QVBoxLayout(m_paletteColumn);
    paletteLayout->setContentsMargins(0, 2, 0, 0);
    paletteLayout->setSpacing(0);
    paletteLayout->addWidget(m_toolbarController->view(), 0, Qt::AlignTop | Qt::AlignLeft);
    paletteLayout->addSpacing(6);
    paletteLayout->addWidget(m_colorPicker, 0, Qt::AlignTop | Qt::AlignHCenter);
    // The stretch pins the palette and picker to the top of the column.
    paletteLayout->addStretch(1);
    // The column never makes the canvas taller: a short canvas cuts the palette off.
    m_paletteColumn->setFixedWidth(paletteWidth);
    // The fixed width keeps the column exactly as wide as the palette. The ignored vertical policy
    // lets the canvas row set the height.
    m_paletteColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_colorPicker->setDelegate(this);
    readColorPickerDefaults();

    // The view accepts these four drag types: the three custom type names and "text/uri-list".
    m_vendrilView->registerForDraggedTypes({QStringLiteral("com.tavrin.assetsReference"), QStringLiteral("text/uri-list"),
                                            QStringLiteral("com.tavrin.trackClassDesc"),
                                            QStringLiteral("com.tavrin.propertyDesc")});
    m_vendrilView->setAcceptsTouchEvents(true);

    // Starting zoom and pan.
    if (m_fragment && (m_fragment->supportsLandscapeLayouts() || m_fragment->supportsPortraitLayouts())) {
        // Writes the increment for 0.35 directly and offsets the pan to -400, -100, rather than
        // going through _setZoomIncrementFromNonMouse as the other branch does.
        m_zoomIncrement = _zoomIncrementFromFactor(0.35);
        m_panX = -400;
        m_panY = -100;
    } else {
        _setZoomIncrementFromNonMouse(_zoomIncrementFromFactor(0.3));
    }
    // Runs after either branch, so the zoom controls show the starting factor.
    _updateZoomDisplay();

    // Stroke widths as scrub fields.
    m_brushStrokeWidth->setIncrement(1.0);
    m_brushStrokeWidth->setDoubleValue(4.0);
    m_lineStrokeWidth->setIncrement(1.0);
    m_lineStrokeWidth->setDoubleValue(2.0);
    m_brushVaryStrokeCheckbox->setChecked(true);

    m_resizerWindowController = std::make_unique<QBTCanvasResizerWindowController>();
    // The 3D blow-out starts at depth level 3 and render mode 0.
    m_3DBlowOutDepthLevel = 3;
    m_3DBlowOutRenderMode = 0;

    // Text colours of the labelled controls.
    for (QWidget* child : m_container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children of the container are checked, and only tags of at least
        // kControllerViewTextTag are coloured.
        if (ZWViewTag(child) >= kControllerViewTextTag)
            ZWSetTextColorForControl(ZWGreyColor(1.0, 0.68), child);
    }
    // The strip itself and every settings box get the same pass. A holder that is null, such as an
    // aux box the shape tools controller did not supply, is skipped.
    for (QWidget* holder : {m_toolSettingsSeparateView, m_layerToolsBox, m_shapeCreationToolsBox, m_brushToolsBox,
                            m_lineToolsBox, m_rectToolsBox, m_gradientToolsBox, m_shapeAuxToolsBox}) {
        if (!holder)
            continue;
        for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Skipped here: children tagged below kSettingsTextTag, and labels that show a pixmap
            // rather than text.
            if (ZWViewTag(child) < kSettingsTextTag || (qobject_cast<QLabel*>(child) && !qobject_cast<QLabel*>(child)->pixmap().isNull()))
                continue;
            const QFont font = child->font();
            // Bold text, or text larger than 9 points, gets 0.68 as the second colour value.
            // Everything else gets 0.45.
            const bool strong = font.pointSizeF() > 9.0 || font.bold();
            ZWSetTextColorForControl(ZWGreyColor(1.0, strong ? 0.68 : 0.45), child);
        }
    }

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // Each token is kept in m_ownObservations. Both handlers capture this and forward the
    // notification to the matching controller method.
    m_ownObservations.push_back(center.observe(kVivuLayerUIControllerDidEnterSubobjectSelectionNotification, nullptr,
                                               [this](const ZWNotification& n) { layerUIControllerDidEnterSubobjectSelection(n); }));
    m_ownObservations.push_back(center.observe(kVivuLayerUIControllerDidExitSubobjectSelectionNotification, nullptr,
                                               [this](const ZWNotification& n) { layerUIControllerDidExitSubobjectSelection(n); }));
}

// The zoom controls and the 2D/3D switch go straight into the bar. All other controls go into a
// nested widget that can be squeezed.
void QBTCanvasViewController::buildControlBar(QWidget* bar)
{
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);

    m_zoomSeg = new ZWSegmentedControl(bar);
    m_zoomSeg->setObjectName(QStringLiteral("zoomSeg"));
    // A single segment, 58 wide. loadView later attaches the zoom menu to it.
    m_zoomSeg->setSegmentCount(1);
    m_zoomSeg->setWidth(58, 0);
    layout->addWidget(m_zoomSeg);
    m_zoomPopup = new ZWPopUpButton(bar);
    m_zoomPopup->setObjectName(QStringLiteral("zoomPopup"));
    ZWMenuModel zoomMenu;
    // Six fixed zoom steps, from 25% to 400%. Their order gives the indices that loadView's menu
    // actions capture.
    for (const char* title : {"25%", "50%", "100%", "200%", "300%", "400%"})
        zoomMenu.addItem(QString::fromLatin1(title));
    m_zoomPopup->setMenuModel(zoomMenu);
    connect(m_zoomPopup, &ZWPopUpButton::action, this, [this](ZWPopUpButton* popUp) { setZoomFactorAction(popUp); });
    layout->addWidget(m_zoomPopup);
    m_zoomField = new QLineEdit(bar);
    m_zoomField->setObjectName(QStringLiteral("zoomField"));
    m_zoomField->setFixedWidth(54);
    // The field only applies its value when Return is pressed. It passes itself as the sender, as
    // the pop-up does.
    connect(m_zoomField, &QLineEdit::returnPressed, this, [this] { setZoomFactorAction(m_zoomField); });
    layout->addWidget(m_zoomField);

    m_render3DBlowOutSeg = new ZWSegmentedControl(bar);
    m_render3DBlowOutSeg->setObjectName(QStringLiteral("render3DBlowOutSeg"));
    m_render3DBlowOutSeg->setSegmentCount(2);
    m_render3DBlowOutSeg->setLabel(tr("2D"), 0);
    m_render3DBlowOutSeg->setLabel(tr("3D"), 1);
    m_render3DBlowOutSeg->setSelectedSegment(0);
    // "3D" switches the blow-out view on, "2D" off.
    connect(m_render3DBlowOutSeg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* seg) {
        // Acts only when the chosen segment differs from the current state. With m_render3DBlowOut
        // false, choosing segment 1 toggles it on, while choosing segment 0 again does nothing.
        if ((seg->selectedSegment() == 1) != m_render3DBlowOut)
            toggle3DBlowOutAction(seg);
    });
    // The switch keeps its size when the bar is short of room, and comes right after the zoom so that a
    // narrow canvas still shows it.
    m_render3DBlowOutSeg->setMinimumSize(m_render3DBlowOutSeg->sizeHint());
    layout->addWidget(m_render3DBlowOutSeg);

    // The other controls share what room is left: on a narrow canvas they are squeezed there, never
    // over the zoom or the switch.
    auto* rest = new QWidget(bar);
    rest->setObjectName(QStringLiteral("controlBarRest"));
    // The ignored horizontal policy lets this widget shrink below its contents. Stretch 1 gives it
    // whatever width the fixed-size controls leave.
    rest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(rest, 1);
    // From here on, both the parent and the layout are the nested widget's, so every control below
    // lands inside it.
    bar = rest;
    layout = new QHBoxLayout(rest);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_showGridButton = toggleButton(tr("Grid"), QStringLiteral("showGridButton"), bar);
    m_showGuidesButton = toggleButton(tr("Guides"), QStringLiteral("showGuidesButton"), bar);
    m_showTriggeredClipsButton = toggleButton(tr("Triggered"), QStringLiteral("showTriggeredClipsButton"), bar);
    for (QAbstractButton* button : {m_showGridButton, m_showGuidesButton, m_showTriggeredClipsButton}) {
        // The three visibility buttons share one action. Each passes itself so the action can tell
        // which one was clicked. The two snap buttons below work the same way.
        connect(button, &QAbstractButton::clicked, this, [this, button] { toggleVisibleElementsAction(button); });
        layout->addWidget(button);
    }
    m_snapToGridButton = toggleButton(tr("Snap Grid"), QStringLiteral("snapToGridButton"), bar);
    m_snapToGuidesButton = toggleButton(tr("Snap Guides"), QStringLiteral("snapToGuidesButton"), bar);
    for (QAbstractButton* button : {m_snapToGridButton, m_snapToGuidesButton}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { toggleSnapAction(button); });
        layout->addWidget(button);
    }

    m_autokeyframeButton = toggleButton(tr("Autokey"), QStringLiteral("autokeyframeButton"), bar);
    connect(m_autokeyframeButton, &QAbstractButton::clicked, this, [this] { toggleAutokeyframeAction(m_autokeyframeButton); });
    layout->addWidget(m_autokeyframeButton);
    m_autokeyframeAffectedPropsPopup = new ZWPopUpButton(bar);
    m_autokeyframeAffectedPropsPopup->setObjectName(QStringLiteral("autokeyframeAffectedPropsPopup"));
    ZWMenuModel propsMenu;
    propsMenu.addItem(tr("All Properties"));
    propsMenu.addItem(tr("Transform Only"));
    // The pop-up's indices follow this order: 0 is all properties, 1 transform only, 2 shapes
    // only.
    propsMenu.addItem(tr("Shapes Only"));
    m_autokeyframeAffectedPropsPopup->setMenuModel(propsMenu);
    connect(m_autokeyframeAffectedPropsPopup, &ZWPopUpButton::action, this,
            [this](ZWPopUpButton* popUp) { selectAutokeyframePropertyMaskAction(popUp); });
    layout->addWidget(m_autokeyframeAffectedPropsPopup);

    m_autoselectLayerCheckbox = new QCheckBox(tr("Auto-select"), bar);
    m_autoselectLayerCheckbox->setObjectName(QStringLiteral("autoselectLayerCheckbox"));
    connect(m_autoselectLayerCheckbox, &QCheckBox::clicked, this,
            [this] { toggleAutoselectLayersAction(m_autoselectLayerCheckbox); });
    layout->addWidget(m_autoselectLayerCheckbox);
    m_autocreateDeviceOverrideCheckbox = new QCheckBox(tr("Per-Format"), bar);
    m_autocreateDeviceOverrideCheckbox->setObjectName(QStringLiteral("autocreateDeviceOverrideCheckbox"));
    connect(m_autocreateDeviceOverrideCheckbox, &QCheckBox::clicked, this,
            [this] { toggleAutocreateDeviceOverrideAction(m_autocreateDeviceOverrideCheckbox); });
    layout->addWidget(m_autocreateDeviceOverrideCheckbox);

    m_bgSeg = new ZWSegmentedControl(bar);
    m_bgSeg->setObjectName(QStringLiteral("bgSeg"));
    m_bgSeg->setSegmentCount(2);
    m_bgSeg->setLabel(tr("Light"), 0);
    m_bgSeg->setLabel(tr("Dark"), 1);
    m_bgSeg->setFixedHeight(18);
    layout->addWidget(m_bgSeg);

    m_deviceInfoField = new QLabel(bar);
    m_deviceInfoField->setObjectName(QStringLiteral("deviceInfoField"));
    // Stretch 1 gives the device info label whatever width is left at the end of the row.
    layout->addWidget(m_deviceInfoField, 1);
}

void QBTCanvasViewController::buildToolSettingsBoxes()
{
    m_layerToolsBox = settingsBox(QStringLiteral("layerToolsBox"));

    m_shapeCreationToolsBox = settingsBox(QStringLiteral("shapeCreationToolsBox"));
    // The cast relies on settingsBox always building a QHBoxLayout.
    auto* shape = static_cast<QHBoxLayout*>(m_shapeCreationToolsBox->layout());
    m_shapeFillCheckbox = new QCheckBox(tr("Fill"));
    // Fill starts on and stroke starts off.
    m_shapeFillCheckbox->setChecked(true);
    m_shapeFillImageView = new QLabel;
    m_shapeFillImageView->setObjectName(QStringLiteral("shapeFillImageView"));
    m_shapeStrokeCheckbox = new QCheckBox(tr("Stroke"));
    m_shapeStrokeImageView = new QLabel;
    m_shapeStrokeImageView->setObjectName(QStringLiteral("shapeStrokeImageView"));
    // Groups the fill and stroke controls with their images in one tagged row.
    auto* colours = new QWidget;
    ZWSetViewTag(colours, kShapeCreationColourTag);
    auto* coloursLayout = new QHBoxLayout(colours);
    coloursLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(m_shapeFillCheckbox), static_cast<QWidget*>(m_shapeFillImageView),
                            static_cast<QWidget*>(m_shapeStrokeCheckbox), static_cast<QWidget*>(m_shapeStrokeImageView)})
        coloursLayout->addWidget(widget);
    m_shapeCreationInfo = boxLabel(QString(), kSettingsTextTag);
    m_shapeCreationInfo->setObjectName(QStringLiteral("shapeCreationInfo"));
    m_shapeCreationFinishButton = new QPushButton(tr("Finish"));
    m_shapeCreationFinishButton->setObjectName(QStringLiteral("shapeCreationFinishButton"));
    connect(m_shapeCreationFinishButton, &QPushButton::clicked, this, [this] { finishShapeAction(m_shapeCreationFinishButton); });
    auto* status = new QWidget;
    ZWSetViewTag(status, kShapeCreationStatusTag);
    shape->addWidget(colours);
    shape->addWidget(status);
    shape->addWidget(m_shapeCreationInfo);
    shape->addWidget(m_shapeCreationFinishButton);
    // The stretch keeps the box's controls packed to the left.
    shape->addStretch(1);

    m_rectToolsBox = settingsBox(QStringLiteral("rectToolsBox"));
    m_rectCreateFixedCheckbox = new QCheckBox(tr("Fixed shape"));
    m_rectToolsBox->layout()->addWidget(m_rectCreateFixedCheckbox);

    // The stroke widths are scrub fields in the places of plain fields.
    const auto widthField = [](QWidget* box, const QString& title, const QString& name) {
        box->layout()->addWidget(boxLabel(title, kSettingsTextTag));
        auto* field = new QLineEdit;
        field->setObjectName(name);
        field->setFixedWidth(44);
        box->layout()->addWidget(field);
        return ZWReplaceInputFieldWithNumberScrubField(field, 2);
    };
    m_brushToolsBox = settingsBox(QStringLiteral("brushToolsBox"));
    m_brushStrokeWidth = widthField(m_brushToolsBox, tr("Width:"), QStringLiteral("brushStrokeWidth"));
    m_brushVaryStrokeCheckbox = new QCheckBox(tr("Vary width"));
    m_brushToolsBox->layout()->addWidget(m_brushVaryStrokeCheckbox);
    m_lineToolsBox = settingsBox(QStringLiteral("lineToolsBox"));
    // Only the brush box gets a vary-width checkbox. The line box holds the width alone.
    m_lineStrokeWidth = widthField(m_lineToolsBox, tr("Width:"), QStringLiteral("lineStrokeWidth"));

    m_gradientToolsBox = settingsBox(QStringLiteral("gradientToolsBox"));
    m_gradientFillTypeSeg = new ZWSegmentedControl;
    m_gradientFillTypeSeg->setSegmentCount(3);
    m_gradientFillTypeSeg->setLabel(tr("Solid"), 0);
    m_gradientFillTypeSeg->setLabel(tr("Linear"), 1);
    m_gradientFillTypeSeg->setLabel(tr("Radial"), 2);
    // Solid, index 0, is selected at start.
    m_gradientFillTypeSeg->setSelectedSegment(0);
    m_gradientToolsBox->layout()->addWidget(m_gradientFillTypeSeg);

    // A box is in the strip while it is shown there; the strip keeps the others hidden.
    for (QWidget* box : {m_layerToolsBox, m_shapeCreationToolsBox, m_rectToolsBox, m_brushToolsBox, m_lineToolsBox,
                         m_gradientToolsBox}) {
        // The strip has no layout, so the boxes keep the size settingsBox gave them. All start
        // hidden. m_shapeAuxToolsBox comes from the shape tools controller and is not moved here.
        box->setParent(m_toolSettingsSeparateView);
        box->hide();
    }
}

void QBTCanvasViewController::buildToolPalette()
{
    QVariantList items;
    for (const CanvasTool& tool : kCanvasTools) {
        QVariantMap item;
        // A missing image leaves the item without an icon key rather than storing a null image.
        const QImage icon = ZWImageNamed(QString::fromLatin1(tool.icon) + QStringLiteral("_inv"));
        if (!icon.isNull())
            item.insert(kZWUIKey_Icon, icon);
        item.insert(kZWUIKey_Identifier, QString::fromLatin1(tool.identifier));
        if (tool.label)
            item.insert(kZWUIKey_Label, QString::fromLatin1(tool.label));
        item.insert(QStringLiteral("shortcutKey"), QString::fromLatin1(tool.key));
        item.insert(QStringLiteral("toolTip"), QString::fromUtf8(tool.toolTip));
        items.append(item);
    }
    m_toolbarController = new ZWGToolbarViewController_cocoa(this);
    // The items must be set before the toolbar controller loads its view. The delegate is attached
    // only once the view exists.
    m_toolbarController->setToolbarItems(items);
    m_toolbarController->loadView();
    m_toolbarController->view()->setObjectName(QStringLiteral("toolPalette"));
    m_toolbarController->setDelegate(this);
}

QWidget* QBTCanvasViewController::toolSettingsBoxForTool(const QString& tool) const
{
    // "select" is compared as a literal, while the other tools use the kVivuToolID constants. Any
    // tool matching none of these gets nullptr, meaning it has no settings box.
    if (tool == QLatin1String("select"))
        return m_layerToolsBox;
    if (tool == kVivuToolID_DrawShape)
        return m_shapeCreationToolsBox;
    if (tool == kVivuToolID_DrawRect)
        return m_rectToolsBox;
    if (tool == kVivuToolID_DrawBrushStroke)
        return m_brushToolsBox;
    if (tool == kVivuToolID_DrawLine)
        return m_lineToolsBox;
    if (tool == kVivuToolID_GradientFill)
        return m_gradientToolsBox;
    return nullptr;
}
