#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QBTFragment;
class QBTProjectNodeViewController;
class TBNNode;

// The project map's thumbnail renders. Rendering a screen costs far more than drawing a block, and the
// connection rebuild drops every screen's thumbnail (also when a project is opened), so blocks do not
// render while they are bound: a screen block asks here, and the queue renders one screen per turn of
// the event loop, screens whose blocks are in or near the visible area first. Screens out of view wait
// until the map reports that the visible area moved.
//
// Each screen is rendered once, whatever the number of blocks or bindings that ask: by the document's
// preview renderer with a 4096 × 4096 cap, in the screen's default format, scaled to its default
// thumbnail size. The screen keeps the image and every block that asked gets it. A render that fails is
// not tried again until forgetFailure (the screen's thumbnail was dropped again). Requests of blocks that
// went away before their turn are dropped unrendered.
class QBTProjectMapThumbnailQueue : public QObject {
public:
    static constexpr int kPixelBufferMaxSide = 4096;
    // Whether a node's block is in or near the visible area of the map.
    using VisibilityTest = std::function<bool(const TBNNode* node)>;

    explicit QBTProjectMapThumbnailQueue(QObject* parent = nullptr);
    ~QBTProjectMapThumbnailQueue() override;

    // Without a test every block counts as visible.
    void setVisibilityTest(VisibilityTest test) { m_visible = std::move(test); }

    // `requester` wants the thumbnail of `screen`; it hears thumbnailDidArrive once the screen has one.
    void requestThumbnail(const std::shared_ptr<QBTFragment>& screen, QBTProjectNodeViewController* requester);
    // The visible area moved or grew: screens waiting out of view may now be due.
    void visibleAreaDidChange();
    // The screen's thumbnail was dropped: a failed render may be tried again.
    void forgetFailure(const QBTFragment* screen) { m_failed.remove(screen); }
    // Drops every waiting request (the map was handed another project).
    void clear();

    // Screens waiting for their render.
    qsizetype pendingCount() const { return qsizetype(m_entries.size()); }
    bool hasFailed(const QBTFragment* screen) const { return m_failed.contains(screen); }

    // Renders the screen's thumbnail as the queue does, without storing it; null when nothing renders.
    static QImage renderThumbnail(QBTFragment& screen);

private:
    struct Entry {
        std::weak_ptr<QBTFragment> screen;
        QList<QPointer<QBTProjectNodeViewController>> requesters;
    };
    void postTurn();
    void renderNext();
    static void deliver(Entry& entry);

    std::vector<Entry> m_entries;
    QSet<const QBTFragment*> m_failed;
    VisibilityTest m_visible;
    bool m_turnPosted = false;
};
