#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of which sides a picture may be cropped on: segment 0 allows cropping left and right (crop mode 2), top
// and bottom (crop mode 1).
class QBTCroppableClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "CroppableClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
