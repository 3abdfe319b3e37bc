#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Loads the pictures that imported rows name by URL, before the rows are applied.
class QBTSheetImageLoading {
public:
    virtual ~QBTSheetImageLoading() = default;

    // The pictures by URL (URLs that failed are missing), or none when the user cancelled. The
    // completion runs once, on the main thread, when every load has ended.
    using Completion = std::function<void(std::optional<QHash<QString, QImage>> images)>;
    virtual void loadImages(const QStringList& urls, Completion completion) = 0;
};
