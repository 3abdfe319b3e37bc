#include "QBTMovieImporting.h"

#include "QBTVideoImporter.h"

namespace {

class VideoImporterAdapter : public QBTMovieImporting {
public:
    explicit VideoImporterAdapter(const QString& path) : m_importer(path) {}
    bool checkForCompatibilityWithFormats(quint64 formats, ZWError* error) override
    {
        return m_importer.checkForCompatibilityWithFormats(formats, error);
    }
    void writeFileToPath(const QString& path, quint64 formats, CompletionHandler handler) override
    {
        m_importer.writeFileToPath(path, formats, std::move(handler));
    }

private:
    QBTVideoImporter m_importer;
};

} // namespace

std::shared_ptr<QBTMovieImporting> QBTMovieImporting::forPath(const QString& moviePath)
{
    return std::make_shared<VideoImporterAdapter>(moviePath);
}
