#pragma once

#include <QList>
#include <QtGlobal>
#include <memory>

class VivuPatch;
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

// What playback drives of the project document: its current frame and the patch in editing (the screen's
// patch, or the sub-patch of the element in focus). The document implements it beside VivuDocumentTime.
class VivuPlaybackDocument {
public:
    virtual ~VivuPlaybackDocument();
    virtual qint64 currentFrame() const = 0;
    // A negative frame becomes 0; an unchanged frame changes nothing.
    virtual void setCurrentFrame(qint64 frame) = 0;
    virtual VivuPatch* tiledPatch() const = 0;
};
