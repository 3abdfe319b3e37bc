#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QBTCanvasResizerView;

// The resize marker: a 20 × 20-point frameless, transparent tool window floating over the others and
// showing a blue disc. It hides while the application is inactive and comes back when it is active
// again. The canvas makes one when its view loads; nothing shows it yet.
class QBTCanvasResizerWindowController : public QObject {
    Q_OBJECT
public:
    explicit QBTCanvasResizerWindowController(QObject* parent = nullptr);
    ~QBTCanvasResizerWindowController() override;

    QWidget* window() const { return m_window; }
    QBTCanvasResizerView* resizerView() const { return m_view; }

private:
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> m_window;
    QBTCanvasResizerView* m_view = nullptr;
    bool m_hiddenByDeactivation = false;
};
