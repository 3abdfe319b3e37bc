#pragma once

#include "ElementStage.h"
#include "QBTTextClipBase.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWFont.h"

// A text element kind as the text kinds make them: one text layer "text", and defaults of its own (12 pt)
// on top of the text base's.
class TestTextClip : public QBTTextClipBase {
    ZW_OBJECT(TestTextClip, QBTTextClipBase)
public:
    bool localizable = false;
    std::shared_ptr<VivuLayer> textLayer() const override
    {
        const std::shared_ptr<VivuPatch> patch = subpatch();
        return patch && !patch->layers().isEmpty() ? patch->layers().first() : nullptr;
    }
    void didCreateSubpatch() override { subpatch()->addLayer(VivuLayer::create<VivuTextLayer>(QStringLiteral("text"))); }
    void _setDefaults() override
    {
        QBTTextClipBase::_setDefaults();
        setBaseFontSizeInPoints(12.0);
    }
    bool supportsLocalization() const override { return localizable; }
};

// Registers the text kinds the tests decode.
void registerTextClipTestTypes();

// A font of that name and size, which must be installed.
ZWFontPtr installedFont(const QString& name, double size);
