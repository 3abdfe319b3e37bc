/*
 * Takes the patch in editing from the document's tiled patch, or answers null when no document is
 * set.
 */
#include "RecordingInspectorDelegate.h"

#include "QBTDocument.h"

VivuPatch* RecordingInspectorDelegate::patchInEditingForInspector(VivuInspector*)
{
    return document ? document->tiledPatch() : nullptr;
}
