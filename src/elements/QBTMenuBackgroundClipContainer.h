#pragma once

#include "QBTSingleClipContainer.h"

// The background container of older single-page screens, read from their archives only (the screen
// replaces it by a plain single container). A new one is named "gradient pattern" and holds a pattern
// element of that name. Archives older than the rename call it "Background"; reading one renames it.
class QBTMenuBackgroundClipContainer : public QBTSingleClipContainer {
    ZW_OBJECT(QBTMenuBackgroundClipContainer, QBTSingleClipContainer)
public:
    static const QString kPatternClipClassName; // "QBTPatternClip"

    // Without a name: "gradient pattern"; without a class: a pattern element (while that class is
    // registered).
    void initWithName(const QString& name, const ZWClassInfo* preferredClipClass, const ZWObjectPtr& plugin) override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
};
