#pragma once

#include <QPointer>
#include <QWidget>

// The window that holds the canvas while it is detached from its project window: titled "Editing
// Canvas", resizable and minimizable but not closable. The user's close request is ignored (the canvas
// goes back with Attach); only closeForRejoin closes it.
class QBTSeparatedCanvasWindow : public QWidget {
public:
    // A window whose content has the geometry `content`, on screen coordinates.
    explicit QBTSeparatedCanvasWindow(const QRect& content);
    ~QBTSeparatedCanvasWindow() override;

    // Puts the view in as the window's whole content (flexible in both directions).
    void setCanvasView(QWidget* view);
    // Takes the view out again (it is no longer a child of the window), or null.
    QWidget* takeCanvasView();
    // Closes the window for the canvas to go back.
    void closeForRejoin();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> m_canvasView;
    bool m_closingForRejoin = false;
};
