/*
 * Sets up a scratch project for Tizen export tests. The constructor copies the shipped templates
 * and the project-files archive into a scratch resources folder. It then builds a new project
 * graph, empties it of its screens and adds a wearable satellite app. Tests add screens, connect
 * one as the main screen and call run, which points a new exporter at the copied resources. The
 * readers then look at what landed in the project folder.
 */
#include "TizenProjectFixture.h"

#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTTrack.h"
#include "TizenExportTestDoubles.h"
#include "VivuLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TizenProjectFixture::TizenProjectFixture(const QString& appName)
{
    RegisterTizenExportTestTypes();
    projectPath = scratch.filePath(QStringLiteral("Tizen"));
    resourcePath = scratch.filePath(QStringLiteral("resources"));
    const QString templates = resourcePath + QStringLiteral("/templates/tizen");
    QDir().mkpath(templates);
    QDir().mkpath(resourcePath + QStringLiteral("/tizen"));
    const QDir shipped(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/tizen"));
    // Only plain files are copied; subfolders of the shipped template folder are not.
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), templates + QLatin1Char('/') + name);
    QFile::copy(QStringLiteral(PLINTH_RESOURCE_DIR "/tizen/tizen_project_files.zip"),
                resourcePath + QStringLiteral("/tizen/tizen_project_files.zip"));

    graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    graph->rootNode()->setAppDisplayName(appName);
    // The new project's start screen is not one of ours.
    for (const TBNNodePtr& screen : graph->fragments())
        graph->deleteNode(screen);
    satellite = std::make_shared<QBTTizenWearableSatelliteAppNode>(QStringLiteral("Watch"));
    graph->addNode(satellite);
}

std::shared_ptr<QBTTizenWearableWidgetFragment> TizenProjectFixture::addWearable(const QString& name, qint64 pages)
{
    auto screen = std::make_shared<QBTTizenWearableWidgetFragment>(name);
    screen->makeDefaultClipContainers();
    // Created with TizenTestClip's class, the track starts with a clip, renamed p0; the loop adds
    // p1 up to p(pages − 1), so pages = 3 gives p0, p1, p2, and pages ≤ 1 leaves just p0.
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("content"), &TizenTestClip::staticClassInfo());
    track->firstActualClip()->setName(QStringLiteral("p0"));
    for (qint64 i = 1; i < pages; ++i)
        track->addClip(VivuLayer::create<TizenTestClip>(QStringLiteral("p%1").arg(i)));
    screen->addClipContainer(track);
    graph->addNode(screen);
    return screen;
}

void TizenProjectFixture::setMainScreen(const TBNNodePtr& screen)
{
    satellite->primeInput()->connectToOutput(screen->primeOutput());
}

bool TizenProjectFixture::run(ZWError* error)
{
    // Each run replaces the exporter, so no exporter object from an earlier run is reused.
    exporter = std::make_unique<QBTAppExporter_Tizen>();
    exporter->setEnvironment({resourcePath, QStringLiteral("u-42")});
    return exporter->writeAppPatch(*graph, projectPath, {}, false, QString(), error);
}

QString TizenProjectFixture::text(const QString& relative) const
{
    QFile file(projectPath + QLatin1Char('/') + relative);
    // A missing or unreadable file reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool TizenProjectFixture::exists(const QString& relative) const
{
    return QFileInfo::exists(projectPath + QLatin1Char('/') + relative);
}

QMap<QString, QByteArray> TizenProjectFixture::projectFiles() const
{
    return PlinthFilesBelow(projectPath);
}

QString TizenProjectFixture::templatePath(const QString& name) const
{
    // E.g. "main" gives <resources>/templates/tizen/main.txt.
    return resourcePath + QStringLiteral("/templates/tizen/") + name + QStringLiteral(".txt");
}
