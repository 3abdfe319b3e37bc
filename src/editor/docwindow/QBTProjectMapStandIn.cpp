#include "QBTProjectMapStandIn.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTDocumentServices.h"
#include "QBTDocumentWindowController.h"
#include "QBTFragment.h"
#include "QBTProjectNotifications.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "QBTScreenPictureView.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kTileWidth = QBTProjectMapStandIn::kPictureWidth + 20;
constexpr int kSpacing = 12;

QWidget* makeTile(const std::shared_ptr<QBTFragment>& screen, std::shared_ptr<QBTFragmentPreviewRendering> renderer,
                  QBTScreenPictureView** picture)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("screenTile"));
    tile->setFixedWidth(kTileWidth);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    const QBTMobileScreenFormat format = screen->defaultScreenFormat();
    const QSizeF pixels = screen->renderSizeForFormat(format).value_or(QBTMobileScreenFormatResolutionInPixels(format));
    const std::weak_ptr<QBTFragment> weakScreen = screen;
    *picture = new QBTScreenPictureView(std::move(renderer), [weakScreen]() {
        std::shared_ptr<QBTFragment> shown = weakScreen.lock();
        return std::pair(shown, shown ? shown->defaultScreenFormat() : QBTMobileScreenFormat(0));
    });
    (*picture)->setFixedSize(QBTScreenPictureView::fittedSize(
        pixels, QSize(QBTProjectMapStandIn::kPictureWidth, QBTProjectMapStandIn::kPictureHeight)));
    column->addWidget(*picture, 0, Qt::AlignHCenter);

    auto* name = new QLabel(screen->name());
    name->setObjectName(QStringLiteral("screenName"));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setWordWrap(true);
    column->addWidget(name);
    return tile;
}

} // namespace

// Lays the tiles out again when the scrolled area changes width.
class QBTProjectMapStandIn::WidthWatcher : public QObject {
public:
    explicit WidthWatcher(QBTProjectMapStandIn& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_owner.arrangeTiles();
        return false;
    }

private:
    QBTProjectMapStandIn& m_owner;
};

// A double click on a tile opens its screen; a press on the grid's background, outside every tile,
// is a click on the map.
class QBTProjectMapStandIn::ClickWatcher : public QObject {
public:
    explicit ClickWatcher(QBTProjectMapStandIn& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::MouseButtonDblClick) {
            const qsizetype index = m_owner.m_tiles.indexOf(widget);
            if (index < 0 || !m_owner.m_document || !m_owner.m_document->appPatch())
                return false;
            const QList<TBNNodePtr>& screens = m_owner.m_screens;
            if (index < screens.size())
                m_owner.openScreen(std::dynamic_pointer_cast<QBTFragment>(screens.at(index)));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && widget == m_owner.scrollArea()->widget()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            for (const QWidget* tile : m_owner.m_tiles) {
                if (tile->geometry().contains(at))
                    return false;
            }
            if (m_owner.m_delegate)
                m_owner.m_delegate->projectMapClicked();
            return true;
        }
        return false;
    }

private:
    QBTProjectMapStandIn& m_owner;
};

QBTProjectMapStandIn::QBTProjectMapStandIn()
    : m_widthWatcher(std::make_unique<WidthWatcher>(*this)), m_clickWatcher(std::make_unique<ClickWatcher>(*this))
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("projectMapStandIn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    column->setSpacing(2 * kSpacing);
    m_grid = new QGridLayout;
    m_grid->setSpacing(kSpacing);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addLayout(m_grid);
    m_otherBlocks = new QVBoxLayout;
    m_otherBlocks->setSpacing(2);
    column->addLayout(m_otherBlocks);
    column->addStretch(1);
    scroll->setWidget(content);
    content->installEventFilter(m_clickWatcher.get());
    scroll->viewport()->installEventFilter(m_widthWatcher.get());
    setView(scroll);
}

QBTProjectMapStandIn::~QBTProjectMapStandIn()
{
    m_alive.reset();
    // The view goes first: its watcher refers to this pane.
    setView(nullptr);
}

QScrollArea* QBTProjectMapStandIn::scrollArea() const
{
    return static_cast<QScrollArea*>(view());
}

QStringList QBTProjectMapStandIn::otherBlockLines() const
{
    QStringList lines;
    for (const QLabel* label : m_blockLines)
        lines.append(label->text());
    return lines;
}

void QBTProjectMapStandIn::clear()
{
    qDeleteAll(m_tiles);
    qDeleteAll(m_blockLines);
    m_tiles.clear();
    m_pictures.clear();
    m_screens.clear();
    m_blockLines.clear();
    m_columns = 0;
}

void QBTProjectMapStandIn::openScreen(const std::shared_ptr<QBTFragment>& screen)
{
    if (!m_delegate || !m_document || !m_delegate->fragmentInEditingShouldChange(screen.get()))
        return;
    m_delegate->fragmentInEditingWillChange();
    m_document->setFragmentInEditing(screen.get());
    m_delegate->fragmentInEditingDidChange();
}

void QBTProjectMapStandIn::setDocument(QBTDocument* document)
{
    m_document = document;
    m_graphObservation = ZWNotificationToken();
    QBTAppPatch* graph = document ? document->appPatch() : nullptr;
    if (graph)
        m_graphObservation = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph), [this](const ZWNotification&) { scheduleRebuild(); });
    rebuild();
}

QRectF QBTProjectMapStandIn::visibleMapRect() const
{
    const QScrollArea* scroll = scrollArea();
    const QSize size = scroll->viewport()->size();
    return QRectF(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(), size.width(), size.height());
}

void QBTProjectMapStandIn::scheduleRebuild()
{
    // Never inside the handler of a tile's own event.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    const std::weak_ptr<bool> alive = m_alive;
    ZWMainQueue::async([this, alive] {
        if (alive.expired())
            return;
        m_rebuildScheduled = false;
        rebuild();
    });
}

void QBTProjectMapStandIn::rebuild()
{
    clear();
    QBTAppPatch* graph = m_document ? m_document->appPatch() : nullptr;
    if (!graph)
        return;
    if (!m_renderer) {
        const QBTDocumentServices::PreviewRendererFactory& factory = QBTDocumentServices::previewRendererFactory();
        m_renderer = factory ? std::shared_ptr<QBTFragmentPreviewRendering>(factory()) : nullptr;
    }
    QWidget* content = scrollArea()->widget();
    for (const TBNNodePtr& node : graph->fragments()) {
        auto screen = std::dynamic_pointer_cast<QBTFragment>(node);
        if (!screen)
            continue;
        QBTScreenPictureView* picture = nullptr;
        QWidget* tile = makeTile(screen, m_renderer, &picture);
        tile->setParent(content);
        tile->installEventFilter(m_clickWatcher.get());
        m_tiles.append(tile);
        m_screens.append(node);
        m_pictures.append(picture);
    }
    for (const TBNNodePtr& node : graph->allNodes()) {
        if (dynamic_cast<const QBTFragment*>(node.get()))
            continue;
        const auto* root = dynamic_cast<const QBTAppPatchRootNode*>(node.get());
        const QString name = root ? root->appDisplayName() : node->name();
        auto* line = new QLabel(QStringLiteral("%1 (%2)").arg(name, node->displayName()), content);
        line->setObjectName(QStringLiteral("blockLine"));
        m_otherBlocks->addWidget(line);
        m_blockLines.append(line);
    }
    arrangeTiles();
}

void QBTProjectMapStandIn::arrangeTiles()
{
    const QMargins margins = scrollArea()->widget()->layout()->contentsMargins();
    const int room = scrollArea()->viewport()->width() - margins.left() - margins.right();
    const int columns = std::max(1, (room + kSpacing) / (kTileWidth + kSpacing));
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* tile : m_tiles)
        m_grid->removeWidget(tile);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), int(i / columns), int(i % columns), Qt::AlignLeft | Qt::AlignTop);
    // The tiles take their places now, before anything paints: a tile painted where it does not belong
    // would render its picture for nothing.
    scrollArea()->widget()->layout()->activate();
}
