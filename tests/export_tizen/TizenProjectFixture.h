#pragma once

#include "QBTAppExporter_Tizen.h"
#include "QBTAppPatch.h"
#include "QBTSatelliteAppNode.h"
#include "QBTTizenWearableWidgetFragment.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A project with a Tizen wearable app, exported into a scratch folder with a copy of the application's
// Tizen templates and project-files archive (which a test may change) and the user id "u-42".
class TizenProjectFixture {
public:
    explicit TizenProjectFixture(const QString& appName = QStringLiteral("Wear App"));

    // A wearable screen of `pages` pages, each holding one element (TizenTestClip "p0", "p1" …).
    std::shared_ptr<QBTTizenWearableWidgetFragment> addWearable(const QString& name, qint64 pages = 1);
    // Connects the wearable app's first launch to the screen.
    void setMainScreen(const TBNNodePtr& screen);

    // Runs a new exporter into the project folder.
    bool run(ZWError* error = nullptr);
    QString text(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Every file of the exported project, relative path → bytes.
    QMap<QString, QByteArray> projectFiles() const;
    QString templatePath(const QString& name) const;

    QTemporaryDir scratch;
    QString projectPath;
    QString resourcePath;
    QBTAppPatchPtr graph;
    std::shared_ptr<QBTTizenWearableSatelliteAppNode> satellite;
    std::unique_ptr<QBTAppExporter_Tizen> exporter;
};
