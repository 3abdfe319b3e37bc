#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QWidget;

// One button of the quick tools bar: its title and either the items of its menu or what a click runs
// (a callable taking no sender).
struct QBTCanvasQuickToolsCommand {
    QString title;
    QList<QPointer<QAction>> menuItems;
    std::function<void()> invocation;
    bool hasMenu() const { return !menuItems.isEmpty(); }
};

// The bar of buttons that float over the lower right of the canvas with the commands for the selection.
// One bar for the whole process: the canvas and the project map fill it with their own commands, so
// whichever filled it last owns its contents. Its panel is a child widget that the window showing it
// takes in as an overlay above its panes; the panel is made again when its window went away.
// Main thread only.
class QBTCanvasQuickToolsWindowController : public QObject {
    Q_OBJECT
public:
    static QBTCanvasQuickToolsWindowController& sharedController();
    // The shared bar when it was made, else none.
    static QBTCanvasQuickToolsWindowController* existingController();

    // The bar's panel (made on first use): no background of its own, drawn at 95 % opacity.
    QWidget* window();

    // Rebuilds the buttons: one shared width, max(50, ceil(title + 28)) with a menu and ceil(title + 18)
    // without, 22 points high, 2 points of margin, stacked from the bottom so that the first command is the
    // top button; tags k + 100. The panel becomes (w + 4) × (26 n + 4) points. The menu items pass to the
    // bar's menus, which own them until the next commands.
    void setCommandDescriptions(const QList<QBTCanvasQuickToolsCommand>& commands);
    const QList<QBTCanvasQuickToolsCommand>& commandDescriptions() const { return m_commands; }
    // The action of every button: runs the command whose index is the button's tag − 100, when it has an
    // invocation.
    void commandAction(QObject* sender);

    bool isVisible() const;
    // Shows the panel over `host`'s window and places it at the right of `host`, 5 points above its bottom.
    void showOver(QWidget* host);
    // Places the panel: right edges aligned with `host`, 5 points above its bottom edge.
    void repositionOver(QWidget* host);
    void hide();
    // The window the bar is shown in (none while hidden).
    QWidget* hostWindow() const;

    // The application resigned or became active: the bar hides while the application is inactive and
    // comes back after.
    void appDidDeactivate();
    void appDidActivate();
    bool wasVisibleWhenDeactivated() const { return m_visibleAtDeactivation; }

private:
    QBTCanvasQuickToolsWindowController();
    ~QBTCanvasQuickToolsWindowController() override;

    QPointer<QWidget> m_panel;
    QList<QBTCanvasQuickToolsCommand> m_commands;
    bool m_visibleAtDeactivation = false;
};
