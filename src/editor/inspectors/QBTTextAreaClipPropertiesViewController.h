#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of whether a text area draws its background.
class QBTTextAreaClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "TextAreaClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
