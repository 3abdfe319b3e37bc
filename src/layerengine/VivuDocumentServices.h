#pragma once

#include "ZWTagProviding.h"

#include <QString>
#include <QtGlobal>

// Posted when a screen's patch changed so that the document's panes refresh; the object is the patch,
// the user info says who changed it ("sender"). Layers post it from their keyframe edits and undo.
extern const QString kQBTDocumentPatchWasModifiedNotification; // "QBTDocumentPatchWasModifiedNotification"
// Posted by playback each time it moves the document's current frame; the object is the document, no
// user info.
extern const QString kQBTDocumentTimeDidChangeNotification; // "QBTDocumentTimeDidChangeNotification"

// What layers and render patches use of the project document: scene tags, and random numbers drawn
// from a generator of the document's own. The document seeds that generator per document, so what a
// project draws (the tags of new render nodes) is the same each time the project is built the same way,
// and two saves of one project are identical.
//
// A screen's patch is given its document (VivuTiledPatch::setDocument); the patches of the elements on
// it reach the document through their superpatch.
class VivuDocumentServices : public ZWTagProviding {
public:
    ~VivuDocumentServices() override;

    // A number drawn uniformly from low … high, both included.
    virtual qint32 drawRandomInteger(qint32 low, qint32 high) = 0;
};
