#pragma once

#include "QBTShellWindows.h"

// The shell windows of an interactive launch: the script console is made at launch, its window
// loaded and hidden, so that it collects script output from the start; the welcome window is the
// shared one, and so is the support chat window.
class QBTEditorShellWindows : public QBTShellWindows {
public:
    void loadScriptConsole() override;
    // The shared welcome window, opened on its "setup" topic.
    bool isWelcomeWindowVisible() const override;
    void showWelcomeWindow() override;
    // The shared welcome window on its "gettingStarted" or "projectTemplates" topic.
    void showGettingStarted() override;
    void showProjectTemplates() override;
    // The shared support chat window, its chat panel open.
    void showSupportChat() override;
};
