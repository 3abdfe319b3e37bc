#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of the block a nesting element shows.
class QBTNestingClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "NestingClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
