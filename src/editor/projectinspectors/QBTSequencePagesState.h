#pragma once

#include "QBTClipBaseElement.h"
#include "QBTDataSheetNode.h"
#include "QBTTrack.h"

#include <QList>

class QBTSequenceFragment;

// What the page settings of a multi-page screen change, taken as it is: whether its pages come from a
// data sheet and which, and every track's entries (the same objects) with each element's length. Putting
// it back restores the pages as they were, elements that left a shortened track included, so the page
// count and page-source edits can be undone.
struct QBTSequencePagesState {
    struct TrackEntries {
        QBTTrackPtr track;
        QList<QBTClipBaseElementPtr> entries;
        QList<qint64> durations; // per entry; 1 for a gap
        bool operator==(const TrackEntries&) const = default;
    };

    bool autoexpands = false;
    QBTDataSheetNodePtr sourceDataSheet;
    QList<TrackEntries> tracks;

    static QBTSequencePagesState of(const QBTSequenceFragment& screen);
    // Puts the state back into `screen` and has it recount its pages. Tracks the screen no longer holds
    // are left alone.
    void applyTo(QBTSequenceFragment& screen) const;

    bool operator==(const QBTSequencePagesState&) const = default;
};
