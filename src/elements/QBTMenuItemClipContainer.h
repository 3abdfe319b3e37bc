#pragma once

#include "QBTSingleClipContainer.h"

// A container that exists only where an archive names the class. A new one is named "Menu item" and
// holds an element of the preferred class (a button when none is given) named like itself, which
// reacts to a tap by going back.
class QBTMenuItemClipContainer : public QBTSingleClipContainer {
    ZW_OBJECT(QBTMenuItemClipContainer, QBTSingleClipContainer)
public:
    static const QString kButtonClipClassName; // "QBTButtonClip"

    void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin) override;
};
