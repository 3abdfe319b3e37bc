// The map's two small aids: the project's custom help bubbles, kept beside the blocks they explain, and
// the shared quick tools bar with the section commands while a section is focused.

#include "QBTProjectGraphViewController.h"

#include "EDUICompNodeView.h"
#include "EDUICompositionView.h"
#include "QBTAppPatch.h"
#include "QBTCanvasQuickToolsWindowController.h"
#include "QBTCompViewController.h"
#include "QBTDocument.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphHelpView.h"
#include "QBTProjectMapSection.h"
#include "ZWLog.h"

#include <QAbstractButton>
#include <QGraphicsScene>
#include <cmath>

namespace projectmaphelp {

const QString kFragmentNameKey = QStringLiteral("fragmentName");
const QString kText1Key = QStringLiteral("text1");
const QString kText2Key = QStringLiteral("text2");
// A new bubble's frame (map coordinates, y up): x, height of the map pane less this, width, height.
constexpr double kNewBubbleX = 380;
constexpr double kNewBubbleBelowTop = 100;
constexpr double kNewBubbleWidth = 500;
constexpr double kNewBubbleHeight = 300;
// A bubble beside its block: this far right of 0.9 of the block's width, this far below its bottom.
constexpr double kBesideRight = 20;
constexpr double kBesideBelow = 180;

} // namespace projectmaphelp

// --- custom help

void QBTProjectGraphViewController::setTemplateInlineHelpVisible(bool visible)
{
    // Built-in template help is not offered; only the project's own bubbles are.
    if (visible)
        return;
    QBTAppPatch* patch = graph();
    if (!m_helpViewsBuilt && m_document && patch) {
        const QVariantList descriptions = m_document->customHelpViewDescs();
        if (!descriptions.isEmpty()) {
            m_helpViewsBuilt = true;
            for (const QVariant& description : descriptions) {
                if (std::optional<HelpEntry> entry = _createCustomHelpViewWithDesc(description.toMap(), *patch))
                    m_customHelpViews.append(*entry);
            }
            _placeHelpViews();
        }
    }
    if (m_customHelpViews.isEmpty())
        return;
    // The block views of the moment; a view already observed is observed once.
    for (const HelpEntry& entry : std::as_const(m_customHelpViews)) {
        if (entry.helpView)
            entry.helpView->setZValue(QBTProjectGraphHelpView::kZValue);
        if (EDUICompNodeView* view = m_compViewController->findNodeViewWithNode(entry.fragment.get()))
            connect(view, &EDUICompNodeView::frameDidChange, this, &QBTProjectGraphViewController::nodeViewFrameDidChange,
                    Qt::UniqueConnection);
    }
    _placeHelpViews();
}

std::optional<QBTProjectGraphViewController::HelpEntry>
QBTProjectGraphViewController::_createCustomHelpViewWithDesc(const QVariantMap& description, const QBTAppPatch& graph)
{
    const QString name = description.value(projectmaphelp::kFragmentNameKey).toString();
    TBNNodePtr fragment;
    // A description without a name (or not a dictionary at all) names no block.
    for (const TBNNodePtr& node : name.isEmpty() ? QList<TBNNodePtr>() : graph.allNodes()) {
        if (node && node->name() == name) {
            fragment = node;
            break;
        }
    }
    if (!fragment) {
        ZWLog(QStringLiteral("%s: unable to create help view, can't find fragment '%@'."), ZW_METHOD_NAME, name);
        return std::nullopt;
    }
    const double paneHeight = m_root->height();
    auto* bubble = new QBTProjectGraphHelpView(QRectF(projectmaphelp::kNewBubbleX,
                                                      paneHeight - projectmaphelp::kNewBubbleBelowTop,
                                                      projectmaphelp::kNewBubbleWidth, projectmaphelp::kNewBubbleHeight));
    bubble->setObjectName(QStringLiteral("helpBubble"));
    bubble->setHasArrow(true);
    bubble->setText1(description.value(projectmaphelp::kText1Key).toString());
    bubble->setText2(description.value(projectmaphelp::kText2Key).toString());
    m_compView->scene()->addItem(bubble);
    return HelpEntry{fragment, bubble};
}

void QBTProjectGraphViewController::_placeHelpViews()
{
    m_hideHelpButton->setVisible(!m_customHelpViews.isEmpty());
    for (const HelpEntry& entry : std::as_const(m_customHelpViews)) {
        QBTProjectGraphHelpView* bubble = entry.helpView.data();
        if (!bubble)
            continue;
        const EDUICompNodeView* view = m_compViewController->findNodeViewWithNode(entry.fragment.get());
        // A node without a block on the map (a member of a section not focused) has nothing to point at.
        if (m_customHelpHidden || !view) {
            bubble->hide();
            continue;
        }
        const QRectF block = QBTMapRectFromSceneRect(view->frameInScene());
        bubble->setFrameOrigin(QPointF(block.x() + std::round(0.9 * block.width()) + projectmaphelp::kBesideRight,
                                       block.y() - projectmaphelp::kBesideBelow));
        bubble->show();
    }
}

void QBTProjectGraphViewController::nodeViewFrameDidChange()
{
    _placeHelpViews();
}

void QBTProjectGraphViewController::hideCustomHelpAction(QObject* sender)
{
    const auto* control = qobject_cast<QAbstractButton*>(sender);
    m_customHelpHidden = control && control->isChecked();
    _placeHelpViews();
}

// --- quick tools

void QBTProjectGraphViewController::_showOrHideQuickTools()
{
    if (m_compView->selection().isEmpty() && !m_focusSection) {
        _hideQuickTools();
        return;
    }
    qsizetype sections = 0;
    if (QBTAppPatch* patch = graph()) {
        for (const TBNNodePtr& node : patch->allNodes())
            if (dynamic_cast<const QBTProjectMapSection*>(node.get()))
                ++sections;
    }
    QList<QBTCanvasQuickToolsCommand> commands;
    if (m_focusSection) {
        const QPointer<QBTProjectGraphViewController> map(this);
        if (sections > 1)
            commands.append({QStringLiteral("Jump to section..."), {}, [map] {
                                 if (map)
                                     map->jumpToSection(nullptr);
                             }});
        commands.append({QStringLiteral("Back to previous"), {}, [map] {
                             if (map)
                                 map->goBackFromSection(nullptr);
                         }});
    }
    QBTCanvasQuickToolsWindowController& bar = QBTCanvasQuickToolsWindowController::sharedController();
    bar.setCommandDescriptions(commands);
    if (bar.hostWindow() == m_root->window())
        _repositionQuickTools();
    else
        bar.showOver(m_root);
}

void QBTProjectGraphViewController::_repositionQuickTools()
{
    if (QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController())
        bar->repositionOver(m_root);
}

void QBTProjectGraphViewController::_hideQuickTools()
{
    QBTCanvasQuickToolsWindowController* bar = QBTCanvasQuickToolsWindowController::existingController();
    if (bar && bar->isVisible() && m_root && bar->hostWindow() == m_root->window())
        bar->hide();
}
