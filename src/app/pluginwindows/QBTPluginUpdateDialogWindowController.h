#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// The small window shown, window-modal over the plug-in manager, while a plug-in update downloads: the
// plug-in's name and a busy progress indicator.
class QBTPluginUpdateDialogWindowController {
public:
    explicit QBTPluginUpdateDialogWindowController(QWidget* parent);
    ~QBTPluginUpdateDialogWindowController();
    QBTPluginUpdateDialogWindowController(const QBTPluginUpdateDialogWindowController&) = delete;
    QBTPluginUpdateDialogWindowController& operator=(const QBTPluginUpdateDialogWindowController&) = delete;

    QWidget* window() const { return m_window; }
    QLabel* pluginName() const { return m_pluginName; }
    QProgressBar* progressInd() const { return m_progress; }

    // Shows the window with the name, modal to its parent window.
    void beginModalSessionWithName(const QString& name);
    void endModalSession();

private:
    QPointer<QWidget> m_window;
    QLabel* m_pluginName = nullptr;
    QProgressBar* m_progress = nullptr;
};
