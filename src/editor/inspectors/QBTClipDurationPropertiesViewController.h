#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of the number of pages an element spans in a multi-page screen, in whole numbers.
class QBTClipDurationPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ClipDurationProperties"
    static QBTClipPropertiesFieldList fieldList();
};
