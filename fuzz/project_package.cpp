// Project packages read by the document: the input builds a package (its archive, help views,
// configuration, legacy asset files, side files, links anywhere, pipes, large sparse files) and the
// document reads it. A read either fails, leaving the document as it was, or gives a project; nothing
// outside the package is ever read, and saving the project again writes nothing from outside.
//
// Input: lines, up to a line "%%"; the rest of the input (after that line) is written as the archive
// "Patch.zwnsx" unless a line made that entry. Each line makes one entry as in fuzz/side_files.cpp:
// "d <path>", "f <path> <contents>", "l <path> <link target>", "p <path>" or "s <path> <size>".

#include "PlinthFuzz.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTScreenTypes.h"
#include "ZWJSON.h"

#include <QDirIterator>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    PlinthFuzzCapImages();
    QBTScreensRegisterTypes();
    QBTAppPatch::setStartScreenMaker(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = PlinthFuzzBytes(data, size);
    const qsizetype split = input.startsWith("%%\n") ? 0 : input.indexOf("\n%%\n");
    const QByteArray head = split < 0 ? QByteArray() : input.left(split);
    const QByteArray archive = split < 0 ? input : input.mid(split + (split == 0 ? 3 : 4));
    const QList<QByteArray> lines = head.split('\n');
    if (lines.size() > 64)
        return 0;

    const QString folder = PlinthFuzzMakeFolder();
    const QString package = folder + QStringLiteral("/Project.plinth");
    ::mkdir(QFile::encodeName(package).constData(), 0700);
    const int top = ::open(QFile::encodeName(package).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && !line.contains('\0'))
            PlinthFuzzCreateEntry(top, fields[0], fields[1], fields.mid(2).join(' '), QBTDocument::kMaxPatchFileSize);
    }
    const int fd = ::openat(top, "Patch.zwnsx", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, archive.constData(), size_t(archive.size()));
        ::close(fd);
    }
    ::close(top);

    {
        QBTDocument doc;
        QBTAppPatch* before = doc.appPatch();
        if (!doc.readFromPath(package, QString(), nullptr)) {
            if (doc.appPatch() != before)
                PlinthFuzzFinding("a failed read replaced the project");
        } else {
            QByteArray seen = ZWJSON().dataWithObject(doc.customHelpViewDescs()) + ZWJSON().dataWithObject(doc.gorvaneConf());
            for (const QBTDocumentAssetPtr& asset : doc.documentAssetList())
                seen += asset->assetValue().toString().toUtf8();
            if (seen.contains(PlinthFuzzSecret()))
                PlinthFuzzFinding("the document read a file outside the package");
            const QString copy = folder + QStringLiteral("/Copy.plinth");
            if (doc.writeToPath(copy, QString(), ZWSaveOperation::SaveAs, nullptr)) {
                QDirIterator it(copy, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    QFile file(it.next());
                    if (file.open(QIODevice::ReadOnly) && file.read(1 << 20).contains(PlinthFuzzSecret()))
                        PlinthFuzzFinding("a save carried a file from outside the package:", file.fileName());
                }
            }
        }
    }
    PlinthFuzzRemoveTree(folder);
    return 0;
}
