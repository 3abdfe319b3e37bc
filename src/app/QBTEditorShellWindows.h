#pragma once

#include "QBTShellWindows.h"

// The shell windows of an interactive launch: the script console is made at launch, its window
// loaded and hidden, so that it collects script output from the start.
class QBTEditorShellWindows : public QBTShellWindows {
public:
    void loadScriptConsole() override;
};
