#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QProgressBar;
class QWidget;

// A small window with a busy bar, shown while sheets reload from their web services. It runs modal
// to its parent window, or modal to the application without one, and takes no mouse input; stop()
// ends it.
class QBTDataSheetLoadingProgressWindowController : public QObject {
    Q_OBJECT
public:
    QBTDataSheetLoadingProgressWindowController();
    ~QBTDataSheetLoadingProgressWindowController() override;

    QDialog* window() const { return m_window; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    // True while it runs in a modal session of its own (no parent window).
    bool runsInOwnModalSession() const { return m_ownModalSession; }

    void runWithParentWindow(QWidget* parent);
    void stop();

private:
    QPointer<QDialog> m_window;
    QProgressBar* m_progressIndicator = nullptr;
    bool m_ownModalSession = false;
};
