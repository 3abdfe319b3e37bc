/*
 * Shows a fragment's clip containers as rows of cells over page columns and lets the user select
 * rows and pages, move or stretch a track's elements by dragging, and cut them with the blade
 * tool. Column positions come from the layout manager's visible-frame records, which visibleFrames
 * writes into m_frames; cellsOfRow turns a row's elements into rectangles that paintRow draws and
 * _resetTrackingAreas keeps as hover rectangles. Presses go through hitTest to a page, a row and
 * edge flags. A drag keeps its state in m_clipInDrag and related members until release or endDrag,
 * and the delegate hears of selection, drags, resizes, blade cuts and nudges.
 */
#include "QBTSequenceView.h"

#include "QBTFragmentNeighbours.h"
#include "QBTSequenceViewDelegate.h"
#include "QBTTimelineViewing.h"
#include "QBTTrack.h"
#include "ZWCursor.h"
#include "ZWImageNamed.h"
#include "ZWPrompter.h"
#include "ZWWidgetDrawing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <cmath>

namespace {

const ZWDrawingShadow kCellShadow{ZWGreyColor(0.0, 0.4), QPointF(0.0, 2.0), 5.0};
const ZWDrawingShadow kLabelShadow{ZWGreyColor(0.0, 0.6), QPointF(0.0, 0.0), 3.0};
const ZWDrawingShadow kBladeShadow{ZWGreyColor(0.0, 0.6), QPointF(0.0, 1.0), 12.0};

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A null entry is a gap. A gap, or an element shorter than one page, counts as one page, so page
// positions always advance.
qint64 lengthOf(const QBTClipBaseElementPtr& entry)
{
    return entry ? std::max<qint64>(1, entry->durationInClipPoints()) : 1;
}

// The element's first page in its track.
qint64 startPageOf(const QBTTrack& track, const QBTClipBaseElementPtr& element)
{
    // Sums the lengths of the entries before the element. For entries of lengths 2, gap and 3, the
    // third starts at page 3. An element that is not in the track gives VivuNotFound.
    qint64 page = 0;
    for (const QBTClipBaseElementPtr& entry : track.clipsAndGaps()) {
        if (entry == element)
            return page;
        page += lengthOf(entry);
    }
    return VivuNotFound;
}

// The list position that starts the element at `page` once it is taken out of the track (trailing gaps
// trimmed, as the track's move does); a page inside another element puts it right after that element.
qint64 listIndexForPage(const QBTTrack& track, const QBTClipBaseElementPtr& element, qint64 page)
{
    // For the others with lengths 2 and 3: page 0 gives 0, page 1 (inside the first) gives 1, page
    // 2 gives 1, and page 4 (inside the second) gives 2.
    QList<QBTClipBaseElementPtr> others = track.clipsAndGaps();
    others.removeAll(element);
    while (!others.isEmpty() && !others.last())
        others.removeLast();
    qint64 start = 0;
    for (qsizetype k = 0; k < others.size(); ++k) {
        if (page <= start)
            return k;
        start += lengthOf(others[k]);
        if (page < start)
            return k + 1;
    }
    // Past the end, the index goes beyond the list by the number of missing pages. With lengths 2
    // and 3, page 7 gives 2 + (7 − 5) = 4.
    return others.size() + (page - start);
}

const QCursor& bladeCursor()
{
    // Built once, on first use, and kept for the rest of the process. A missing picture falls back
    // to the arrow cursor.
    static const QCursor cursor = [] {
        const QImage image = ZWImageNamed(QStringLiteral("cursor_blade"));
        if (image.isNull())
            return ZWCursor::arrowCursor().qCursor();
        // A quarter of the picture's size in points; cursors show their pictures at half their pixel size.
        return ZWCursor(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QPointF(0.0, 0.0))
            .qCursor();
    }();
    return cursor;
}

QString pictureKey(const QSizeF& size)
{
    // The size part of the cache keys of drawCellShadow and drawLabel, for example "40x19".
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

QBTSequenceView::QBTSequenceView(QWidget* parent)
    : QWidget(parent), m_layoutManager(std::make_shared<QBTTimelineLayoutManager>()), m_frames(kVisibleFrameCapacity)
{
    // Mouse tracking lets hover rectangles and the blade marker follow the pointer without a
    // button held. Strong focus lets the view receive the arrow and delete keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

QBTSequenceView::~QBTSequenceView()
{
    // The manager holds a plain pointer into the fragment, so it is cleared before the view goes
    // away.
    m_layoutManager->setTimeline(nullptr);
}

void QBTSequenceView::setFragment(const QBTFragmentPtr& fragment)
{
    m_fragment = fragment;
    // Drag and hover state refer to elements of the old fragment, so it is dropped. The timeline
    // is the fragment itself when it implements QBTTimelineViewing, and null otherwise.
    m_clipInDrag.reset();
    m_didDrag = false;
    m_clipInHover.reset();
    m_layoutManager->setTimeline(dynamic_cast<QBTTimelineViewing*>(fragment.get()));
    _resetTrackingAreas();
    update();
}

void QBTSequenceView::setExpandedGroups(const QSet<const QBTClipContainerGroup*>& groups)
{
    m_expandedGroups = groups;
    // The row list changes, so the same fragment is set again to reset drag and hover and rebuild
    // the hover rectangles.
    setFragment(m_fragment);
}

std::set<qint64> QBTSequenceView::selectedColumns() const
{
    std::set<qint64> columns;
    // For m_selX 3 and m_selW 2 this gives {3, 4}. A width of 0 gives an empty set.
    for (qint64 page = m_selX; page < m_selX + m_selW; ++page)
        columns.insert(page);
    return columns;
}

void QBTSequenceView::setSelectedColumns(const std::set<qint64>& columns)
{
    if (columns.empty()) {
        m_selX = 0;
        m_selW = 0;
    } else {
        // Only the first and last pages are kept, so {2, 5} becomes pages 2 to 5 (m_selW 4).
        m_selX = *columns.begin();
        m_selW = *columns.rbegin() - m_selX + 1;
    }
    update();
}

QList<ZWObjectPtr> QBTSequenceView::selectedTracks() const
{
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    QList<ZWObjectPtr> tracks;
    // Row indexes point into the current visible rows, so indexes left over from an earlier layout
    // are dropped. Group rows are included as well as tracks.
    for (const qint64 row : m_selRows) {
        if (row >= 0 && row < rows.size())
            tracks.append(rows[row]);
    }
    return tracks;
}

void QBTSequenceView::selectRows(const std::set<qint64>& rows, bool extend)
{
    if (!extend)
        m_selRows.clear();
    m_selRows.insert(rows.begin(), rows.end());
    update();
}

void QBTSequenceView::selectTracks(const QList<ZWObjectPtr>& objects, bool extend)
{
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    std::set<qint64> indexes;
    for (const ZWObjectPtr& object : objects) {
        // Objects that are not visible rows, such as tracks of a collapsed group, are ignored.
        const qsizetype row = rows.indexOf(object);
        if (row >= 0)
            indexes.insert(row);
    }
    selectRows(indexes, extend);
}

QList<ZWObjectPtr> QBTSequenceView::_visibleGroupsAndTracks() const
{
    // Each group takes a row, followed by one row for each of its tracks when it is expanded. Row
    // k is drawn at y = k × kRowHeight, and every row index in this class points into this list.
    QList<ZWObjectPtr> rows;
    if (!m_fragment)
        return rows;
    for (const QBTClipContainerGroupPtr& group : m_fragment->clipContainerGroups()) {
        rows.append(group);
        if (m_expandedGroups.contains(group.get())) {
            // The tracks shown come from m_visibleTracksByGroup, looked up by the group's name.
            for (const QBTClipContainerPtr& container : m_visibleTracksByGroup.value(group->name()))
                rows.append(container);
        }
    }
    return rows;
}

ZWObjectPtr QBTSequenceView::groupOrTrackAtRow(qint64 row) const
{
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    return row >= 0 && row < rows.size() ? rows[row] : nullptr;
}

void QBTSequenceView::setToolID(const QString& toolID)
{
    m_toolID = toolID;
    // The cursor and the hover rectangles depend on the tool, because the select tool adds
    // right-edge resize handles.
    updateCursor();
    _resetTrackingAreas();
}

QBTTimelineViewing* QBTSequenceView::timeline() const
{
    return m_layoutManager->timeline();
}

qint64 QBTSequenceView::durationInFrames() const
{
    const QBTTimelineViewing* viewing = timeline();
    // Without a timeline the grid still counts as one frame long.
    return viewing ? viewing->durationInFrames() : 1;
}

qint64 QBTSequenceView::visibleFrames(const QRectF& rect)
{
    // Without a timeline there is a single default record, so callers still get one column.
    if (!timeline()) {
        m_frames[0] = QBTVisibleFrame{};
        return 1;
    }
    // Returns how many records were filled, never more than the buffer's capacity.
    return m_layoutManager->getVisibleFrames(rect, m_frames.data(), kVisibleFrameCapacity);
}

double QBTSequenceView::displayWidth(qint64 first, qint64 span, qint64 count) const
{
    // A column is as wide as its widest event display rectangle, and never narrower than
    // frameWidth. Columns beyond the filled records count frameWidth. With frameWidth 30, a span
    // of 3 whose middle record has a 45-wide event and whose third record lies past count gives 30
    // + 45 + 30.
    const double frameWidth = m_layoutManager->frameWidth();
    double width = 0.0;
    for (qint64 i = first; i < first + span; ++i) {
        if (i >= count) {
            width += frameWidth;
            continue;
        }
        double column = frameWidth;
        for (const QBTTimelineEventInfo& info : m_frames[size_t(i)].eventInfos)
            column = std::max(column, info.eventDisplayRect.width());
        width += column;
    }
    return width;
}

QList<QBTSequenceView::Cell> QBTSequenceView::cellsOfRow(const QBTClipContainer& container, qint64 row, qint64 first,
                                                         qint64 end, qint64 count, bool everyContainerUsesRecords) const
{
    QList<Cell> cells;
    // A track gives one cell per element met across records first to end. Other containers give
    // one cell for their first actual clip at record 0, or, when everyContainerUsesRecords is set,
    // one every span records.
    const auto* track = dynamic_cast<const QBTTrack*>(&container);
    const bool usesRecords = track || everyContainerUsesRecords;
    const double frameWidth = m_layoutManager->frameWidth();
    for (qint64 i = usesRecords ? first : 0; i < (usesRecords ? end : 1);) {
        Cell cell;
        if (track) {
            cell.page = m_frames[size_t(i)].frameIndex;
            cell.clip = track->clipInEffectAtSequencePosition(cell.page, &cell.start);
        } else {
            cell.page = usesRecords ? m_frames[size_t(i)].frameIndex : 0;
            cell.clip = container.firstActualClip();
        }
        if (!cell.clip) {
            // An empty page advances a single record.
            ++i;
            continue;
        }
        // before counts the element's pages that lie left of this record. When an element starting
        // at page 4 and lasting 5 pages is met at page 6, before is 2 and span is 3. The rectangle
        // then moves 2 × frameWidth left and widens by the same amount, so it is drawn from the
        // element's start.
        const qint64 before = cell.page - cell.start;
        cell.span = std::max<qint64>(1, cell.clip->durationInClipPoints() - before);
        double w = track ? displayWidth(i, cell.span, count) : frameWidth;
        const double recordX = usesRecords ? m_frames[size_t(i)].x : 0.0;
        const double x = recordX + 0.5 + kBorderOffset - double(before) * frameWidth;
        w += double(before) * frameWidth;
        // Rows are kRowHeight apart and each cell is 1 point shorter, which leaves a line between
        // rows.
        cell.rect = QRectF(x, double(row) * kRowHeight + 0.5, w, kRowHeight - 1.0);
        cells.append(cell);
        // Skips the records that this element already covers.
        i += cell.span;
    }
    return cells;
}

std::pair<qint64, qint64> QBTSequenceView::recordsMeeting(const QBTClipContainer& container, const QRectF& rect,
                                                          qint64 count) const
{
    qint64 first = 0;
    // first is the first record whose right edge, including its display width and the border,
    // reaches rect's left side.
    while (first < count && m_frames[size_t(first)].x + displayWidth(first, 1, count) + kBorderOffset < rect.left())
        ++first;
    // From the first page of the element in effect there, so that its cell is laid out as from page 0.
    if (const auto* track = dynamic_cast<const QBTTrack*>(&container); track && first < count) {
        qint64 start = 0;
        const qint64 page = m_frames[size_t(first)].frameIndex;
        if (track->clipInEffectAtSequencePosition(page, &start))
            first = std::max<qint64>(0, first - (page - start));
    }
    qint64 end = first;
    // end is the first record whose left edge lies past rect's right side, so [first, end) is the
    // half-open range of records meeting rect.
    while (end < count && m_frames[size_t(end)].x + kBorderOffset <= rect.right())
        ++end;
    return {first, end};
}

// --- drawing

void QBTSequenceView::paintEvent(QPaintEvent* event)
{
    // Without a fragment nothing is drawn.
    if (!m_fragment)
        return;
    const qint64 count = visibleFrames(QRectF(rect()));
    if (count <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = event->rect();

    // Tints the column of the editing cursor's page over the whole height, under the rows.
    const qint64 current = m_layoutManager->editingCursorFrameIndex();
    const double currentX = m_layoutManager->timelineXPositionForFrameIndex(current);
    const double currentWidth = m_layoutManager->getFrameWidthAtTimelineXPosition(currentX);
    painter.fillRect(QRectF(m_layoutManager->leftMargin() + 1.0 + currentX, 0.0, currentWidth - 1.5, double(height())),
                     ZWRGBColor(0.1, 0.2, 0.3, 0.25));

    // The arrow pattern marks rows whose group places clips in layout flow. Its direction follows
    // the fragment's layout.
    const QBrush pattern(ZWImageNamed(m_fragment->layoutIsHorizontal() ? QStringLiteral("seqview_bg_arrowright")
                                                                       : QStringLiteral("seqview_bg_arrowdown")));
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    // Only rows meeting the dirty rectangle are visited. With rows 20 high, a dirty band from y 30
    // to 75 gives rows 1 to 3 (floor 1.5, ceil 3.75 exclusive).
    const qint64 first = qint64(std::floor(dirty.y() / kRowHeight));
    const qint64 end = std::min<qint64>(rows.size(), qint64(std::ceil((dirty.y() + dirty.height()) / kRowHeight)));
    for (qint64 row = std::max<qint64>(0, first); row < end; ++row) {
        const ZWObjectPtr& object = rows[row];
        const auto* container = dynamic_cast<const QBTClipContainer*>(object.get());
        bool flow = false;
        if (container) {
            // A hidden container keeps its row slot, but the row stays blank.
            if (container->isHiddenFromUIEditing())
                continue;
            const QBTClipContainerGroupPtr group =
                m_fragment->groupForClipContainer(std::static_pointer_cast<QBTClipContainer>(object));
            // A track follows its group's flow setting. A group row shows the pattern only when
            // the group has contents.
            flow = group && group->placesClipsInLayoutFlow();
        } else if (const auto* group = dynamic_cast<const QBTClipContainerGroup*>(object.get())) {
            flow = group->placesClipsInLayoutFlow() && !group->contents().isEmpty();
        }
        if (flow)
            painter.fillRect(QRectF(dirty.x(), double(row) * kRowHeight, dirty.width(), kRowHeight), pattern);
        // Group rows get only the pattern; cells are drawn only for containers.
        if (container)
            paintRow(painter, *container, row, count, flow ? &pattern : nullptr, dirty);
    }
}

void QBTSequenceView::paintRow(QPainter& painter, const QBTClipContainer& container, qint64 row, qint64 count,
                               const QBrush* pattern, const QRectF& dirty)
{
    // The first matching kind sets the fill: protected, then box, then a nested fragment holder,
    // otherwise the default colour.
    QColor kindColor = ZWRGBColor(0.31, 0.52, 0.57, 0.8);
    if (container.isProtectedFromDelete())
        kindColor = ZWRGBColor(0.61, 0.32, 0.55, 0.6);
    else if (container.isBoxContainer())
        kindColor = ZWRGBColor(0.8, 0.7, 0.37, 0.75);
    else if (dynamic_cast<const QBTNestedFragmentHolding*>(container.firstActualClip().get()))
        kindColor = ZWRGBColor(0.69, 0.785, 0.775, 0.8);
    const bool rowSelected = m_selRows.count(row) > 0;
    const auto* track = dynamic_cast<const QBTTrack*>(&container);

    // Only the cells that meet the dirty rectangle (the drag feedback may lie anywhere in the row).
    const auto [first, end] = m_clipInDrag ? std::pair<qint64, qint64>(0, count) : recordsMeeting(container, dirty.adjusted(-8.0, 0.0, 8.0, 0.0), count);
    for (const Cell& cell : cellsOfRow(container, row, first, end, count, false)) {
        const qint64 duration = std::max<qint64>(1, cell.clip->durationInClipPoints());
        // The drag feedback and the blade marker reach a little beyond the cell.
        const bool dragged = cell.clip == m_clipInDrag && std::abs(m_clipDragXPos - m_dragStartPos.x()) > 0.5;
        if (!dragged && !cell.rect.adjusted(-8.0, -8.0, 8.0, 8.0).intersects(dirty))
            continue;
        // The element's pages [start, start + duration − 1] must overlap the selected pages. An
        // element at 4 lasting 3 pages (4 to 6) overlaps a selection at 6 of width 2 (6 to 7).
        const bool selected = rowSelected && m_selW > 0 && m_selX <= cell.start + duration - 1 && cell.start <= m_selX + m_selW - 1;
        const QPainterPath path = roundedRect(cell.rect, 3.0);
        // Non-visual elements get no shadow or fill unless selected, only the pattern and the
        // outline.
        if (!cell.clip->isNonVisualElement() || selected) {
            drawCellShadow(painter, cell.rect);
            painter.fillPath(path, selected ? palette().color(QPalette::Active, QPalette::Highlight) : kindColor);
        }
        if (pattern)
            painter.fillPath(path, *pattern);
        painter.strokePath(path, QPen(ZWGreyColor(0.0, 0.4), 1.0));
        paintContent(painter, cell, container, selected);

        if (dragged) {
            // A translucent ghost, shifted by the pointer's horizontal travel since the press. It
            // gains a shadow and a bright outline only once the move has changed the element's
            // list index.
            const QRectF feedback(m_clipOriginalXPos + (m_clipDragXPos - m_dragStartPos.x()), cell.rect.y(), cell.rect.width(),
                                  cell.rect.height());
            const QPainterPath feedbackPath = roundedRect(feedback, 3.0);
            painter.fillPath(feedbackPath, ZWGreyColor(1.0, 0.45));
            if (track && track->clipsAndGaps().indexOf(cell.clip) != m_clipOriginalIndex) {
                drawCellShadow(painter, feedback);
                painter.strokePath(feedbackPath, QPen(ZWRGBColor(0.4, 0.9, 1.0, 0.9), 2.0));
            }
        }
        // The marker needs a hovered element of more than one page and a boundary after the cell's
        // first page. It sits at a proportional x: a cell starting at page 4, spanning 4 pages and
        // 120 wide puts boundary 6 at x + 60.
        if (cell.clip == m_clipInHover && m_bladeHoverX != VivuNotFound && cell.span > 1 && m_bladeHoverX > cell.page) {
            const double mx = cell.rect.x() + cell.rect.width() * double(m_bladeHoverX - cell.page) / double(cell.span);
            const QRectF marker(mx + 0.5, cell.rect.y() + 1.5, 3.0, cell.rect.height() - 3.0);
            const QPainterPath markerPath = roundedRect(marker, 2.0);
            ZWDrawWithShadow(painter, kBladeShadow, marker, [&](QPainter& p) {
                p.fillPath(markerPath, ZWRGBColor(1.0, 0.9, 0.2, 0.96));
            });
            painter.strokePath(markerPath, QPen(ZWRGBColor(1.0, 0.5, 0.0, 0.9), 0.6));
        }
    }
}

void QBTSequenceView::paintContent(QPainter& painter, const Cell& cell, const QBTClipContainer& container, bool selected)
{
    const QRectF& r = cell.rect;
    const QImage thumbnail = cell.clip->thumbnailImage();
    if (!thumbnail.isNull()) {
        const double iw = thumbnail.width();
        const double ih = thumbnail.height();
        // Fits the thumbnail in the cell inset by 7 horizontally and 4 vertically. a is the
        // picture's aspect and b the box's aspect.
        QRectF box(r.x() + 7.0, r.y() + 4.0, r.width() - 14.0, r.height() - 8.0);
        QRectF source(0.0, 0.0, iw, ih);
        const double a = iw / ih;
        const double b = box.width() / box.height();
        if (a > b) {
            // A very wide picture keeps the full width and is centred vertically: 400×50 (a 8) in
            // a 100×20 box becomes 100×12.5. A less wide one has its sides cropped to the box's
            // aspect: 400×100 in a 60×20 box uses source x 50, width 300.
            if (a > 5.0) {
                const double h = std::max(1.0, box.width() / a);
                box = QRectF(box.x(), box.y() + (box.height() - h) / 2.0, box.width(), h);
            } else {
                source = QRectF((iw - ih * b) / 2.0, 0.0, ih * b, ih);
            }
        } else if (a < 0.2) {
            const double w = std::max(1.0, box.height() * a);
            box = QRectF(box.x() + (box.width() - w) / 2.0, box.y(), w, box.height());
        } else {
            // Otherwise the width is the height times the aspect, but at least 0.7 of the height.
            // A 0.5-aspect picture in a 20-high box is drawn 14 wide, not 10.
            const double c = std::max(0.7, a);
            box = QRectF(box.x() + (box.width() - box.height() * c) / 2.0, box.y(), box.height() * c, box.height());
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, thumbnail, source);
        painter.restore();
        return;
    }
    QString text = cell.clip->displayOverrideLabel();
    // Only a null override falls back to the container's name. An empty override shows no text,
    // since drawLabel returns on empty text.
    if (text.isNull())
        text = container.name();
    QColor color = ZWGreyColor(1.0, 0.95);
    if (selected)
        color = palette().color(QPalette::Active, QPalette::HighlightedText);
    else if (cell.clip->isNonVisualElement())
        color = ZWGreyColor(1.0, 0.6);
    drawLabel(painter, text, QRectF(r.x() + 7.0, r.y() + 4.0, r.width() - 8.0, r.height()), color);
}

void QBTSequenceView::drawCellShadow(QPainter& painter, const QRectF& cell)
{
    const double scale = devicePixelRatioF();
    // Cached per cell size and device pixel ratio, and never evicted. The stored origin places the
    // shadow image relative to the cell's top left.
    const QString key = pictureKey(cell.size()) + QLatin1Char('@') + QString::number(scale);
    auto found = m_shadowPictures.find(key);
    if (found == m_shadowPictures.end()) {
        const QRectF local(QPointF(0.0, 0.0), cell.size());
        CachedPicture picture;
        picture.image = ZWCastShadow(kCellShadow, local, scale, QPainter::Antialiasing,
                                     [&](QPainter& p) { p.fillPath(roundedRect(local, 3.0), Qt::black); }, &picture.origin);
        found = m_shadowPictures.insert(key, picture);
    }
    if (!found->image.isNull())
        painter.drawImage(cell.topLeft() + found->origin, found->image);
}

void QBTSequenceView::drawLabel(QPainter& painter, const QString& text, const QRectF& rect, const QColor& color)
{
    if (rect.width() <= 0.0 || rect.height() <= 0.0 || text.isEmpty())
        return;
    const double scale = devicePixelRatioF();
    // Cached per size, pixel ratio, colour and text, so a label is rendered once and then reused.
    const QString key = pictureKey(rect.size()) + QLatin1Char('@') + QString::number(scale) + QLatin1Char('#')
                        + QString::number(quint64(color.rgba64()), 16) + QLatin1Char(':') + text;
    auto found = m_labelPictures.find(key);
    if (found == m_labelPictures.end()) {
        // Room for the glow around the text.
        const double pad = 6.0;
        const QSizeF size = rect.size() + QSizeF(2.0 * pad, 2.0 * pad);
        QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const ZWTextStyle style{ZWSystemFontOfSize(10.0), color, kLabelShadow, false};
            // The clip lets the glow reach 3 points past the text rectangle inside the 6-point
            // padding.
            p.setClipRect(QRectF(QPointF(pad, pad) - QPointF(3.0, 3.0), rect.size() + QSizeF(6.0, 6.0)));
            ZWDrawText(p, text, QRectF(QPointF(pad, pad), rect.size()), int(Qt::AlignLeft | Qt::AlignTop), style);
        }
        // The negative origin undoes the padding, so the text lands at rect's top left.
        found = m_labelPictures.insert(key, CachedPicture{image, QPointF(-pad, -pad)});
    }
    painter.drawImage(rect.topLeft() + found->origin, found->image);
}

// --- hover rectangles

void QBTSequenceView::_resetTrackingAreas()
{
    // Cell positions are about to change, so the blade marker is cleared.
    if (m_bladeHoverX != VivuNotFound) {
        m_bladeHoverX = VivuNotFound;
        update();
    }
    m_hoverRects.clear();
    // Without a timeline or fragment there are no hover rectangles.
    if (!timeline() || !m_fragment)
        return;
    const qint64 count = visibleFrames(QRectF(rect()));
    if (count <= 0)
        return;
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    // Only rows that reach into the widget's height get hover rectangles.
    const qint64 end = std::min<qint64>(rows.size(), qint64(std::ceil(double(height()) / kRowHeight)));
    // The select tool adds an 8-wide handle at each cell's right edge. The handle is pushed after
    // the cell's body, so the back-to-front search in updateHover finds it first.
    const bool select = m_toolID == QStringLiteral("select");
    for (qint64 row = 0; row < end; ++row) {
        const auto* container = dynamic_cast<const QBTClipContainer*>(rows[row].get());
        if (!container || container->isHiddenFromUIEditing())
            continue;
        // Here non-track containers are laid out over the records too, unlike in paintRow.
        for (const Cell& cell : cellsOfRow(*container, row, 0, count, count, true)) {
            m_hoverRects.push_back({cell.rect, cell.clip, false});
            if (select) {
                const QRectF& r = cell.rect;
                m_hoverRects.push_back({QRectF(r.x() + r.width() - 9.0, r.y() + 1.0, 8.0, r.height() - 2.0), cell.clip, true});
            }
        }
    }
    updateCursor();
}

void QBTSequenceView::updateHover(const QPointF& position)
{
    const HoverRect* hovered = nullptr;
    // Searches from the back, so a later rectangle (an edge handle, or a later row) wins over an
    // earlier one.
    for (auto it = m_hoverRects.rbegin(); it != m_hoverRects.rend(); ++it) {
        if (it->rect.contains(position)) {
            hovered = &*it;
            break;
        }
    }
    if (!hovered) {
        if (m_clipInHover || m_bladeHoverX != VivuNotFound) {
            m_clipInHover.reset();
            m_bladeHoverX = VivuNotFound;
            update();
        }
        updateCursor();
        return;
    }
    m_clipInHover = hovered->clip;
    updateCursor();

    const Hit hit = hitTest(position);
    // Only the blade tool on a valid page and row moves the marker. Rows whose container bars list
    // editing get no marker.
    if (m_toolID != QStringLiteral("blade") || hit.page == VivuNotFound || hit.row < 0
        || hit.row >= _visibleGroupsAndTracks().size())
        return;
    const auto* container = dynamic_cast<const QBTClipContainer*>(m_clipInHover->clipContainer().get());
    if (container && container->isDisabledFromElementListEditing())
        return;
    // In the middle of a page the previous boundary stays. Near the right edge of page 5 it
    // becomes 6, and near the left edge it becomes 5.
    qint64 boundary = m_bladeHoverX;
    if (hit.nearRight)
        boundary = hit.page + 1;
    else if (hit.nearLeft)
        boundary = hit.page;
    if (boundary != m_bladeHoverX) {
        m_bladeHoverX = boundary;
        update();
    }
}

void QBTSequenceView::updateCursor()
{
    // The blade tool always shows the blade cursor. During a drag, or with a tool other than
    // select, the cursor is left as it is.
    if (m_toolID == QStringLiteral("blade")) {
        setCursor(bladeCursor());
        return;
    }
    if (m_clipInDrag || m_toolID != QStringLiteral("select"))
        return;
    bool resize = false;
    if (m_clipInHover && underMouse()) {
        // Reads the pointer's current position, because callers may have no event at hand.
        const QPointF position = mapFromGlobal(QCursor::pos());
        for (auto it = m_hoverRects.rbegin(); it != m_hoverRects.rend(); ++it) {
            if (it->rect.contains(position)) {
                const auto* container = dynamic_cast<const QBTClipContainer*>(it->clip->clipContainer().get());
                // Resizing is offered only over a right-edge handle whose container allows list
                // editing.
                resize = it->rightEdge && container && !container->isDisabledFromElementListEditing();
                break;
            }
        }
    }
    setCursor(resize ? ZWCursor::resizeLeftRightCursor().qCursor() : ZWCursor::arrowCursor().qCursor());
}

// --- mouse

QBTSequenceView::Hit QBTSequenceView::hitTest(const QPointF& position) const
{
    Hit hit;
    // x is shifted by kBorderOffset into timeline coordinates. The row may be negative above the
    // grid, and the page is 0 without a timeline.
    hit.x = position.x() - kBorderOffset;
    hit.y = position.y();
    hit.page = timeline() ? m_layoutManager->frameIndexAtTimelineXPosition(hit.x) : 0;
    hit.row = qint64(std::floor(hit.y / kRowHeight));
    double within = 0.0;
    const double width = m_layoutManager->getFrameWidthAtTimelineXPosition(hit.x, &within);
    // The edge flags are set only for a valid page of positive width, when the point lies within
    // kEdgeZone of either side.
    if (hit.page != VivuNotFound && width > 0.0) {
        hit.nearLeft = within < kEdgeZone;
        hit.nearRight = within > width - kEdgeZone;
    }
    return hit;
}

QBTTrackPtr QBTSequenceView::trackForDrag() const
{
    const QList<ZWObjectPtr> tracks = selectedTracks();
    // m_selRows is ordered, so this is the highest selected row, used only when it is a track.
    return tracks.isEmpty() ? nullptr : std::dynamic_pointer_cast<QBTTrack>(tracks.last());
}

void QBTSequenceView::mousePressEvent(QMouseEvent* event)
{
    handlePress(event, m_clicks.countPress(*event));
}

void QBTSequenceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Skipped when m_clicks reports the event as the second delivery of the last press, so one
    // press is handled once.
    if (!m_clicks.isSecondDeliveryOfLastPress(*event))
        handlePress(event, m_clicks.countPress(*event));
}

void QBTSequenceView::handlePress(QMouseEvent* event, int clickCount)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QList<ZWObjectPtr> rows = _visibleGroupsAndTracks();
    if (rows.isEmpty() || durationInFrames() < 1)
        return;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    const bool modified = shift || command;
    const Hit hit = hitTest(event->position());

    // A press outside the grid clears the row selection unless Shift or Control is held.
    if (hit.page == VivuNotFound || hit.page < 0 || hit.row < 0 || hit.row >= rows.size()) {
        if (!modified) {
            m_selRows.clear();
            update();
        }
        return;
    }

    if (m_toolID == QStringLiteral("select")) {
        // A double click with the select tool only goes to the delegate; the selection is left as
        // it is.
        if (clickCount == 2) {
            if (!modified && m_delegate)
                m_delegate->doubleClickInSequenceView(this);
            return;
        }
        // Selects the single pressed page. Rows are replaced unless a modifier is held. Group rows
        // and hidden containers clear the selection but are not added.
        m_selX = hit.page;
        m_selW = 1;
        if (!modified)
            m_selRows.clear();
        if (const auto* container = dynamic_cast<const QBTClipContainer*>(rows[hit.row].get());
            container && !container->isHiddenFromUIEditing())
            m_selRows.insert(hit.row);
        update();
        if (m_delegate)
            m_delegate->sequenceViewSelectionDidChange(this);

        // A Shift press only selects and starts no drag.
        if (!timeline() || shift)
            return;
        // The drag acts on the highest selected row. After an unmodified press on a group row
        // nothing is selected, so no drag starts.
        const QBTTrackPtr track = trackForDrag();
        if (!track || track->isDisabledFromElementListEditing())
            return;
        qint64 start = 0;
        m_clipInDrag = track->clipInEffectAtSequencePosition(hit.page, &start);
        m_didDrag = false;
        if (!m_clipInDrag)
            return;
        // A press near a column edge starts a resize (mode 1), anywhere else a move. The edge is
        // −1 only near a left edge.
        m_dragMode = hit.nearLeft || hit.nearRight ? 1 : 0;
        m_dragStartPos = QPointF(hit.x, hit.y);
        m_clipDragXPos = hit.x;
        m_clipOriginalXPos = m_layoutManager->timelineXPositionForFrameIndex(hit.page);
        m_clipOriginalIndex = track->clipsAndGaps().indexOf(m_clipInDrag);
        m_clipOriginalPage = start;
        m_dragEdge = hit.nearLeft ? -1 : 1;
        // Keeps the track's list and the element's duration as they were at the press.
        m_lastDragRecord = QBTSequenceDragRecord{track, m_clipInDrag,
                                                 track->clipsAndGaps(), m_clipInDrag->durationInClipPoints()};
        return;
    }

    if (m_toolID == QStringLiteral("blade") && timeline()) {
        // Only a hovered element of the clicked row is cut.
        if (!m_clipInHover)
            return;
        const ZWObjectPtr container = m_clipInHover->clipContainer();
        const auto* clipContainer = dynamic_cast<const QBTClipContainer*>(container.get());
        if (!clipContainer || rows.indexOf(container) != hit.row || clipContainer->isDisabledFromElementListEditing())
            return;
        if (!hit.nearLeft && !hit.nearRight)
            return;
        // A press near the right edge of page 7 cuts at boundary 8, and one near its left edge
        // cuts at 7.
        const qint64 boundary = hit.nearRight ? hit.page + 1 : hit.page;
        if (m_delegate)
            m_delegate->sequenceViewBladeAtRow(this, hit.row, boundary);
    }
}

void QBTSequenceView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves also mark the pointer as inside, as they may arrive without an enter event.
    m_pointerInside = true;
    if (!(event->buttons() & Qt::LeftButton)) {
        updateHover(event->position());
        return;
    }
    if (m_clipInDrag)
        handleDrag(hitTest(event->position()));
}

void QBTSequenceView::handleDrag(const Hit& hit)
{
    const QBTTrackPtr track = trackForDrag();
    // If the element left the track, or the dragged track changed, the drag ends without telling
    // the delegate.
    if (!track || !track->clipsAndGaps().contains(m_clipInDrag)) {
        endDrag();
        return;
    }
    const QBTClipBaseElementPtr element = m_clipInDrag;
    if (m_dragMode == 0) {
        m_clipDragXPos = hit.x;
        update();
        // Moves the element so that it starts at the pointer's page. m_didDrag is set only when
        // the list really changed.
        if (hit.page != VivuNotFound && hit.page >= 0 && hit.page != startPageOf(*track, element)) {
            const QList<QBTClipBaseElementPtr> before = track->clipsAndGaps();
            track->moveClip(element, listIndexForPage(*track, element, hit.page));
            if (track->clipsAndGaps() != before)
                m_didDrag = true;
        }
        if (std::abs(hit.y - m_dragStartPos.y()) > 0.7 * kRowHeight) {
            // The move ends here; what it changed is told first, so the screen and the other panes show it.
            const bool changed = m_didDrag;
            m_clipInDrag.reset();
            m_didDrag = false;
            update();
            if (changed && m_delegate)
                m_delegate->didDragTrackContentsInSequenceView(this);
            ZWPrompter::current()->runAlert(
                ZWAlertStyle::Informational, QStringLiteral("To reorder layers, drag from the layer's name on the left."),
                QStringLiteral("\nBy dragging here you can move layers left or right (to determine placement on multiple "
                               "pages). To move layers up and down, you should drag from the left-hand side where it shows "
                               "the layer's name.\n"),
                {QStringLiteral("Ok")}, window());
        }
        return;
    }
    // Only right-edge resizing changes the length. A press near a left edge sets mode 1 with edge
    // −1 and leaves the element as it is.
    if (m_dragEdge != 1)
        return;
    qint64 length = 0;
    // Each move event past the end grows the element by one more page and widens the view by one
    // column plus 10.
    if (hit.page == VivuNotFound && hit.x >= m_layoutManager->widthOfTimelineWithEventInfo()) {
        // Past the last page: the element and the grid grow by a page.
        length = element->durationInClipPoints() + 1;
        resize(width() + int(std::ceil(m_layoutManager->frameWidth() + 10.0)), height());
        if (m_delegate && !m_selRows.empty())
            m_delegate->sequenceViewExtendedRow(this, *m_selRows.rbegin(), m_clipOriginalPage + length - 1);
    } else {
        // Left of the first page the element keeps one page.
        const qint64 page = hit.page == VivuNotFound ? m_clipOriginalPage : hit.page;
        // The length runs from the start page to the pointer's page inclusive. Start 4 with the
        // pointer on page 7 gives 4.
        length = std::max<qint64>(1, page - m_clipOriginalPage + 1);
    }
    // Only a real change of length is applied and counts as a drag.
    if (length != element->durationInClipPoints()) {
        m_didDrag = true;
        element->setDurationInClipPoints(length);
        update();
    }
}

void QBTSequenceView::endDrag()
{
    m_clipInDrag.reset();
    m_didDrag = false;
    update();
}

void QBTSequenceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The delegate hears of a resize or a move only if something changed.
    if (m_clipInDrag && m_didDrag && m_delegate) {
        if (m_dragMode == 1)
            m_delegate->didResizeTracksInSequenceView(this);
        else
            m_delegate->didDragTrackContentsInSequenceView(this);
    }
    endDrag();
    // Hover is rebuilt at the release point, since the dragged cell may now lie under or away from
    // the pointer.
    updateHover(event->position());
}

void QBTSequenceView::enterEvent(QEnterEvent* event)
{
    m_pointerInside = true;
    QWidget::enterEvent(event);
}

void QBTSequenceView::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    // Leaving clears hover and the blade marker. m_pointerInside decides where the arrow keys go.
    if (m_clipInHover || m_bladeHoverX != VivuNotFound) {
        m_clipInHover.reset();
        m_bladeHoverX = VivuNotFound;
        update();
    }
    QWidget::leaveEvent(event);
}

// --- keys

void QBTSequenceView::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys build a nudge step with y growing downward. Delete and Backspace emit
    // deleteCommand.
    QPointF amount;
    switch (event->key()) {
    case Qt::Key_Left:
        amount = QPointF(-1.0, 0.0);
        break;
    case Qt::Key_Right:
        amount = QPointF(1.0, 0.0);
        break;
    case Qt::Key_Down:
        amount = QPointF(0.0, 1.0);
        break;
    case Qt::Key_Up:
        amount = QPointF(0.0, -1.0);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        emit deleteCommand();
        return;
    default:
        // Every other key is accepted, so it does not pass on to the parent widget.
        event->accept();
        return;
    }
    event->accept();
    // The nudge is forwarded only while the pointer is outside the view. Inside it, the arrow keys
    // do nothing.
    if (!m_pointerInside && m_delegate)
        m_delegate->nudgeKeyboardActionOutsideSequenceView(this, amount);
}
