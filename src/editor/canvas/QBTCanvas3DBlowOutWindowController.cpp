/*
 * Builds the 3D blow-out overlay panel on first use and translates between its controls and the
 * canvas view controller's depth level and mode. window() builds the panel once;
 * setDisplayed3DBlowOutMode calls it first so the mode switch exists before it is set. User
 * changes go from the slider and the switch to the delegate, and nothing is sent while the
 * delegate is null.
 */
#include "QBTCanvas3DBlowOutWindowController.h"

#include "QBTCanvasViewController.h"
#include "ZWSegmentedControl.h"
#include "ZWSetTextColorForControl.h"
#include "ZWWidgetDrawing.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

QBTCanvas3DBlowOutWindowController::QBTCanvas3DBlowOutWindowController(QBTCanvasViewController* delegate)
    : m_delegate(delegate)
{
}

QBTCanvas3DBlowOutWindowController::~QBTCanvas3DBlowOutWindowController()
{
    // The panel is created without a parent, so the controller deletes it; if it was destroyed
    // elsewhere, QPointer reads null and the delete does nothing.
    delete m_panel;
}

QWidget* QBTCanvas3DBlowOutWindowController::window()
{
    // Built on first request only; later calls return the same panel.
    if (!m_panel)
        build();
    return m_panel;
}

void QBTCanvas3DBlowOutWindowController::build()
{
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("blowOutControls"));
    m_panel->setAttribute(Qt::WA_NoSystemBackground);
    m_panel->setAutoFillBackground(false);
    m_panel->setMinimumSize(20, 10);
    auto* opacity = new QGraphicsOpacityEffect(m_panel);
    opacity->setOpacity(0.95);
    m_panel->setGraphicsEffect(opacity);
    auto* layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    auto* depthLabel = new QLabel(tr("Depth"), m_panel);
    depthLabel->setFont(ZWSystemFontOfSize(10));
    layout->addWidget(depthLabel);
    m_zoomSlider = new QSlider(Qt::Horizontal, m_panel);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    // Ten depth steps, 1 to 10, each with its own tick mark.
    m_zoomSlider->setRange(1, 10);
    m_zoomSlider->setTickPosition(QSlider::TicksBelow);
    m_zoomSlider->setTickInterval(1);
    m_zoomSlider->setFixedWidth(110);
    // The lambda passes the slider itself, so the sender check in setZoomAction succeeds.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { setZoomAction(m_zoomSlider); });
    layout->addWidget(m_zoomSlider);
    m_modeSeg = new ZWSegmentedControl(m_panel);
    m_modeSeg->setObjectName(QStringLiteral("modeSeg"));
    m_modeSeg->setSegmentCount(2);
    m_modeSeg->setControlSize(ZWSegmentedControl::SmallSize);
    m_modeSeg->setLabel(tr("Front"), 0);
    m_modeSeg->setLabel(tr("Back"), 1);
    // The signal carries the control, which becomes selectModeAction's sender.
    connect(m_modeSeg, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* control) { selectModeAction(control); });
    layout->addWidget(m_modeSeg);
    // Only direct children (the label, the slider and the switch) get the text colour.
    for (QWidget* child : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        ZWSetTextColorForControl(ZWGreyColor(1.0, 0.8), child);
    // Sizing to the contents before hiding gives the panel its final size before it is shown as an
    // overlay.
    m_panel->adjustSize();
    m_panel->hide();
}

void QBTCanvas3DBlowOutWindowController::setZoomAction(QObject* sender)
{
    if (auto* slider = qobject_cast<QSlider*>(sender); slider && m_delegate)
        m_delegate->set3DBlowOutZoomLevel(slider->value());
}

void QBTCanvas3DBlowOutWindowController::selectModeAction(QObject* sender)
{
    if (auto* seg = qobject_cast<ZWSegmentedControl*>(sender); seg && m_delegate)
        m_delegate->set3DBlowOutMode(seg->selectedSegment() == 0 ? 1 : 0);
}

void QBTCanvas3DBlowOutWindowController::setDisplayed3DBlowOutMode(quint64 mode)
{
    // Builds the panel when needed so m_modeSeg is not null; for example, mode 2 shows segment 0.
    window();
    m_modeSeg->setSelectedSegment(mode == 0 ? 1 : 0);
}
