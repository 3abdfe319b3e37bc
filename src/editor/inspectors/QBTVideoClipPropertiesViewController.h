#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether a video loops, and whether it fills its frame or is letterboxed (segment 1).
class QBTVideoClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "VideoClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
