#pragma once

#include <QObject>
#include <QPointer>

#include "ZWSegmentedControl.h"

#include <QSlider>

class QWidget;

class QBTCanvasViewController;

// The controls of the canvas's 3D blow-out view: a depth slider and a two-way mode switch on a panel
// with the quick tools bar's settings (no background, 95 % opacity, text in white at 0.8). The panel
// is a child widget that the canvas's window takes in as an overlay.
class QBTCanvas3DBlowOutWindowController : public QObject {
    Q_OBJECT
public:
    explicit QBTCanvas3DBlowOutWindowController(QBTCanvasViewController* delegate);
    ~QBTCanvas3DBlowOutWindowController() override;

    QWidget* window();
    QSlider* zoomSlider() const { return m_zoomSlider; }
    ZWSegmentedControl* modeSeg() const { return m_modeSeg; }
    QBTCanvasViewController* delegate() const { return m_delegate; }
    void setDelegate(QBTCanvasViewController* delegate) { m_delegate = delegate; }

    // Sends the slider's value to the canvas as its depth level.
    void setZoomAction(QObject* sender);
    // Sends mode 1 for segment 0 and mode 0 for segment 1.
    void selectModeAction(QObject* sender);
    // Shows mode 0 as segment 1 and any other mode as segment 0.
    void setDisplayed3DBlowOutMode(quint64 mode);

private:
    void build();

    QPointer<QWidget> m_panel;
    QPointer<QSlider> m_zoomSlider;
    QPointer<ZWSegmentedControl> m_modeSeg;
    QBTCanvasViewController* m_delegate = nullptr;
};
