#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of a list's head and tail blocks, and whether the head shows only while the list is empty.
class QBTGridClipBlockPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "GridClipBlockProperties"
    static QBTClipPropertiesFieldList fieldList();
};
