#pragma once

#include <QtGlobal>

// What the placement chooser (QBTClipPlacementChooserWindowController) tells its owner, once: the
// placement chosen (1 draw a frame, 2 fill the screen), or 0 when cancelled.
class QBTClipPlacementChooserDelegate {
public:
    virtual ~QBTClipPlacementChooserDelegate() = default;

    virtual void clipPlacementChooserEndedWithSelection(qint64 placement) = 0;
};
