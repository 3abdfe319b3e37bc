#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of an element's localization key.
class QBTClipLocalizationPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ClipLocalizationProperties"
    static QBTClipPropertiesFieldList fieldList();
};
