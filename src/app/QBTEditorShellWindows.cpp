/*
 * Routes the shell-window requests of an interactive launch to the shared welcome, script console
 * and support chat window controllers.
 */
#include "QBTEditorShellWindows.h"

#include "QBTIntercomWindowController.h"
#include "QBTScriptCommandLineWindowController.h"
#include "QBTWelcomeWindowController.h"

void QBTEditorShellWindows::loadScriptConsole()
{
    // The answer is discarded; asking for the shared controller is what makes the console.
    QBTScriptCommandLineWindowController::sharedController();
}

bool QBTEditorShellWindows::isWelcomeWindowVisible() const
{
    // Checks that the shared controller exists first, so asking about visibility never creates the
    // welcome window.
    return QBTWelcomeWindowController::hasSharedWelcomeWindowController()
        && QBTWelcomeWindowController::sharedWelcomeWindowController()->isVisible();
}

void QBTEditorShellWindows::showWelcomeWindow()
{
    QBTWelcomeWindowController* welcome = QBTWelcomeWindowController::sharedWelcomeWindowController();
    // Asking for the shared controller makes it if it does not exist yet.
    welcome->showStartTab();
}

void QBTEditorShellWindows::showGettingStarted()
{
    QBTWelcomeWindowController::sharedWelcomeWindowController()->showGettingStarted();
}

void QBTEditorShellWindows::showProjectTemplates()
{
    QBTWelcomeWindowController::sharedWelcomeWindowController()->showProjectTemplates();
}

void QBTEditorShellWindows::showSupportChat()
{
    QBTIntercomWindowController::sharedController()->openIntercomAction();
}
