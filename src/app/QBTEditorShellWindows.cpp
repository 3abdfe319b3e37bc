#include "QBTEditorShellWindows.h"

#include "QBTScriptCommandLineWindowController.h"

void QBTEditorShellWindows::loadScriptConsole()
{
    QBTScriptCommandLineWindowController::sharedController();
}
