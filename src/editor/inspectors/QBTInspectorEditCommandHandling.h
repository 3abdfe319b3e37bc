#pragma once

#include <QString>

class QObject;
class QWidget;

// An inspector that may take the window's edit commands ("copy:", "cut:", "paste:", "delete:",
// "duplicateSelected:") when the focus is inside it; the inspector host offers them to such inspectors
// before the window.
class QBTInspectorEditCommandHandling {
public:
    virtual ~QBTInspectorEditCommandHandling() = default;
    // True when the inspector took and performed the command.
    virtual bool handleAction(const QString& selector, QObject* sender, QWidget* window) = 0;
};
