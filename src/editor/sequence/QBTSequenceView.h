#pragma once

#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTFragment.h"
#include "QBTSequenceDragRecord.h"
#include "QBTTimelineLayoutManager.h"
#include "QBTTrack.h"
#include "VivuNotFound.h"
#include "ZWClickCounter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <set>
#include <vector>

class QBTSequenceViewDelegate;
class QPainter;

// The grid of the sequence editor: the rows are the container groups of the screen and, under each
// expanded group, the containers and tracks the pane lists for it; the columns are the pages, laid out
// by the view's own QBTTimelineLayoutManager (shared with the ruler). Each element of a track is one
// rounded cell over the pages it lasts. The grid shows the selection (rows and a run of columns), the
// current page, drag feedback and the blade's cut marker, and turns the mouse and keys into selection
// changes, moves and right-edge resizes of elements, and messages to its delegate.
//
// The view sits in a QScrollArea at its full size (y down). Hover rectangles (one per cell, plus the
// right-edge zone under the select tool) are rebuilt when the screen, the expanded groups or the tool
// change, never when scrolling. Main thread only.
class QBTSequenceView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 25.0;
    // Pointer x is taken 1 point left before it is turned into a column; cells are drawn 1 point right.
    static constexpr double kBorderOffset = 1.0;
    // Width of the zones at each side of a column where a press resizes or the blade cuts.
    static constexpr double kEdgeZone = 10.0;
    static constexpr qint64 kVisibleFrameCapacity = 5000;

    // A rectangle in which the pointer hovers an element; `rightEdge` marks a resize zone.
    struct HoverRect {
        QRectF rect;
        QBTClipBaseElementPtr clip;
        bool rightEdge = false;
    };

    explicit QBTSequenceView(QWidget* parent = nullptr);
    ~QBTSequenceView() override;

    // Shows the screen: ends any drag (no message), forgets the hovered element, points the layout
    // manager at the screen when it is a timeline, rebuilds the hover rectangles and redraws.
    void setFragment(const QBTFragmentPtr& fragment);
    QBTFragmentPtr fragment() const { return m_fragment; }
    void setExpandedGroups(const QSet<const QBTClipContainerGroup*>& groups);
    const QSet<const QBTClipContainerGroup*>& expandedGroups() const { return m_expandedGroups; }
    // Group name → the rows shown under that group; the pane refills it in place.
    QHash<QString, QList<QBTClipContainerPtr>>& visibleTracksByGroup() { return m_visibleTracksByGroup; }
    void setVisibleTracksByGroup(const QHash<QString, QList<QBTClipContainerPtr>>& tracks) { m_visibleTracksByGroup = tracks; }
    double rowHeight() const { return kRowHeight; }
    const std::shared_ptr<QBTTimelineLayoutManager>& timelineLayoutManager() const { return m_layoutManager; }

    const std::set<qint64>& selectedRows() const { return m_selRows; }
    // The selected pages as a run; empty when none is selected.
    std::set<qint64> selectedColumns() const;
    // A non-empty set becomes the run from its first to its last index; an empty one clears.
    void setSelectedColumns(const std::set<qint64>& columns);
    // The row objects at the selected rows, in ascending order (rows past the list are skipped).
    QList<ZWObjectPtr> selectedTracks() const;
    void selectRows(const std::set<qint64>& rows, bool extend);
    // Selects the rows of the objects shown (others are skipped).
    void selectTracks(const QList<ZWObjectPtr>& objects, bool extend);
    // The rows: each group of the screen, followed by its listed rows when it is expanded.
    QList<ZWObjectPtr> _visibleGroupsAndTracks() const;
    ZWObjectPtr groupOrTrackAtRow(qint64 row) const;

    // "select" or "blade"; a change rebuilds the hover rectangles and the cursor.
    void setToolID(const QString& toolID);
    QString toolID() const { return m_toolID; }
    QBTSequenceViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTSequenceViewDelegate* delegate) { m_delegate = delegate; }

    // The track's entries and the element's length as they were at the press of the last move or
    // resize; the pane registers it for undo.
    const QBTSequenceDragRecord& lastDragRecord() const { return m_lastDragRecord; }

    const std::vector<HoverRect>& hoverRects() const { return m_hoverRects; }
    QBTClipBaseElementPtr clipInHover() const { return m_clipInHover; }
    // The page boundary the blade would cut at, or VivuNotFound.
    qint64 bladeHoverX() const { return m_bladeHoverX; }
    void _resetTrackingAreas();

signals:
    // Delete or Backspace: the pane deletes what is selected.
    void deleteCommand();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A cell of a container row as laid out over the visible records.
    struct Cell {
        QBTClipBaseElementPtr clip;
        QRectF rect;
        qint64 page = 0;  // the page of the record the cell starts at
        qint64 start = 0; // the element's first page
        qint64 span = 1;  // records covered
    };
    struct Hit {
        double x = 0.0; // pointer x less the border offset
        double y = 0.0;
        qint64 page = VivuNotFound;
        qint64 row = -1;
        bool nearLeft = false;
        bool nearRight = false;
    };

    QBTTimelineViewing* timeline() const;
    qint64 durationInFrames() const;
    qint64 visibleFrames(const QRectF& rect);
    // The cells of a container row that start at the records first … end - 1 (of `count`);
    // `everyContainerUsesRecords` as the hover rectangles lay them out.
    QList<Cell> cellsOfRow(const QBTClipContainer& container, qint64 row, qint64 first, qint64 end, qint64 count,
                           bool everyContainerUsesRecords) const;
    // The records whose cells in the container's row may meet `rect`: from the first page of the element
    // in effect at the first record that meets it to the last record that meets it.
    std::pair<qint64, qint64> recordsMeeting(const QBTClipContainer& container, const QRectF& rect, qint64 count) const;
    double displayWidth(qint64 first, qint64 span, qint64 count) const;
    Hit hitTest(const QPointF& position) const;
    void handlePress(QMouseEvent* event, int clickCount);
    void handleDrag(const Hit& hit);
    void endDrag();
    void updateHover(const QPointF& position);
    void updateCursor();
    // The last selected row when it is a track: the track a press drags in.
    QBTTrackPtr trackForDrag() const;
    void paintRow(QPainter& painter, const QBTClipContainer& container, qint64 row, qint64 count, const QBrush* pattern,
                  const QRectF& dirty);
    void paintContent(QPainter& painter, const Cell& cell, const QBTClipContainer& container, bool selected);
    // The cell shadow for a cell of this size, made once.
    void drawCellShadow(QPainter& painter, const QRectF& cell);
    // The label with its glow, made once for each text, box and colour.
    void drawLabel(QPainter& painter, const QString& text, const QRectF& rect, const QColor& color);

    std::shared_ptr<QBTTimelineLayoutManager> m_layoutManager;
    qint64 m_selX = 0;
    qint64 m_selW = 0;
    std::set<qint64> m_selRows;
    QBTClipBaseElementPtr m_clipInDrag;
    qint64 m_dragMode = 0;
    bool m_didDrag = false;
    QPointF m_dragStartPos;
    double m_clipDragXPos = 0.0;
    double m_clipOriginalXPos = 0.0;
    qint64 m_clipOriginalIndex = 0;
    qint64 m_clipOriginalPage = 0;
    qint64 m_dragEdge = 1;
    std::vector<HoverRect> m_hoverRects;
    QBTClipBaseElementPtr m_clipInHover;
    qint64 m_bladeHoverX = VivuNotFound;
    QBTSequenceViewDelegate* m_delegate = nullptr;
    QBTFragmentPtr m_fragment;
    QSet<const QBTClipContainerGroup*> m_expandedGroups;
    QHash<QString, QList<QBTClipContainerPtr>> m_visibleTracksByGroup;
    QString m_toolID = QStringLiteral("select");
    QBTSequenceDragRecord m_lastDragRecord;
    bool m_pointerInside = false;
    ZWClickCounter m_clicks;
    std::vector<QBTVisibleFrame> m_frames;
    struct CachedPicture {
        QImage image;
        QPointF origin; // from the top left corner of what it belongs to
    };
    QHash<QString, CachedPicture> m_shadowPictures;
    QHash<QString, CachedPicture> m_labelPictures;
};
