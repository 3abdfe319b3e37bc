// Extracting zip archives that plug-ins and projects hand to an export: any input either extracts inside
// the destination folder or is refused, and nothing is ever written beside it.
//
//   fuzz_zip_archive -max_len=65536 corpus tests/fixtures/hostile/zip tests/fixtures/codegen

#include "QBTArchiveExtraction.h"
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
    const QString destination = sandbox.filePath(QStringLiteral("out"));
    const std::optional<QStringList> entries = QBTExtractZipArchive(archive, destination);

    // Nothing may appear in the sandbox but the archive and the destination folder.
    const QStringList items = QDir(sandbox.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot);
    for (const QString& item : items) {
        if (item != QLatin1String("input.zip") && item != QLatin1String("out"))
            abort();
    }
    if (!entries && QDir(destination).exists() && !QDir(destination).isEmpty())
        abort(); // a refused archive wrote something
    return 0;
}
