#pragma once

#include "QBTClipBaseElement.h"
#include "QBTTrack.h"

#include <QList>

// What a move or resize in the sequence grid changes, as it was at the press: the track's entries and
// the element's length. Applying it puts both back, so the pane can register it for undo.
struct QBTSequenceDragRecord {
    QBTTrackPtr track;
    QBTClipBaseElementPtr element;
    QList<QBTClipBaseElementPtr> clipsAndGaps;
    qint64 durationInClipPoints = 1;

    bool isValid() const { return track && element; }
    // Restores the element's length and its place among the recorded entries; nothing for an empty
    // record or an element no longer in the track.
    void apply() const;
};
