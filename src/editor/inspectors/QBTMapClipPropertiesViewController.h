#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of a map element's map service key.
class QBTMapClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "MapClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
