#pragma once

#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "QBTAndroidProjectRequirements.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"
#include "QBTInteractionNeighbours.h"
#include "QBTPlatformExporterNames.h"
#include "TBNMutablePatch.h"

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

// The exporter of the nested block's and the list's tests: the iOS class prefix "ZZ" and its tappable
// view, screen class names from `classNames`, sheet variables from `sheetVarNames` and the data access
// "[ZZData sheetNamed:@"<name>"]".
class NestingTestExporter : public RecordingElementExporter,
                            public QBTIOSExporterNames,
                            public QBTIOSInteractionExporterServices {
public:
    QMap<const TBNNode*, QString> classNames;
    QMap<const TBNNode*, QString> sheetVarNames;
    QString classPrefix() const override { return QStringLiteral("ZZ"); }
    QString writeTappableViewUtilityClass() override { return QStringLiteral("ZZTappableView"); }
    QString writeActionSequencerUtilityClass() override { return QStringLiteral("ZZActionSequencer"); }
    QString writeIOSTransitionCodeForFragment(const ZWObjectPtr&, const QString&, const QBTInteractEventDescriptor&) override
    {
        return QString();
    }
    QString classNameForFragment(const TBNNode* fragment) override { return classNames.value(fragment); }
    QString varNameForDataSheet(const TBNNode* sheet) override { return sheetVarNames.value(sheet); }
    QString _writeDataAccessForDataSheetNamed(const QString& name) override
    {
        return QStringLiteral("[ZZData sheetNamed:@\"%1\"]").arg(name);
    }
};

// Objective-C of a view controller judged by clang with the stand-ins of what generated controllers use
// (data binding, lists, screens) force-included.
::testing::AssertionResult PlinthViewControllerCodeCompiles(const QString& source);

// An exporter that knows the data slots named and reads and writes them as fields of a class "AppData" of
// the generated code ("AppData.<slot's variable>").
class AppDataSlotExporter : public RecordingElementExporter {
public:
    explicit AppDataSlotExporter(const QStringList& slotNames);
    QString _writeDataAccessForDataSlotNamed(const QString& name) override;
    QString _writeSetValueCodeForDataSlotNamed(const QString& name, const QString& expression) override;
    TBNMutablePatch patch;
};

// The writer `Base` for the test model `M`, with canned tap actions: the iOS action method runs
// "[self runTapSteps]", the Android action statements count the taps ("taps++;").
template <class Base, class M> class CannedTapExport : public Base {
public:
    using Model = M;
    explicit CannedTapExport(M& clip) : Base(clip) {}
    QString writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& events, const QString& methodName,
                                                  QBTAppExporter*, const QString&) override
    {
        return events ? QStringLiteral("- (void)%1(id)sender\n{\n    [self runTapSteps];\n}\n").arg(methodName)
                      : QString();
    }
    QString writeAndroidActionMethodForInteractEvents(const QBTInteractEventSequencePtr& events, QBTAppExporter*,
                                                      const QString&, const QString&) override
    {
        return events ? QStringLiteral("taps++;\n") : QString();
    }
};
