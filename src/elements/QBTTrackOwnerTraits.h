#pragma once

#include <QtGlobal>

class QBTTrack;

// What a track asks of the multi-page screen that holds it. A track calls these only when its owner
// implements the interface.
class QBTTrackOwnerTraits {
public:
    virtual ~QBTTrackOwnerTraits() = default;

    // The track's entries or their lengths changed.
    virtual void trackContentsDidChange(QBTTrack& track) = 0;
    // The screen's pages come from the rows of a data sheet: the first element of every track spans them.
    virtual bool makesAutoexpandingSequenceFromDataSheet() const = 0;
    // The screen's number of pages.
    virtual qint64 durationInClipPoints() const = 0;
};
