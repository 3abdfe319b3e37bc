#pragma once

class QBTDocument;
class QBTProjectMapThumbnailQueue;
class QBTProjectNodeViewController;

// What a block's content controller asks of the map that shows its block.
class QBTProjectNodeViewControllerDelegate {
public:
    virtual ~QBTProjectNodeViewControllerDelegate() = default;
    // The document the map shows; none while the map has no document.
    virtual QBTDocument* documentForNodeViewController(QObject* controller) const = 0;
    // Where screen blocks ask for their thumbnails; none: no thumbnail is rendered.
    virtual QBTProjectMapThumbnailQueue* thumbnailQueueForNodeViewController(QObject*) const { return nullptr; }
};
