#pragma once

#include <QList>
#include <QtGlobal>
#include <memory>

class ZWObject;

// What elements and content layers read of the project document when its current frame changes: the
// frame of the screen patch and the project's assets. The document implements it beside
// VivuDocumentServices.
class VivuDocumentTime {
public:
    virtual ~VivuDocumentTime();
    virtual qint64 currentFrame() const = 0;
    // Objects that implement VivuDocumentAsset.
    virtual QList<std::shared_ptr<ZWObject>> documentAssets() const = 0;
};

// A project asset as content layers see it: its scene tag and the object it holds (for pictures an
// object that answers kmPixelBuffer). The document's assets implement it beside ZWObject.
class VivuDocumentAsset {
public:
    virtual ~VivuDocumentAsset();
    virtual qint64 tag() const = 0;
    virtual std::shared_ptr<ZWObject> assetObject() const = 0;
};
