#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

class QBTClipPlacementChooserDelegate;
class QWidget;

// Asks where a new picture goes: a dialog, modal over its parent window, with "Draw Frame" (placement
// 1), "Fill Screen" (2) and "Cancel" (0). The delegate hears the choice once, after the dialog closed;
// it may delete the controller then.
class QBTClipPlacementChooserWindowController : public QObject {
    Q_OBJECT
public:
    enum : int { kPlacementCancelled = 0, kPlacementDrawFrame = 1, kPlacementFillScreen = 2 };

    explicit QBTClipPlacementChooserWindowController(QObject* parent = nullptr);
    ~QBTClipPlacementChooserWindowController() override;

    // Opens the chooser over `parentWindow` (modal to it); without one, logs and opens it modal to the
    // whole application.
    void runWithDelegate(QBTClipPlacementChooserDelegate* delegate, QWidget* parentWindow);

    // The buttons' actions: a placement button takes its tag as the placement; both end the chooser.
    void choosePlacementAction(QObject* sender);
    void cancelAction(QObject* sender);
    // Closes the chooser and tells the delegate the placement (the return code is not used).
    void sheetDidEnd(int returnCode);

    qint64 placement() const { return m_placement; }
    void setPlacement(qint64 placement) { m_placement = placement; }
    QBTClipPlacementChooserDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTClipPlacementChooserDelegate* delegate) { m_delegate = delegate; }

    // The dialog while it runs (null before and after).
    QDialog* window() const { return m_window; }

private:
    void buildWindow(QWidget* parentWindow);

    QBTClipPlacementChooserDelegate* m_delegate = nullptr;
    qint64 m_placement = kPlacementCancelled;
    QPointer<QDialog> m_window;
    bool m_running = false;
};
