#pragma once

class VivuBitmapLayerInspector;

// What a picture panel's delegate may also answer: a new picture was loaded from a file. The panel finds
// it on its inspector delegate by cast; a delegate without it is not told.
class VivuBitmapLayerInspectorDelegate {
public:
    virtual ~VivuBitmapLayerInspectorDelegate() = default;
    virtual void bitmapLayerInspectorDidLoadContent(VivuBitmapLayerInspector* inspector) = 0;
};
