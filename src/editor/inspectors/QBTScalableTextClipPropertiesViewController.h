#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether a text scales to fill its width (text fit mode 2, else 0).
class QBTScalableTextClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "ScalableTextClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
