#pragma once

#include <QtGlobal>

// What hands out scene tags (the document): a tag no other object holds, recorded as taken, and
// giving one back. Layers and nodes ask for tags through this interface.
class ZWTagProviding {
public:
    virtual ~ZWTagProviding();
    virtual qint64 retainAvailableTag() = 0;
    // 0 is ignored.
    virtual void releaseTag(qint64 tag) = 0;
};
