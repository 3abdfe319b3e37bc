/*
 * Keeps one process-wide bar of momentary buttons built from command descriptions.
 * setCommandDescriptions deletes the panel's direct children, gives every button the width of the
 * widest title, stacks the buttons and tags each with its command index plus 100. A click goes to
 * commandAction, which maps the tag back into the stored command list. showOver reparents the
 * panel into the host's top-level window and places it there. The application-state connection
 * hides the bar while the application is inactive and brings it back afterwards.
 */
#include "QBTCanvasQuickToolsWindowController.h"

#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <cmath>

namespace {

// Made on demand by sharedController; existingController returns it without making one, so callers
// can check whether the bar exists.
QBTCanvasQuickToolsWindowController* sharedInstance = nullptr;

constexpr double kMargin = 2.0;
constexpr double kButtonHeight = 22.0;
constexpr double kButtonSpacing = 4.0;
constexpr double kMinimumWidth = 50.0;
constexpr int kInterfaceTint = 32;
constexpr int kFirstTag = 100;
constexpr double kFontSize = 10.0;

} // namespace

QBTCanvasQuickToolsWindowController& QBTCanvasQuickToolsWindowController::sharedController()
{
    if (!sharedInstance)
        sharedInstance = new QBTCanvasQuickToolsWindowController();
    return *sharedInstance;
}

QBTCanvasQuickToolsWindowController* QBTCanvasQuickToolsWindowController::existingController()
{
    return sharedInstance;
}

QBTCanvasQuickToolsWindowController::QBTCanvasQuickToolsWindowController()
{
    // Any state other than active counts as a deactivation, so a hidden or suspended application
    // also hides the bar.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            appDidActivate();
        else
            appDidDeactivate();
    });
}

QBTCanvasQuickToolsWindowController::~QBTCanvasQuickToolsWindowController()
{
    delete m_panel;
}

QWidget* QBTCanvasQuickToolsWindowController::window()
{
    // The panel has no parent until showOver puts it into a window. The guarded pointer lets it be
    // made again here once that window has deleted it.
    if (!m_panel) {
        m_panel = new QWidget;
        m_panel->setObjectName(QStringLiteral("quickToolsBar"));
        m_panel->setAttribute(Qt::WA_NoSystemBackground);
        m_panel->setAutoFillBackground(false);
        m_panel->setMinimumSize(20, 10);
        m_panel->setGeometry(0, 0, 180, 140);
        auto* opacity = new QGraphicsOpacityEffect(m_panel);
        opacity->setOpacity(0.95);
        m_panel->setGraphicsEffect(opacity);
        m_panel->hide();
    }
    return m_panel;
}

void QBTCanvasQuickToolsWindowController::setCommandDescriptions(const QList<QBTCanvasQuickToolsCommand>& commands)
{
    QWidget* panel = window();
    // The old buttons go with their menus and the items those owned.
    const QList<QWidget*> old = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleting a button also deletes its QMenu child, and with the menu the actions that the
    // previous call reparented into it.
    for (QWidget* child : old)
        delete child;

    const QFont font = ZWSystemFontOfSize(kFontSize);
    const QFontMetricsF metrics(font);
    double width = kMinimumWidth;
    for (const QBTCanvasQuickToolsCommand& command : commands) {
        const double t = metrics.horizontalAdvance(command.title);
        // Example: a 40-point title with a menu needs ceil(68) = 68 points. Titles under 22 points
        // with a menu, or under 32 without one, keep the 50-point minimum.
        width = std::max(width, std::ceil(t + (command.hasMenu() ? 28.0 : 18.0)));
    }
    const qsizetype n = commands.size();
    // Three commands give 2 + 3 × 26 + 2 = 82 points. The spacing after the last button is counted
    // too, so the top button ends up 6 points below the top edge.
    const double height = kMargin + double(n) * (kButtonHeight + kButtonSpacing) + kMargin;
    double y = kMargin;
    for (qsizetype i = 0; i < n; ++i) {
        // The loop runs in reverse: the last command is placed first, at the bottom, and the first
        // command ends up at the top.
        const qsizetype k = n - 1 - i;
        const QBTCanvasQuickToolsCommand& command = commands.at(k);
        auto* button = new ZWSegmentedControl(panel);
        button->setObjectName(QStringLiteral("quickToolsButton%1").arg(k));
        button->setSegmentCount(1);
        button->setControlSize(ZWSegmentedControl::SmallSize);
        button->setInterfaceTint(kInterfaceTint);
        button->setTrackingMode(ZWSegmentedControl::Momentary);
        button->setFont(font);
        button->setFontPointSize(kFontSize);
        button->setLabel(command.title, 0);
        button->setWidth(width, 0);
        if (command.hasMenu()) {
            auto* menu = new QMenu(button);
            menu->setTitle(QString());
            // A null entry is an action deleted since the command was built; it simply drops out
            // of the menu.
            for (const QPointer<QAction>& item : command.menuItems) {
                if (!item)
                    continue;
                // Reparenting hands ownership to the bar's menu. A submenu keeps its window flags,
                // because setParent without them would make it a plain child widget.
                item->setParent(menu);
                if (QMenu* submenu = item->menu())
                    submenu->setParent(menu, submenu->windowFlags());
                menu->addAction(item);
            }
            button->setMenu(menu, 0);
        }
        ZWSetViewTag(button, int(kFirstTag + k));
        // The control passes itself to the handler, so commandAction can read its tag.
        connect(button, &ZWSegmentedControl::action, this, [this](ZWSegmentedControl* control) { commandAction(control); });
        // Bottom-up placement carried into the panel's top-down coordinates.
        button->setGeometry(qRound(kMargin), qRound(height - y - kButtonHeight), qRound(width), qRound(kButtonHeight));
        button->show();
        y += kButtonHeight + kButtonSpacing;
    }
    const QPoint origin = panel->pos();
    panel->setMinimumSize(0, 0);
    // With no commands the panel becomes 54 × 4, which is below the first 20 × 10 minimum; that is
    // why the minimum is dropped first. The panel keeps its position.
    panel->setGeometry(origin.x(), origin.y(), qRound(width + 2 * kMargin), qRound(height));
    // The list is stored only after the buttons exist. commandAction indexes it by tag, so the
    // buttons and the list must describe the same commands.
    m_commands = commands;
}

void QBTCanvasQuickToolsWindowController::commandAction(QObject* sender)
{
    auto* widget = qobject_cast<QWidget*>(sender);
    if (!widget)
        return;
    // Tag 102 gives index 2. A widget without such a tag, or a tag beyond the current list, fails
    // the bounds check and does nothing.
    const qsizetype index = ZWViewTag(widget) - kFirstTag;
    if (index < 0 || index >= m_commands.size())
        return;
    // A copy keeps the command alive while it runs, even when it refills the bar.
    const QBTCanvasQuickToolsCommand command = m_commands.at(index);
    if (command.invocation)
        command.invocation();
}

bool QBTCanvasQuickToolsWindowController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

QWidget* QBTCanvasQuickToolsWindowController::hostWindow() const
{
    // The parent is the top-level window that showOver attached the panel to.
    return isVisible() ? m_panel->parentWidget() : nullptr;
}

void QBTCanvasQuickToolsWindowController::showOver(QWidget* host)
{
    if (!host)
        return;
    QWidget* panel = window();
    QWidget* top = host->window();
    // In Qt, changing a widget's parent hides it, so the parent is changed only when it differs.
    // The show() below makes the panel visible in either case.
    if (panel->parentWidget() != top)
        panel->setParent(top);
    repositionOver(host);
    panel->raise();
    panel->show();
}

void QBTCanvasQuickToolsWindowController::repositionOver(QWidget* host)
{
    if (!host || !m_panel)
        return;
    QWidget* top = m_panel->parentWidget() ? m_panel->parentWidget() : host->window();
    const QPoint topLeft = host->mapTo(top, QPoint(0, 0));
    // Example: a 400 × 300 host at (100, 50) in its window and a 58 × 82 panel put the panel at
    // (442, 263).
    m_panel->move(topLeft.x() + host->width() - m_panel->width(), topLeft.y() + host->height() - 5 - m_panel->height());
}

void QBTCanvasQuickToolsWindowController::hide()
{
    if (isVisible())
        m_panel->hide();
}

void QBTCanvasQuickToolsWindowController::appDidDeactivate()
{
    // Recorded before hiding, so a bar that was not visible at deactivation stays hidden when the
    // application returns.
    m_visibleAtDeactivation = isVisible();
    if (m_visibleAtDeactivation)
        m_panel->hide();
}

void QBTCanvasQuickToolsWindowController::appDidActivate()
{
    // Only a bar still attached to a window comes back; the flag is cleared in either case.
    if (m_visibleAtDeactivation && m_panel && m_panel->parentWidget())
        m_panel->show();
    m_visibleAtDeactivation = false;
}
