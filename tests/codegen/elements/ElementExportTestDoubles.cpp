#include "ElementExportTestDoubles.h"

#include "QBTCodeGenHelpers.h"
#include "PlinthTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTExportRegistration.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

ZW_DEFINE_CLASS(RecordingElementExporter, QBTAppExporter)

RecordingElementExporter::RecordingElementExporter()
{
    // Writers are registered on construction, so any test using this exporter can look them up,
    // and sources go to the directory in m_sources.
    QBTExportRegisterWriters();
    setSourcesPath(m_sources.path());
}

void RecordingElementExporter::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                               const ZWObject*)
{
    // Image assets are recorded by name and description only; no file is written and the project
    // object is ignored.
    imageAssets.append({name, description});
}

void RecordingElementExporter::writeVideoAssetAtPath(const QString& path, const QString& name,
                                                     const ZWObject* projectObject)
{
    // The base exporter still handles the video, and the record is "name: file name". For example,
    // name "intro" and path "/x/clip.mp4" give "intro: clip.mp4".
    QBTAppExporter::writeVideoAssetAtPath(path, name, projectObject);
    videoAssets.append(name + QStringLiteral(": ") + QFileInfo(path).fileName());
}

QString RecordingElementExporter::sanitizeAssetName(const QString& name)
{
    // Cleans the name for an identifier with "_" as the replacement and lowercases the result.
    return QBTCleanStringForID(name, QStringLiteral("_")).toLower();
}

void RecordingElementExporter::addAndroidGradleCompileProjectDependency(const QString& projectPath)
{
    // Requirements are kept in call order as prefixed lines, so tests can compare the whole list.
    requirements.append(QStringLiteral("dependency ") + projectPath);
}

void RecordingElementExporter::addAndroidManifestPermission(const QString& permission)
{
    requirements.append(QStringLiteral("permission ") + permission);
}

void RecordingElementExporter::addAndroidManifestMetadata(const QString& name, const QString& value)
{
    // Recorded as "metadata name=value".
    requirements.append(QStringLiteral("metadata %1=%2").arg(name, value));
}

void RecordingElementExporter::setOpenGLES20Required(bool required)
{
    requirements.append(QStringLiteral("opengles20 ") + (required ? QStringLiteral("true") : QStringLiteral("false")));
}

QString RecordingElementExporter::sourceFile(const QString& name) const
{
    QFile file(sourcesPath() + QLatin1Char('/') + name);
    // A missing or unreadable file gives a null QString.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

::testing::AssertionResult PlinthViewControllerCodeCompiles(const QString& source)
{
    const QString stubs = PlinthStubPath();
    // A fresh module cache for each call; it is removed when the function returns.
    QTemporaryDir moduleCache;
    return PlinthObjectiveCCompiles(
        source, {QStringLiteral("-include"), stubs + QStringLiteral("/data-binding/PlinthDataBindingUIKit.h"),
                 QStringLiteral("-fmodules"), QStringLiteral("-fmodules-cache-path=") + moduleCache.path(),
                 QStringLiteral("-fmodule-map-file=") + stubs + QStringLiteral("/modules/module.modulemap")});
}

AppDataSlotExporter::AppDataSlotExporter(const QStringList& slotNames)
{
    // Slots are added before the export state is set up, so the state can see them.
    for (const QString& name : slotNames)
        patch.addNode(std::make_shared<QBTDataSlotNode>(name));
    _initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, true);
}

QString AppDataSlotExporter::_writeDataAccessForDataSlotNamed(const QString& name)
{
    // Reads are written as "AppData." followed by the slot's variable name.
    return QStringLiteral("AppData.") + _varNameForDataSlotNamed(name);
}

QString AppDataSlotExporter::_writeSetValueCodeForDataSlotNamed(const QString& name, const QString& expression)
{
    // Writes are written as "AppData.<variable> = <expression>;" with the given expression
    // inserted unchanged.
    return QStringLiteral("AppData.%1 = %2;").arg(_varNameForDataSlotNamed(name), expression);
}
