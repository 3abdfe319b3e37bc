// A project whose package was damaged after it was saved, opened and exported to iOS and Android as the
// batch job does: the open answers with an error or a project, and the export of that project either
// writes its two folders or fails with an error, within the replay's memory budget and time.
//
// The project is the sample with four screens (four pictures and their side files). Input: lines, each
// "<kind> <pattern> <rest>", applied to every side file of the saved package whose name matches the
// wildcard pattern (the archive "Patch.zwnsx" included): kind "s" makes it a sparse file of the size
// `rest` names (up to 16 GiB, a hole: nothing on disk), kind "f" gives it the bytes of `rest`, kind
// "n" replaces every number of its geometry and style values by the words of `rest` in turn ("nan inf
// 1e308").

#include "BrevaneInitialize.h"
#include "PlinthFuzz.h"
#include "PlinthHostileFiles.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTSampleProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The saved sample, made once; each input works on a copy of its files.
const QMap<QString, QByteArray>& savedSample()
{
    static const QMap<QString, QByteArray> files = [] {
        QMap<QString, QByteArray> saved;
        const QString package = PlinthFuzzMakeFolder() + QStringLiteral("/Sample.plinth");
        if (!QBTWriteSampleProject(package, nullptr, 4))
            PlinthFuzzFinding("the sample could not be saved");
        QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                saved.insert(QDir(package).relativeFilePath(file.fileName()), file.readAll());
        }
        return saved;
    }();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    BrevaneInitialize(0, 0, nullptr);
    savedSample();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> lines = PlinthFuzzBytes(data, size).split('\n');
    if (lines.size() > 16)
        return 0;
    const QString folder = PlinthFuzzMakeFolder();
    const QString package = folder + QStringLiteral("/Sample.plinth");
    const QMap<QString, QByteArray>& sample = savedSample();
    for (auto it = sample.cbegin(); it != sample.cend(); ++it) {
        QDir().mkpath(QFileInfo(package + QLatin1Char('/') + it.key()).absolutePath());
        QFile file(package + QLatin1Char('/') + it.key());
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || (fields[0] != "s" && fields[0] != "f" && fields[0] != "n"))
            continue;
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(
            QString::fromUtf8(fields[1]), QRegularExpression::UnanchoredWildcardConversion));
        const QByteArray rest = fields.mid(2).join(' ');
        for (const QString& name : sample.keys()) {
            if (!pattern.match(name).hasMatch())
                continue;
            QFile file(package + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                continue;
            if (fields[0] == "f")
                file.write(rest);
            else if (fields[0] == "n")
                file.write(PlinthReplaceArchiveNumbers(sample.value(name), fields.mid(2)));
            else
                file.resize(std::clamp<qint64>(rest.toLongLong(), 0, qint64(16) << 30));
        }
    }

    {
        QBTDocument document(QBTDocument::ForReading{});
        if (document.readFromPath(package, QString(), nullptr)) {
            const QVariantMap settings = document.exportSettings();
            for (const auto kind : {QBTDocumentWindowController::ExportTarget::IOS,
                                    QBTDocumentWindowController::ExportTarget::Android}) {
                const QString target = folder + (kind == QBTDocumentWindowController::ExportTarget::IOS
                                                      ? QStringLiteral("/iOS")
                                                      : QStringLiteral("/Android"));
                QDir().mkpath(target);
                const std::unique_ptr<QBTAppExporter> exporter = QBTDocumentWindowController::makeDefaultExporter(kind, settings);
                ZWError error;
                if (!exporter->writeAppPatch(*document.appPatch(), target, {}, false, package, &error) && error.isNull())
                    PlinthFuzzFinding("an export failed without saying why");
            }
        }
    }
    PlinthFuzzRemoveTree(folder);
    return 0;
}
