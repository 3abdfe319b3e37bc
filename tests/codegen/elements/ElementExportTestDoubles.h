#pragma once

#include "PlinthExportWriters.h"
#include "QBTAndroidProjectRequirements.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// An exporter that writes source files into a temporary folder of its own and keeps the image assets it
// is handed and the Android project requirements it is asked for, in order. Asset names are made
// resource-safe (cleaned with underscores, lower case). Making one registers the model's writers
// (QBTExportRegisterWriters).
class RecordingElementExporter : public QBTAppExporter, public QBTAndroidProjectRequirements {
    ZW_OBJECT(RecordingElementExporter, QBTAppExporter)
public:
    RecordingElementExporter();

    struct ImageAsset {
        QString name;
        QBTImageAssetDescription variants;
    };
    QList<ImageAsset> imageAssets;
    // "dependency <path>", "permission <name>", "metadata <name>=<value>", "opengles20 <true|false>".
    QStringList requirements;
    QStringList videoAssets; // "<name>: <file name>"

    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                         const ZWObject* projectObject) override;
    void writeVideoAssetAtPath(const QString& path, const QString& name, const ZWObject* projectObject) override;
    QString sanitizeAssetName(const QString& name) override;

    void addAndroidGradleCompileProjectDependency(const QString& projectPath) override;
    void addAndroidManifestPermission(const QString& permission) override;
    void addAndroidManifestMetadata(const QString& name, const QString& value) override;
    void setOpenGLES20Required(bool required) override;

    // The text of a source file written in the run, or a null text.
    QString sourceFile(const QString& name) const;

private:
    QTemporaryDir m_sources;
};
