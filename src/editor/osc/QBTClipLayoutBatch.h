#pragma once

#include <QVariant>
#include <QVariantList>

class QBTFragment;

// Holds back the layouts that element controls ask for while it lives: each request is kept with its
// sender and elements; when the outermost batch ends, every screen asked for is laid out once for its
// format in editing, and then each request's patch-modified notification goes out with its own user
// info {"sender", "layoutModifiedForClips"}. Without an open batch a request lays out and posts at once.
// The canvas opens one around a drag step or nudge that every selected element's control takes part in.
class QBTClipLayoutBatch {
public:
    QBTClipLayoutBatch();
    ~QBTClipLayoutBatch();
    QBTClipLayoutBatch(const QBTClipLayoutBatch&) = delete;
    QBTClipLayoutBatch& operator=(const QBTClipLayoutBatch&) = delete;

    static bool isOpen();
    // Lays `screen` out and posts the notification, or keeps both for the end of the open batch.
    static void performClipLayoutAndNotify(QBTFragment& screen, const QVariant& sender, const QVariantList& elements);
};
