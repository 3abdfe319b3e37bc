#include "QBTSequenceDragRecord.h"

void QBTSequenceDragRecord::apply() const
{
    if (!isValid() || !track->clipsAndGaps().contains(element))
        return;
    const qsizetype index = clipsAndGaps.indexOf(element);
    if (index < 0)
        return;
    if (element->durationInClipPoints() != durationInClipPoints)
        element->setDurationInClipPoints(durationInClipPoints);
    // Taking the element out and putting it back at its recorded index gives the recorded list: the
    // other entries keep their order, and gaps a move added at the end are trimmed.
    if (track->clipsAndGaps() != clipsAndGaps)
        track->moveClip(element, index);
}
