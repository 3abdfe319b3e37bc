#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether an image keeps its absolute or its relative height.
class QBTImageClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ImageClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
