/*
 * Records and restores a multi-page screen's page settings so that page-count and page-source
 * edits can be undone. `of` reads the auto-expanding flag, the source data sheet, and each track's
 * current clips-and-gaps list with a length for every entry. Containers that are not tracks are
 * skipped. `applyTo` writes the flag and sheet back first, then puts back each recorded track's
 * entries and lengths, and finally has the screen recount its duration.
 */
#include "QBTSequencePagesState.h"

#include "QBTSequenceFragment.h"

QBTSequencePagesState QBTSequencePagesState::of(const QBTSequenceFragment& screen)
{
    QBTSequencePagesState state;
    state.autoexpands = screen.makesAutoexpandingSequenceFromDataSheet();
    state.sourceDataSheet = screen.sourceDataSheet();
    for (const QBTClipContainerPtr& container : screen.tracks()) {
        auto track = std::dynamic_pointer_cast<QBTTrack>(container);
        if (!track)
            continue;
        TrackEntries entries{track, track->clipsAndGaps(), {}};
        for (const QBTClipBaseElementPtr& entry : std::as_const(entries.entries))
            entries.durations.append(entry ? entry->durationInClipPoints() : 1);
        state.tracks.append(entries);
    }
    return state;
}

void QBTSequencePagesState::applyTo(QBTSequenceFragment& screen) const
{
    // The page source first: the recounts while the tracks come back then follow the rule the
    // recorded state was made under.
    screen.setMakesAutoexpandingSequenceFromDataSheet(autoexpands);
    screen.setSourceDataSheet(sourceDataSheet);
    const QList<QBTClipContainerPtr> held = screen.tracks();
    for (const TrackEntries& recorded : tracks) {
        if (!held.contains(std::static_pointer_cast<QBTClipContainer>(recorded.track)))
            continue;
        // The list is only replaced when it differs, so an unchanged track keeps its current list
        // object.
        if (recorded.track->clipsAndGaps() != recorded.entries)
            recorded.track->restoreClipsAndGaps(recorded.entries);
        for (qsizetype i = 0; i < recorded.entries.size(); ++i) {
            // `value(i, 1)` falls back to 1 when `durations` is shorter than `entries`; null
            // entries are skipped.
            if (const QBTClipBaseElementPtr& element = recorded.entries[i])
                element->setDurationInClipPoints(recorded.durations.value(i, 1));
        }
    }
    // Runs once after every track has its lengths back, so the recount sees the restored state
    // rather than a half-applied one.
    screen._recalcTrackDuration();
}
