#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether a progress indicator blocks user input while it shows.
class QBTProgressIndicatorClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ProgressIndicatorClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
