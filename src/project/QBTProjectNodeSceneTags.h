#pragma once

#include <QtGlobal>

class ZWClassInfo;
class ZWObject;

// The scene tags of the project nodes that carry one (data slots and data sheets): an integer that names
// the node within its document, so that scripts can choose it by number; 0 means none yet. The document
// window gives a new slot or sheet a tag from the document.
//
// A node class declares the tag in its property table with addTagProperty: "tag", archived under
// "QBT::tag" only when set, read-only for inspectors and scripts, not copied (a copy starts without).
// The tags are kept beside the nodes, by node, for as long as a node lives; a node that is not held by
// a shared pointer cannot keep one.
class QBTProjectNodeSceneTags {
public:
    static qint64 tagOf(const ZWObject& node);
    static void setTag(const ZWObject& node, qint64 tag);
    static void addTagProperty(ZWClassInfo& info);
};
