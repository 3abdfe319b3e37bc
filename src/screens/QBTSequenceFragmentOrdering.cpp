// Pages of the multi-page screen: the page count, putting a page into the patch, the orderings of
// tracks and elements, and the timeline view.

#include "QBTDeviceStatusBarClip.h"
#include "QBTExpandingBoxClip.h"
#include "QBTNavBarClip.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

namespace {

// Only a container that is a QBTTrack has an element per page; any other container kind yields
// null, which the layout walk keeps as a gap entry and the export walk drops.
QBTClipBaseElementPtr elementAt(const QBTClipContainerPtr& track, qint64 position)
{
    const auto* sequence = dynamic_cast<const QBTTrack*>(track.get());
    return sequence ? sequence->clipInEffectAtSequencePosition(position) : nullptr;
}

// Returns the list unchanged when walking forwards, otherwise a reversed copy, so flow groups are
// walked in their own order and other groups from their last track to their first.
template <class T> QList<T> inWalkOrder(const QList<T>& list, bool forwards)
{
    return forwards ? list : QList<T>(list.crbegin(), list.crend());
}

// What the element collectors share: the screen, the page and the tracks already collected.
struct ElementWalk {
    // Borrowed by reference, so a walk must not outlive the screen it was made for.
    const QBTSequenceFragment& screen;
    qint64 position;
    // Tracks already collected in this walk. The walk is created fresh for each group, so a track
    // reached both as a group member and as a box child is collected once per group.
    QList<QBTClipContainerPtr> consumed;

    // Page markers on one page, tracks already collected, hidden by the user or reached outside
    // their box are left out.
    bool skips(const QBTClipContainerPtr& track, const QBTClipContainerPtr& box) const
    {
        // The page-markers track is recognised by exact class identity, not by subclassing. It is
        // left out while it has no element or its element spans fewer than 2 pages, e.g. after
        // _setPageMarkersTrackVisible cut it back to 1.
        if (track->preferredClipClass() == &screen.sequenceNavClipClass()) {
            const QBTClipBaseElementPtr last = QBTElementOfClipContainer(track);
            if (!last || last->durationInClipPoints() < 2)
                return true;
        }
        if (consumed.contains(track) || track->isHiddenByUser())
            return true;
        // A track inside a box is collected only when reached through that box: at the top level
        // `box` is null, so a contained track is skipped there and picked up by the box's
        // recursion instead.
        const QBTClipContainerPtr containing = track->containingBox();
        return containing && containing != box;
    }

    // A box's children come before its element; a track with a gap here leaves a null entry.
    void collectForLayout(const QBTClipContainerPtr& track, QList<QBTClipBaseElementPtr>& out,
                          const QBTClipContainerPtr& box, const QList<ZWObjectPtr>& parents)
    {
        if (skips(track, box))
            return;
        // The element is fetched and the track marked consumed before recursing, so a box cannot
        // collect itself again through its children.
        const QBTClipBaseElementPtr element = elementAt(track, position);
        consumed.append(track);
        // Children go into their own list first so that they precede the box's element in `out`,
        // which is what makes a box come after its contents in layout order.
        if (track->isBoxContainer()) {
            const auto expanding = std::dynamic_pointer_cast<QBTExpandingBoxClip>(element);
            // Without a box element at the page the children keep the box's own parents.
            QList<ZWObjectPtr> childParents = parents;
            // Each child records the chain of enclosing expanding boxes; a box with no expanding
            // element at this page adds nothing to the chain.
            if (expanding)
                childParents.append(expanding);
            QList<QBTClipBaseElementPtr> children;
            for (const QBTClipContainerPtr& child : screen.findChildrenOfBoxContainer(track))
                collectForLayout(child, children, track, childParents);
            out += children;
            if (expanding) {
                // Gaps are stripped only from the box's subclip list; `out` keeps them as null
                // entries, so its size still tracks the number of collected tracks.
                children.removeAll(nullptr);
                expanding->setSubclips(children);
            }
        }
        // A null element is appended on purpose, standing for this track's gap at the page. Its
        // parents are the enclosing boxes' chain, not including the track's own box.
        out.append(element);
        if (element)
            element->setLayoutBoxContainerParents(parents);
    }

    // A box's element comes before its children.
    void collectForExport(const QBTClipContainerPtr& track, QList<QBTClipBaseElementPtr>& out,
                          const QBTClipContainerPtr& box)
    {
        if (skips(track, box))
            return;
        const QBTClipBaseElementPtr element = elementAt(track, position);
        consumed.append(track);
        // Unlike layout, export drops gaps, and the box's element comes before its children.
        if (element)
            out.append(element);
        if (track->isBoxContainer()) {
            QList<QBTClipBaseElementPtr> children;
            for (const QBTClipContainerPtr& child : screen.findChildrenOfBoxContainer(track))
                collectForExport(child, children, track);
            out += children;
        }
    }
};

// Tracks back to front; a box track is drawn below its children.
void collectTracksForDisplay(const QBTSequenceFragment& screen, const QBTClipContainerPtr& track,
                             QList<QBTClipContainerPtr>& out, QList<QBTClipContainerPtr>& consumed,
                             const QBTClipContainerPtr& box)
{
    // Hidden tracks and tracks already collected are skipped, and so are their box children,
    // because the recursion below is never reached.
    if (consumed.contains(track) || track->isHiddenByUser())
        return;
    const QBTClipContainerPtr containing = track->containingBox();
    if (containing && containing != box)
        return;
    // The box is appended before its children; since the list runs back to front, the box is drawn
    // below them.
    out.append(track);
    consumed.append(track);
    if (!track->isBoxContainer())
        return;
    // Children follow their list order only when the box's group places clips in the layout flow;
    // otherwise they are walked reversed.
    const QBTClipContainerGroupPtr group = screen.groupForClipContainer(track);
    const bool forwards = group && group->placesClipsInLayoutFlow();
    for (const QBTClipContainerPtr& child : inWalkOrder(screen.findChildrenOfBoxContainer(track), forwards))
        collectTracksForDisplay(screen, child, out, consumed, track);
}

// Walks the groups back to front, each group's tracks in flow order (forwards) or front to back
// reversed, with a fresh walk per group; the navigation-bar button tracks are left out.
template <class F>
void forEachGroupTrackBackToFront(const QBTSequenceFragment& screen, qint64 position, F&& visit)
{
    // The button tracks are also members of the Foreground group; they are left out here because
    // the callers add them through chromeClipsInLayoutOrder instead.
    const QList<QBTClipContainerPtr> buttons = screen.navBarButtonClipContainers();
    const QList<QBTClipContainerGroupPtr>& groups = screen.clipContainerGroups();
    for (auto group = groups.crbegin(); group != groups.crend(); ++group) {
        // A fresh walk per group resets `consumed`.
        ElementWalk walk{screen, position, {}};
        for (const QBTClipContainerPtr& track : inWalkOrder((*group)->contents(), (*group)->placesClipsInLayoutFlow())) {
            if (!buttons.contains(track))
                visit(walk, track);
        }
    }
}

} // namespace

// --- page count

qint64 QBTSequenceFragment::durationInClipPoints() const
{
    // In data-sheet mode the row count can change without any track change, so the count is
    // recomputed on every query.
    if (m_sourceDataSheet && m_makesAutoexpandingSequenceFromDataSheet)
        const_cast<QBTSequenceFragment*>(this)->_recalcTrackDuration();
    return m_trackDur;
}

void QBTSequenceFragment::_recalcTrackDuration()
{
    // Stretching the spanning elements reports a change of their tracks, which lands here again.
    if (m_recalculatingTrackDuration)
        return;
    m_recalculatingTrackDuration = true;
    QList<QBTClipContainerPtr> spanning;
    // The first track (the status-bar slot) and the navigation bar span every page, so they are
    // excluded from the count and stretched to it afterwards.
    if (!m_tracks.isEmpty())
        spanning.append(m_tracks.first());
    if (const QBTClipContainerPtr navBar = navBarClipContainer())
        spanning.append(navBar);

    qint64 count = 0;
    bool markersVisible = false;
    if (m_sourceDataSheet && m_makesAutoexpandingSequenceFromDataSheet) {
        const qint64 rows = m_sourceDataSheet->numberOfRows();
        if (m_sourceDataSheet->runtimeUpdatesEnabled()) {
            // A sheet that updates at run time always gets at least one page and visible markers,
            // even with 0 rows now; a static sheet with 0 rows gives 0 pages.
            count = std::max<qint64>(1, rows);
            markersVisible = true;
        } else {
            count = rows;
            markersVisible = count > 1;
        }
    } else {
        // Otherwise the longest other track sets the count, e.g. tracks of 3 and 5 pages give 5
        // pages and visible markers. The markers track is counted here too.
        for (const QBTClipContainerPtr& track : std::as_const(m_tracks)) {
            if (!spanning.contains(track))
                count = std::max(count, track->durationInClipPoints());
        }
        markersVisible = count > 1;
    }
    m_trackDur = count;
    _setPageMarkersTrackVisible(markersVisible);
    // An element spans at least one page: with no pages the spanning elements keep their length.
    if (count >= 1) {
        for (const QBTClipContainerPtr& track : std::as_const(spanning)) {
            if (const QBTClipBaseElementPtr last = QBTElementOfClipContainer(track))
                last->setDurationInClipPoints(count);
        }
    }
    m_recalculatingTrackDuration = false;
}

void QBTSequenceFragment::_setPageMarkersTrackVisible(bool visible)
{
    // A screen without a markers track (see pageMarkersTrack) gets only the count.
    const QBTClipContainerPtr markers = pageMarkersTrack();
    if (!markers)
        return;
    markers->setHiddenFromUIEditing(!visible);
    const QBTClipBaseElementPtr last = QBTElementOfClipContainer(markers);
    if (last) {
        last->setHidden(!visible);
        // A hidden marker element longer than one page is cut back to one page.
        if (!visible && markers->durationInClipPoints() > 1)
            last->setDurationInClipPoints(1);
    }
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    // The markers track is moved to index 0 of the first group unless it is already in it; the
    // orderings walk that group last.
    if (groups.isEmpty() || groups.first()->contents().contains(markers))
        return;
    if (const QBTClipContainerGroupPtr current = groupForClipContainer(markers))
        current->removeClipContainer(markers);
    groups.first()->insertClipContainer(markers, 0);
}

// --- putting a page into the patch

void QBTSequenceFragment::applyRowToPage(const QBTSheetRowPtr& row, const QList<QBTClipBaseElementPtr>& elements)
{
    ZWError error;
    // A true result means the values applied; otherwise `error` is filled. Callers reach here only
    // with a source sheet set, since its column types are read.
    if (applyValuesFromSheetRow(row, m_sourceDataSheet->columnTypes(), elements, &error))
        return;
    // The model shows no dialog: the prompter shows the error (and lets a batch run go on at once); an
    // export collects it with its warnings.
    if (inExport())
        addExportWarning(error.description);
    else
        ZWPrompter::current()->presentError(error);
}

void QBTSequenceFragment::applyCurrentSequencePositionToSublayers(qint64 position)
{
    const bool fromSheet = m_sourceDataSheet && m_makesAutoexpandingSequenceFromDataSheet;
    if (fromSheet)
        _recalcTrackDuration();
    // With 0 pages the patch and m_lastPos are left untouched.
    if (m_trackDur <= 0)
        return;
    // The page is clamped, e.g. with 3 pages position 7 gives page 2 and position -1 gives page 0.
    const qint64 page = std::clamp<qint64>(position, 0, m_trackDur - 1);

    QBTSheetRowPtr row;
    // The cast to unsigned makes a negative m_sourceDataRow fail the bound check, as its unsigned
    // value is larger than any row count.
    const qint64 rows = m_sourceDataSheet ? m_sourceDataSheet->numberOfRows() : 0;
    if (fromSheet && page < rows)
        row = m_sourceDataSheet->sheetRows().at(page);
    else if (m_takeContentsFromDataSheet && m_sourceDataSheet && quint64(m_sourceDataRow) < quint64(rows))
        row = m_sourceDataSheet->sheetRows().at(m_sourceDataRow);

    QList<QBTClipBaseElementPtr> elements;
    if (row && fromSheet) {
        // Each track's first element is the template of every page; it is filled from the column named
        // like its track unless it names a column itself.
        for (const QBTClipContainerPtr& track : displayOrderedClipContainers()) {
            if (const QBTClipBaseElementPtr first = track->firstActualClip()) {
                first->setName(track->name());
                elements.append(first);
            }
        }
        applyRowToPage(row, elements);
    } else {
        // Here the elements in effect at the page are taken in display order, so the patch
        // receives them back to front.
        for (const QBTClipContainerPtr& track : displayOrderedClipContainers()) {
            if (const QBTClipBaseElementPtr element = elementAt(track, page))
                elements.append(element);
        }
        // A page past the sheet's rows shows what an absent row gives; a screen that takes one row of
        // the sheet shows that row.
        if (fromSheet || row)
            applyRowToPage(row, elements);
    }

    QList<QList<VivuLayerPtr>> renderGroups;
    // Render groups are runs of consecutive visible elements whose tracks share a group, with the
    // page markers left out, e.g. groups A, A, B, A give the runs [A, A], [B], [A]. Otherwise the
    // list stays empty and the patch is given no groups.
    if (elements.size() > 1 && useLayerRenderGroups()) {
        QList<VivuLayerPtr> run;
        QBTClipContainerGroupPtr runGroup;
        bool started = false;
        for (const QBTClipBaseElementPtr& element : std::as_const(elements)) {
            if (!element->isVisibleInRender() || element->isKindOf<QBTSequenceNavClip>())
                continue;
            const QBTClipContainerGroupPtr group =
                groupForClipContainer(std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer()));
            if (started && group != runGroup) {
                renderGroups.append(run);
                run.clear();
            }
            started = true;
            runGroup = group;
            run.append(element);
        }
        if (!run.isEmpty())
            renderGroups.append(run);
    }
    if (const std::shared_ptr<VivuTiledPatch> patch = tiledPatch()) {
        patch->setLayerRenderGroups(renderGroups);
        patch->replaceLayersWith(QList<VivuLayerPtr>(elements.cbegin(), elements.cend()));
    }
    // Updated even when there is no patch, so applyClipsToPatch later replays this page.
    m_lastPos = page;
    setDeviceStatusBarInLayoutBasedOnClipContent();
}

// --- orderings

QList<QBTClipContainerPtr> QBTSequenceFragment::displayOrderedClipContainers() const
{
    // With 0 or 1 tracks there is nothing to order.
    if (m_tracks.size() <= 1)
        return m_tracks;
    const QList<QBTClipContainerPtr> buttons = navBarButtonClipContainers();
    QBTClipContainerPtr statusBar = deviceStatusBarClipContainer();
    // A first track whose element is not a device status bar is logged and left off the front of
    // the order.
    if (const QBTClipBaseElementPtr bar = QBTElementOfClipContainer(statusBar);
        statusBar && !(bar && bar->isKindOf<QBTDeviceStatusBarClip>())) {
        QVariantList list;
        for (const QBTClipContainerPtr& track : m_tracks)
            list.append(ZWVariant(track));
        ZWLog(QStringLiteral("** %s, %@: invalid or missing status bar clip, ccs are: %@"), ZW_METHOD_NAME, this, list);
        statusBar = nullptr;
    }
    const QBTClipContainerPtr navBar = navBarClipContainer();
    // When the bar renders below the Foreground group, it goes in just before that group's tracks
    // (matched by name, ignoring case); otherwise it is appended after every group.
    const bool navBarBelowForeground = navBar && m_navBarRendersBelowForegroundGroup;
    bool navBarAppended = false;

    QList<QBTClipContainerPtr> ordered;
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    for (auto group = groups.crbegin(); group != groups.crend(); ++group) {
        if (navBarBelowForeground && (*group)->name().toLower() == QStringLiteral("foreground")) {
            ordered.append(navBar);
            navBarAppended = true;
        }
        QList<QBTClipContainerPtr> consumed;
        for (const QBTClipContainerPtr& track : inWalkOrder((*group)->contents(), (*group)->placesClipsInLayoutFlow())) {
            if (!buttons.contains(track))
                collectTracksForDisplay(*this, track, ordered, consumed, nullptr);
        }
    }
    if (navBar && !navBarAppended)
        ordered.append(navBar);
    // The buttons and then the status bar end the list, so they are drawn above everything else.
    ordered += buttons;
    if (statusBar)
        ordered.append(statusBar);
    return ordered;
}

QList<QBTClipBaseElementPtr> QBTSequenceFragment::layoutOrderedClipsForAllTracksAtPosition(qint64 position) const
{
    // Only reached elements get new parents, so every entry is cleared first; otherwise an element
    // that has left a box would keep its old parents.
    for (const QBTClipContainerPtr& track : m_tracks) {
        for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps()) {
            if (entry && !entry->layoutBoxContainerParents().isEmpty())
                entry->setLayoutBoxContainerParents({});
        }
    }
    QList<QBTClipBaseElementPtr> ordered;
    forEachGroupTrackBackToFront(*this, position, [&](ElementWalk& walk, const QBTClipContainerPtr& track) {
        walk.collectForLayout(track, ordered, nullptr, {});
    });
    // Chrome comes first, so its layout precedes the page content.
    return chromeClipsInLayoutOrder() + ordered;
}

QList<QBTClipBaseElementPtr> QBTSequenceFragment::exportOrderedClipsForAllTracksAtPosition(qint64 position) const
{
    QList<QBTClipBaseElementPtr> ordered;
    forEachGroupTrackBackToFront(*this, position, [&](ElementWalk& walk, const QBTClipContainerPtr& track) {
        walk.collectForExport(track, ordered, nullptr);
    });
    return chromeClipsInLayoutOrder() + ordered;
}

QList<QBTClipBaseElementPtr> QBTSequenceFragment::chromeClipsInLayoutOrder() const
{
    QList<QBTClipBaseElementPtr> chrome;
    if (const QBTClipBaseElementPtr statusBar = QBTElementOfClipContainer(deviceStatusBarClipContainer());
        statusBar && statusBar->isKindOf<QBTDeviceStatusBarClip>())
        chrome.append(statusBar);
    const QList<QBTClipContainerPtr> buttons = navBarButtonClipContainers();
    // The buttons are taken in reverse track order, after the status bar and before the navigation
    // bar.
    for (auto track = buttons.crbegin(); track != buttons.crend(); ++track) {
        if (const QBTClipBaseElementPtr button = QBTElementOfClipContainer(*track))
            chrome.append(button);
    }
    if (const QBTClipBaseElementPtr navBar = QBTElementOfClipContainer(navBarClipContainer());
        navBar && navBar->isKindOf<QBTNavBarClip>())
        chrome.append(navBar);
    return chrome;
}

// --- timeline

double QBTSequenceFragment::widthScaleAtTimelineFrame(qint64 frame) const
{
    // Starting at 1 keeps the scale from ever going below 1, e.g. elements scaled 0.5 and 1.8 give
    // 1.8.
    double scale = 1.0;
    for (const QBTClipBaseElementPtr& element : layoutOrderedClipsForAllTracksAtPosition(frame)) {
        if (element)
            scale = std::max(scale, element->timelineWidthScale());
    }
    return scale;
}

QList<QBTTimelineControlEventPtr> QBTSequenceFragment::controlEventsAtTimelineFrame(qint64 frame) const
{
    const auto stored = m_timelineEvents.constFind(frame);
    // A missing or empty stored list gives one page-marker event for the frame, so the result
    // always has an entry.
    if (stored == m_timelineEvents.cend() || stored->isEmpty())
        return {std::make_shared<QBTSequenceTimelineEvent>(QBTSequenceTimelineEventPageMarker, QVariant(), frame)};
    QList<QBTTimelineControlEventPtr> events;
    events.reserve(stored->size());
    for (const QBTSequenceTimelineEventPtr& event : *stored)
        events.append(event);
    return events;
}
