#pragma once

#include <QtGlobal>

class VivuCanvasOSCHost;

// Something an element drag may snap to besides plain positions: the control of a screen guide. It
// answers its position in image pixels for the edge being snapped (1 left for horizontal targets, 3 top
// for vertical ones); false when it has none to offer now.
class QBTSnapPositionProviding {
public:
    virtual ~QBTSnapPositionProviding();
    virtual bool getSnapPosition(double* position, quint64 edge, VivuCanvasOSCHost& controller) = 0;
};
