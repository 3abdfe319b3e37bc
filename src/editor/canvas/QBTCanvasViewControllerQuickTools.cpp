// The quick tools bar that floats over the canvas's lower right with the commands for the selection, and
// the controls of the 3D blow-out view.

#include "QBTCanvasViewController.h"

#include "QBTCanvas3DBlowOutWindowController.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTCanvasVendrilView.h"
#include "QBTFragment.h"
#include "QBTScreenGuide.h"
#include "ZWSegmentedControl.h"
#include "ZWWidgetDrawing.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QWidgetAction>

namespace {

const QString kAlignmentInfo =
    QStringLiteral("These are shortcuts for commonly used alignments.\nFor more options, look in the Layout tab.");

// Builds an action with no parent, so the caller must parent it or hand it on. The represented
// object goes into the action's data and the tag into its dynamic property "tag". The empty key
// sequence leaves the item with no shortcut. When a callback is given, it is connected with the
// action itself as the context, so the connection ends when the action is deleted, and the
// callback receives the triggering action.
QAction* menuItem(const QString& title, const QVariant& representedObject, int tag, const std::function<void(QAction*)>& run)
{
    auto* item = new QAction(title);
    item->setData(representedObject);
    item->setProperty("tag", tag);
    item->setShortcut(QKeySequence());
    if (run)
        QObject::connect(item, &QAction::triggered, item, [item, run] { run(item); });
    return item;
}

} // namespace

// The closure holds only a QPointer, so a command fired after this controller is gone does
// nothing. Otherwise it routes the selector string through handleAction with no sender and no
// event.
std::function<void()> QBTCanvasViewController::_invocationForSelector(const QString& selector)
{
    QPointer<QBTCanvasViewController> canvas(this);
    return [canvas, selector] {
        if (canvas)
            canvas->handleAction(selector, nullptr, nullptr);
    };
}

void QBTCanvasViewController::_showOrHideQuickTools()
{
    // Counts every pass, whether the bar ends up shown or hidden.
    ++m_quickToolsRefreshCount;
    const bool hasSelection = !m_selectedLayers.isEmpty();
    const bool canGoBack = canGoBackInNestedStack();
    // The bar goes away when there is nothing to act on, while the 3D blow-out is on, or when
    // there is no canvas view to float over. For example, with no selection but a nested stack
    // that can go back, the bar shows only "Back to previous".
    if ((!hasSelection && !canGoBack) || m_render3DBlowOut || !m_vendrilView) {
        _hideQuickTools();
        return;
    }
    // Menu actions can outlive this controller inside the shared bar, so the callbacks hold a
    // QPointer and do nothing once it is cleared.
    QPointer<QBTCanvasViewController> canvas(this);
    const auto align = [canvas](QAction* item) {
        if (canvas)
            canvas->alignFromQuickTools(item);
    };
    const auto keyline = [canvas](QAction* item) {
        if (canvas)
            canvas->newKeylineFromQuickTools(item);
    };

    QList<QBTCanvasQuickToolsCommand> commands;
    if (hasSelection) {
        // The vertical guides of the screen, the master guides first.
        QList<QBTScreenGuidePtr> verticalGuides;
        // Only guides not parallel to the X axis are kept. Without a fragment, the keyline
        // submenus come out empty.
        if (m_fragment) {
            for (const QBTScreenGuidePtr& guide : m_fragment->screenGuidesIncludingMaster())
                if (guide && !guide->isParallelToXAxis())
                    verticalGuides.append(guide);
        }
        // Each call builds a new menu with its own actions parented to it, so the two keyline
        // submenus share nothing and their items are deleted with them. The tag tells
        // alignFromQuickTools which command was chosen: 0 for the left edge and 1 for the centre.
        const auto guideSubmenu = [&](int tag) {
            auto* submenu = new QMenu;
            submenu->setTitle(QString());
            for (const QBTScreenGuidePtr& guide : verticalGuides) {
                // The guide travels in the action's data, wrapped as a ZWObject, so the align
                // callback can read it back from the action.
                QAction* item = menuItem(guide->name(), ZWVariant(std::static_pointer_cast<ZWObject>(guide)), tag, align);
                item->setParent(submenu);
                submenu->addAction(item);
            }
            return submenu;
        };
        QBTCanvasQuickToolsCommand alignment;
        alignment.title = QStringLiteral("Align...");
        // The screen alignments carry a string key in their data and tag 0. The keyline alignments
        // instead carry a guide and get their tag from the submenu.
        alignment.menuItems.append(menuItem(QStringLiteral("Left edge to screen"), QStringLiteral("leftEdgeToScreen"), 0, align));
        alignment.menuItems.append(menuItem(QStringLiteral("Right edge to screen"), QStringLiteral("rightEdgeToScreen"), 0, align));
        alignment.menuItems.append(menuItem(QStringLiteral("Left & right edges to screen"),
                                            QStringLiteral("leftAndRightEdgesToScreen"), 0, align));
        // The parent items get no callback; only the entries of their submenus act.
        QAction* leftToKeyline = menuItem(QStringLiteral("Left edge to keyline..."), QVariant(), 0, nullptr);
        leftToKeyline->setMenu(guideSubmenu(0));
        alignment.menuItems.append(leftToKeyline);
        QAction* centreOnKeyline = menuItem(QStringLiteral("Center on keyline..."), QVariant(), 0, nullptr);
        centreOnKeyline->setMenu(guideSubmenu(1));
        alignment.menuItems.append(centreOnKeyline);
        auto* separator = new QAction;
        separator->setSeparator(true);
        alignment.menuItems.append(separator);
        // A widget action lets a non-clickable label sit inside the menu as explanatory text under
        // the separator.
        auto* info = new QWidgetAction(nullptr);
        auto* infoLabel = new QLabel(kAlignmentInfo);
        infoLabel->setObjectName(QStringLiteral("alignmentInfo"));
        infoLabel->setFont(ZWSystemFontOfSize(10, QFont::Medium));
        infoLabel->setContentsMargins(18, 2, 12, 2);
        QPalette palette = infoLabel->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.0f, 0.1f, 0.3f, 0.54f));
        infoLabel->setPalette(palette);
        info->setDefaultWidget(infoLabel);
        alignment.menuItems.append(info);
        commands.append(alignment);

        QBTCanvasQuickToolsCommand keylines;
        keylines.title = QStringLiteral("Create keyline...");
        // Disabled, so it serves only as a caption for the edge choices below it.
        QAction* heading = menuItem(QStringLiteral("New keyline attached to this element's:"), QVariant(), 0, nullptr);
        heading->setEnabled(false);
        keylines.menuItems.append(heading);
        keylines.menuItems.append(menuItem(QStringLiteral("Left edge"), QStringLiteral("newKeylineFromLeftEdge"), 0, keyline));
        keylines.menuItems.append(menuItem(QStringLiteral("Right edge"), QStringLiteral("newKeylineFromRightEdge"), 0, keyline));
        keylines.menuItems.append(
            menuItem(QStringLiteral("Horizontal center"), QStringLiteral("newKeylineAtHorizontalCenter"), 0, keyline));
        commands.append(keylines);

        // Unlike the menu commands, these have an empty menu list and run their invocation
        // directly.
        commands.append({QStringLiteral("Make nested block"), {}, _invocationForSelector(QStringLiteral("makeNestedBlockFromSelected:"))});
        commands.append({QStringLiteral("Make list"), {}, _invocationForSelector(QStringLiteral("makeRepeatingListFromSelected:"))});
    }
    if (canGoBack)
        commands.append({QStringLiteral("Back to previous"), {}, _invocationForSelector(QStringLiteral("goBackInNestedStack:"))});

    // One bar is shared by every canvas. If it already sits in this view's window, it only moves;
    // otherwise showOver moves it onto this view.
    QBTCanvasQuickToolsWindowController& bar = QBTCanvasQuickToolsWindowController::sharedController();
    bar.setCommandDescriptions(commands);
    if (bar.hostWindow() == m_vendrilView->window())
        _repositionQuickTools();
    else
        bar.showOver(m_vendrilView);
}

void QBTCanvasViewController::_hideQuickTools()
{
    // existingController does not create the bar. The host-window check keeps this canvas from
    // hiding a bar that is shown over another canvas's window.
    QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController();
    if (bar && bar->isVisible() && m_vendrilView && bar->hostWindow() == m_vendrilView->window())
        bar->hide();
}

void QBTCanvasViewController::_repositionQuickTools()
{
    // Does nothing if the bar has never been created.
    if (QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController())
        bar->repositionOver(m_vendrilView);
}

// --- the 3D blow-out view

void QBTCanvasViewController::toggle3DBlowOutAction(QObject*)
{
    // The flag must flip before _showOrHideQuickTools runs, because that method hides the bar
    // while the blow-out is on. Segment 1 of the segmented control means on.
    m_render3DBlowOut = !m_render3DBlowOut;
    if (m_render3DBlowOutSeg)
        m_render3DBlowOutSeg->setSelectedSegment(m_render3DBlowOut ? 1 : 0);
    // Captured render groups are dropped so that the next render rebuilds them for the new mode.
    m_capturedLayerRenderGroups.clear();
    enqueueRender();
    _showOrHideQuickTools();
    if (!m_render3DBlowOut) {
        _hide3DBlowOutControls();
        return;
    }
    // The panel controller is made once, on the first switch to the blow-out, and is kept
    // afterwards. It is only hidden when the blow-out is turned off.
    if (!m_3DBlowOutWinCtrl) {
        m_3DBlowOutWinCtrl = std::make_unique<QBTCanvas3DBlowOutWindowController>(this);
        QWidget* panel = m_3DBlowOutWinCtrl->window();
        Q_UNUSED(panel);
        // Blocks the slider's signals while its starting value is set, so that filling it in is
        // not reported as a user change. The blocker lifts at the end of this block.
        const QSignalBlocker quiet(m_3DBlowOutWinCtrl->zoomSlider());
        m_3DBlowOutWinCtrl->zoomSlider()->setValue(int(m_3DBlowOutDepthLevel));
        m_3DBlowOutWinCtrl->setDisplayed3DBlowOutMode(m_3DBlowOutRenderMode);
    }
    _show3DBlowOutControls();
}

void QBTCanvasViewController::set3DBlowOutZoomLevel(qint64 level)
{
    // Changing the depth only marks the view for redrawing; unlike the toggle, it queues no new
    // render.
    m_3DBlowOutDepthLevel = level;
    if (m_vendrilView)
        m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::set3DBlowOutMode(quint64 mode)
{
    m_3DBlowOutRenderMode = mode;
    if (m_vendrilView)
        m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::_show3DBlowOutControls()
{
    if (!m_render3DBlowOut || !m_3DBlowOutWinCtrl || !m_vendrilView)
        return;
    QWidget* panel = m_3DBlowOutWinCtrl->window();
    QWidget* top = m_vendrilView->window();
    // Reparents the panel to the canvas view's top-level window only if it is not already there.
    // It is then placed before being raised and shown, so it never appears at a stale spot.
    if (panel->parentWidget() != top)
        panel->setParent(top);
    _reposition3DBlowOutControlsChildWindow();
    panel->raise();
    panel->show();
}

void QBTCanvasViewController::_hide3DBlowOutControls()
{
    // Only hides the panel; its controller is kept for the next toggle.
    if (m_3DBlowOutWinCtrl && m_3DBlowOutWinCtrl->window()->isVisible())
        m_3DBlowOutWinCtrl->window()->hide();
}

void QBTCanvasViewController::_reposition3DBlowOutControlsChildWindow()
{
    if (!m_3DBlowOutWinCtrl || !m_vendrilView)
        return;
    QWidget* panel = m_3DBlowOutWinCtrl->window();
    // Positions are computed in the panel's parent, falling back to the view's top-level window
    // before the first reparenting.
    QWidget* top = panel->parentWidget() ? panel->parentWidget() : m_vendrilView->window();
    const QPoint topLeft = m_vendrilView->mapTo(top, QPoint(0, 0));
    // Aligns the panel's right edge with the view's right edge and its bottom 5 pixels above the
    // view's bottom. For example, a 800×600 view at (100, 50) and a 200×40 panel put the panel at
    // (700, 605).
    panel->move(topLeft.x() + m_vendrilView->width() - panel->width(),
                topLeft.y() + m_vendrilView->height() - 5 - panel->height());
}
