// A store download's archive unpacked and installed as the store installs it, into a home whose
// Documents and plug-in folders hold links leading to a folder outside (named like the instructions,
// sample projects and plug-ins an archive may carry). Whatever the bytes, nothing outside is written,
// and the download's temporary folder is gone afterwards.

#include "PlinthFuzz.h"
#include "QBTPluginController.h"
#include "QBTStoreDownloads.h"
#include "QBTStoreSession.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Passes only when the outside folder holds exactly one entry and its secret file still reads back
// as PlinthFuzzSecret(); an added, removed or rewritten entry there is reported.
void checkOutside()
{
    const QDir outside(PlinthFuzzOutsideFolder());
    QFile secret(outside.filePath(QStringLiteral("secret")));
    if (outside.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 1 ||
        !secret.open(QIODevice::ReadOnly) || secret.readAll() != PlinthFuzzSecret())
        PlinthFuzzFinding("installing a download changed a folder outside");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = PlinthFuzzMakeFolder();
    // The previous override is kept so it can be restored after the check; until then every
    // ZWPlatformFolders path lies under folder/base.
    const QString previousBase = ZWPlatformFolders::baseFolderOverride();
    ZWPlatformFolders::setBaseFolderOverride(folder + QStringLiteral("/base"));
    const QString documents = ZWPlatformFolders::documentsPath();
    QDir().mkpath(documents);
    QDir().mkpath(ZWPlatformFolders::temporaryPath());
    const QString outside = PlinthFuzzOutsideFolder();
    // Bait links named like what an archive may carry: Guide.pdf leads to the secret file, each
    // Sample.tavrinproj to the outside folder, so an install writing through them would change it.
    QFile::link(outside + QStringLiteral("/secret"), documents + QStringLiteral("/Guide.pdf"));
    QFile::link(outside, documents + QStringLiteral("/Sample.tavrinproj"));
    const QString projects = documents + QStringLiteral("/Tavrin Zavira");
    QDir().mkpath(projects);
    QFile::link(outside, projects + QStringLiteral("/Sample.tavrinproj"));

    // The user's plug-in root sits under the home path, with Element Plugins/Gauge.plugin linking
    // outside like the project links above.
    QBTPluginFolders folders;
    folders.userRoot = ZWPlatformFolders::homePath() + QStringLiteral("/Gorvane Zavira");
    folders.roots = {folders.userRoot};
    QDir().mkpath(folders.userRoot + QStringLiteral("/Element Plugins"));
    QFile::link(outside, folders.userRoot + QStringLiteral("/Element Plugins/Gauge.plugin"));
    QBTPluginController::Services services;
    // Points at a path this test never creates.
    services.defaultPluginArchivesPath = folder + QStringLiteral("/no-archives");
    {
        QBTPluginController registry(folders, services);
        QBTStoreSession session;
        QBTStoreDownloads downloads(&session, &registry);
        const std::unique_ptr<QTemporaryDir> download = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("fuzz"));
        const QString archive = download->filePath(QStringLiteral("archive.zip"));
        QFile file(archive);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(PlinthFuzzBytes(data, size));
            file.close();
            // The same bytes go through both install paths, each given its own copy of the file.
            QFile::copy(archive, download->filePath(QStringLiteral("template.zip")));
            QString message;
            bool authFailure = false;
            downloads.unzipAndInstallDownload(archive, &message, &authFailure);
            downloads.unzipAndInstallTemplateDownload(download->filePath(QStringLiteral("template.zip")), projects, &message, &authFailure, nullptr);
        }
        // Checked while the temporary folder still exists, after both installs have returned.
        if (QDir(download->path()).exists(QStringLiteral("unpacked")))
            PlinthFuzzFinding("the unpacked download was left behind");
    }
    checkOutside();
    ZWPlatformFolders::setBaseFolderOverride(previousBase);
    // Removes the whole package folder, links included, so every input starts from a fresh tree.
    PlinthFuzzRemoveTree(folder);
    return 0;
}
