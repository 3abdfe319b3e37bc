#pragma once

#include "ZWError.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the project window asks of a movie it imports: whether it meets the publishing rules of a format
// mask, and its conversion into an MPEG-4 file that does. QBTVideoImporter does both
// (QBTMovieImporting::forPath); tests give the window doubles.
class QBTMovieImporting {
public:
    using CompletionHandler = std::function<void(bool success, const std::optional<ZWError>& error)>;

    virtual ~QBTMovieImporting() = default;

    virtual bool checkForCompatibilityWithFormats(quint64 formats, ZWError* error) = 0;
    // Calls `handler` once, on a thread of its own or before returning.
    virtual void writeFileToPath(const QString& path, quint64 formats, CompletionHandler handler) = 0;

    // The video importer for the movie at `moviePath`.
    static std::shared_ptr<QBTMovieImporting> forPath(const QString& moviePath);
};
