#pragma once

#include <QString>

// The application's own windows and menus as the launch meets them: the script console, the
// Create Block menu, the main menu and the welcome window. This base has none of them.
class QBTShellWindows {
public:
    virtual ~QBTShellWindows();

    // Makes the script console and loads its window without showing it.
    virtual void loadScriptConsole() {}
    // Builds the Create Block menu and puts it under its menu item.
    virtual void installCreateBlockMenu() {}
    // Adjusts the main menu: the sheet editor item, the items this edition does without, and the
    // application's name in the About, Hide and Quit items.
    virtual void adjustMainMenu(const QString& appDisplayName) {}
    // The welcome window.
    virtual bool isWelcomeWindowVisible() const { return false; }
    virtual void showWelcomeWindow() {}
    // The welcome window's pages.
    virtual void showGettingStarted() {}
    virtual void showProjectTemplates() {}
    virtual void showSupportChat() {}
};
