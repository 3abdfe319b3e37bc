#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether a fixed text fades out at its bottom.
class QBTFixedTextClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "FixedTextClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
