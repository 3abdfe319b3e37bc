#pragma once

#include "QBTClipPropertiesFieldList.h"

// The property panel of the look and the kind of a page navigation element.
class QBTSequenceNavClipPropertiesViewController {
public:
    static const QString kInterfaceFileName; // "SequenceNavClipProperties"
    static QBTClipPropertiesFieldList fieldList();
};
