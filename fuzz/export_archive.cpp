// Archives that plug-ins and projects hand to an export (QBTAppExporter::writeArchiveAtPath): any input
// either extracts inside the sources folder or is refused, and a refused one leaves nothing behind.
//
//   fuzz_export_archive -max_len=65536 corpus tests/fixtures/hostile/zip tests/fixtures/codegen

#include "QBTAppExporter.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        ZWLogSetStandardErrorEnabled(false);
        return true;
    }();
    (void)quiet;

    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 0;
    const QString archive = sandbox.filePath(QStringLiteral("input.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QBTAppExporter exporter;
    exporter.setSourcesPath(sandbox.filePath(QStringLiteral("Sources")));
    const std::optional<QStringList> files = exporter.writeArchiveAtPath(archive, QStringLiteral("Pack"), nullptr);

    // Nothing may appear beside the archive and the sources folder; a refused archive leaves no files.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& item : QDir(sandbox.path()).entryList(all)) {
        if (item != QLatin1String("input.zip") && item != QLatin1String("Sources"))
            abort();
    }
    if (!files && !QDir(sandbox.filePath(QStringLiteral("Sources/Pack"))).entryList(all).isEmpty())
        abort();
    return 0;
}
