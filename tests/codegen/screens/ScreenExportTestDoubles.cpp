/*
 * Provides test doubles for screen export tests: a recording exporter for iOS or Android, and the
 * writers it hands out. Each writer logs its call as one text line in the exporter's `calls`. The
 * exporter's `failing` setting makes one chosen writer report an error after logging. The iOS view
 * controller writer also writes a small class header through the exporter. The exporter answers
 * naming, data access and asset questions from its tables and fixed strings, and writtenText reads
 * a file back from the sources folder.
 */
#include "ScreenExportTestDoubles.h"

#include "KMPixelBuffer.h"
#include "QBTClipBaseElement.h"
#include "QBTExportRegistration.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"

#include <QFile>
#include <QTimeZone>
#include <algorithm>

ZW_DEFINE_CLASS(ExportTabButton, LayoutTestClip)
ZW_DEFINE_CLASS(ClearableTestClip, ScreenTestClip)

void RegisterScreenExportTestTypes()
{
    RegisterLayoutTestTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<ExportTabButton>();
    registry.registerClass<ClearableTestClip>();
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<ClearableTestClipExport>();
}

namespace {

QString clipNames(const QList<QBTClipBaseElementPtr>& clips)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& clip : clips)
        names.append(clip ? clip->name() : QStringLiteral("(none)"));
    return names.join(QLatin1Char(','));
}

QString nodeName(const TBNNode* node)
{
    return node ? node->name() : QStringLiteral("(none)");
}

ZWError writerError(const QString& what)
{
    // Each writer error uses the same domain and code 7, with the message "<what> refused".
    return ZWError(QStringLiteral("TestWriterDomain"), 7, what + QStringLiteral(" refused"));
}

// Writes the page's class as a header the page view controller can import.
class RecordingViewControllerWriter : public QBTIOSViewControllerWriting {
public:
    explicit RecordingViewControllerWriter(ScreenExportTestExporter& exporter) : m_exporter(exporter) {}
    void setFragment(TBNNode* fragment) override { m_fragment = fragment; }
    bool exportClips(const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                     const std::optional<QVariantMap>& associatedData, bool isMultipage, QBTAppExporter*,
                     ZWError* error) override
    {
        // "none" means no associated data; otherwise "page N" from sequenceIndex (0 when absent),
        // plus " sheet <name>" when a sheet is given, e.g. "page 2 sheet Items".
        QString data = QStringLiteral("none");
        if (associatedData) {
            data = QStringLiteral("page %1").arg(associatedData->value(QStringLiteral("sequenceIndex")).toLongLong());
            const QVariant sheet = associatedData->value(QStringLiteral("sourceDataSheet"));
            if (sheet.isValid())
                data += QStringLiteral(" sheet ") + nodeName(dynamic_cast<const TBNNode*>(sheet.value<ZWObjectPtr>().get()));
        }
        // The three-string arg fills %1 to %3; the next arg fills %4 with 1 or 0, and the last
        // fills %5 with the data text.
        m_exporter.calls.append(QStringLiteral("view controller %1 of %2: [%3] multipage %4, %5")
                                    .arg(className, nodeName(m_fragment), clipNames(clips))
                                    .arg(isMultipage ? 1 : 0)
                                    .arg(data));
        // The call is logged before the failure check, so a failing writer still appears in
        // `calls` but writes no header.
        if (m_exporter.failing == FailingWriter::ViewController)
            return ZWError::set(error, writerError(QStringLiteral("view controller")));
        // The header declares the class as a UIViewController subclass with container, data sheet
        // and row index properties, stored as "<className>.h".
        m_exporter.writeSourceCode(QStringLiteral("#import <UIKit/UIKit.h>\n#import \"XYZDataSheet.h\"\n\n@interface %1 : "
                                                  "UIViewController\n@property (nonatomic, weak) UIViewController "
                                                  "*containerViewController;\n@property (nonatomic, strong) XYZDataSheet "
                                                  "*dataSheet;\n@property (nonatomic) NSInteger dataSheetRowIndex;\n@end\n")
                                       .arg(className),
                                   className + QStringLiteral(".h"), nullptr);
        return true;
    }

private:
    ScreenExportTestExporter& m_exporter;
    TBNNode* m_fragment = nullptr;
};

class RecordingFragmentWriter : public QBTAndroidFragmentWriting {
public:
    explicit RecordingFragmentWriter(ScreenExportTestExporter& exporter) : m_exporter(exporter) {}
    void setFragment(TBNNode* fragment) override { m_fragment = fragment; }
    bool exportClipsAsAndroidFragment(const QList<QBTClipBaseElementPtr>& clips, const QString& className, QBTAppExporter*,
                                      ZWError* error) override
    {
        m_exporter.calls.append(
            QStringLiteral("fragment %1 of %2: [%3]").arg(className, nodeName(m_fragment), clipNames(clips)));
        // Returns true unless `failing` selects this writer, in which case the result of
        // ZWError::set is returned.
        return m_exporter.failing != FailingWriter::Fragment || ZWError::set(error, writerError(QStringLiteral("fragment")));
    }
    bool exportFragmentDescsAsTabbedAndroidFragment(const QList<QBTAndroidFragmentDesc>& descs, const QString& className,
                                                    const TBNNodePtr& dataSheet, QBTAppExporter*, ZWError* error) override
    {
        QStringList records;
        for (const QBTAndroidFragmentDesc& desc : descs) {
            // A record is the class name, plus ' "title" to target by button' when a title is
            // present, e.g. 'TabFragment "News" to News by tab1'.
            QString record = desc.value(QStringLiteral("className")).toString();
            if (desc.contains(QStringLiteral("title"))) {
                const auto target = desc.value(QStringLiteral("targetInProject")).value<ZWObjectPtr>();
                const auto button = desc.value(QStringLiteral("tabButton")).value<ZWObjectPtr>();
                const auto* element = dynamic_cast<const QBTClipBaseElement*>(button.get());
                record += QStringLiteral(" \"%1\" to %2 by %3")
                              .arg(desc.value(QStringLiteral("title")).toString(),
                                   nodeName(dynamic_cast<const TBNNode*>(target.get())),
                                   element ? element->name() : QStringLiteral("(none)"));
            }
            records.append(record);
        }
        m_exporter.calls.append(QStringLiteral("paging fragment %1 of %2: [%3] sheet %4")
                                    .arg(className, nodeName(m_fragment), records.join(QStringLiteral(", ")),
                                         nodeName(dataSheet.get())));
        // Same failure rule as above, keyed on PagingFragment.
        return m_exporter.failing != FailingWriter::PagingFragment ||
               ZWError::set(error, writerError(QStringLiteral("paging fragment")));
    }

private:
    ScreenExportTestExporter& m_exporter;
    TBNNode* m_fragment = nullptr;
};

class RecordingActivityWriter : public QBTAndroidActivityWriting {
public:
    explicit RecordingActivityWriter(ScreenExportTestExporter& exporter) : m_exporter(exporter) {}
    void setMethodCode_onStart(const QString& code) override { m_onStart = code; }
    bool exportAndroidActivityNamed(const QString& activityName, const QString& baseFragmentName, QBTAppExporter*,
                                    ZWError* error) override
    {
        m_exporter.calls.append(QStringLiteral("activity %1 hosting %2, onStart %3")
                                    .arg(activityName, baseFragmentName,
                                         m_onStart.isNull() ? QStringLiteral("(none)") : m_onStart));
        return m_exporter.failing != FailingWriter::Activity || ZWError::set(error, writerError(QStringLiteral("activity")));
    }
    bool exportDrawerActivityNamed(const QString& activityName, const QString& baseFragmentName,
                                   const QList<TBNNodePtr>& drawerFragments, QBTAppExporter*, ZWError* error) override
    {
        QStringList drawers;
        for (const TBNNodePtr& drawer : drawerFragments)
            drawers.append(nodeName(drawer.get()));
        m_exporter.calls.append(QStringLiteral("drawer activity %1 hosting %2 with [%3]")
                                    .arg(activityName, baseFragmentName, drawers.join(QLatin1Char(','))));
        // Both activity methods fail under the same Activity setting.
        return m_exporter.failing != FailingWriter::Activity || ZWError::set(error, writerError(QStringLiteral("activity")));
    }

private:
    ScreenExportTestExporter& m_exporter;
    QString m_onStart;
};

} // namespace

ScreenExportTestExporter::ScreenExportTestExporter(const QString& sourcesPath, bool isAndroid) : android(isAndroid)
{
    setSourcesPath(sourcesPath);
    // One sprite pixel maps to 1.0 device units on Android and 0.5 on iOS.
    setFragmentPatchPixelsToDeviceUnitsScale(isAndroid ? 1.0 : 0.5);
    setTemplatesFolder(applicationTemplatesFolder() + (isAndroid ? QStringLiteral("/android") : QStringLiteral("/ios")));
    // A fixed clock keeps any timestamp in generated text repeatable.
    setClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()); });
}

QString ScreenExportTestExporter::writeAlertViewUtilityClass()
{
    // Logs the request and returns a fixed class name without writing any file.
    calls.append(QStringLiteral("alert view class"));
    return QStringLiteral("XYZAlertView");
}

std::unique_ptr<QBTIOSViewControllerWriting> ScreenExportTestExporter::makeIOSViewControllerWriter()
{
    return std::make_unique<RecordingViewControllerWriter>(*this);
}

// Replaces the last "Fragment" (8 characters) with "Activity", e.g. "HomeFragment" to
// "HomeActivity"; a name without it comes back unchanged, and an unknown fragment gives an empty
// string.
QString ScreenExportTestExporter::activityClassNameForFragment(const TBNNode* fragment)
{
    if (!fragment)
        return QString();
    QString name = classNames.value(fragment);
    const qsizetype at = name.lastIndexOf(QLatin1String("Fragment"));
    return at < 0 ? name : name.replace(at, 8, QStringLiteral("Activity"));
}

QString ScreenExportTestExporter::activityClassNameForWrittenFragment(const TBNNode* fragment) const
{
    // Answers from the names recorded by fragmentUsesAndroidActivity.
    return activities.value(fragment);
}

void ScreenExportTestExporter::fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName)
{
    activities.insert(fragment, activityName);
    calls.append(QStringLiteral("%1 uses %2").arg(nodeName(fragment), activityName));
}

QList<TBNNodePtr> ScreenExportTestExporter::collectDrawerMenusTargetedInFragment(const TBNNode* fragment)
{
    // A screen with no entry gets an empty list.
    return drawersByScreen.value(fragment);
}

QString ScreenExportTestExporter::codeForActivityMethodNamed(const QString& methodName, const TBNNode* fragment)
{
    // Returns a comment line naming the method and fragment, e.g. "// onStart of Home".
    return QStringLiteral("// %1 of %2\n").arg(methodName, nodeName(fragment));
}

void ScreenExportTestExporter::addAndroidUtilClassDependency(const QString& className)
{
    calls.append(QStringLiteral("utility class %1").arg(className));
}

std::unique_ptr<QBTAndroidFragmentWriting> ScreenExportTestExporter::makeAndroidFragmentWriter()
{
    return std::make_unique<RecordingFragmentWriter>(*this);
}

std::unique_ptr<QBTAndroidActivityWriting> ScreenExportTestExporter::makeAndroidActivityWriter()
{
    return std::make_unique<RecordingActivityWriter>(*this);
}

QString ScreenExportTestExporter::_writeImportsForDataSlotAccess()
{
    // Android needs no import, so it gets an empty (not null) string.
    return android ? QString(QLatin1String("")) : QStringLiteral("#import \"XYZAppDelegate.h\"\n");
}

QString ScreenExportTestExporter::_writeDataAccessForDataSlotNamed(const QString& slotName)
{
    const QString var = _varNameForDataSlotNamed(slotName);
    // A slot without a variable gives a null string, so callers can tell it apart.
    if (var.isNull())
        return QString();
    // For variable "score" this gives "AppData.score" on Android, or the iOS app delegate cast
    // followed by ".score".
    return android ? QStringLiteral("AppData.") + var
                   : QStringLiteral("((XYZAppDelegate *)UIApplication.sharedApplication.delegate).") + var;
}

QString ScreenExportTestExporter::localizedStringExpressionForKey(const QString&, const QString& value)
{
    // Android gets a plain quoted literal and iOS an @"..." literal; the key is not used.
    return (android ? QStringLiteral("\"") : QStringLiteral("@\"")) + value + QStringLiteral("\"");
}

void ScreenExportTestExporter::writeImageAsset(const QBTImageAssetDescription& description, const QString& name,
                                               const ZWObject*)
{
    for (auto it = description.begin(); it != description.end(); ++it)
        assets.append(QStringLiteral("%1 %2 %3").arg(name, it.key(), QFile::exists(it.value()) ? "file" : "missing"));
}

QString ScreenExportTestExporter::temporaryFilePath(const QString& extension, ZWError* error)
{
    // Gives a path in a folder that does not exist, so writing there fails; the error is not set
    // here.
    if (failTemporaryFiles)
        return QStringLiteral("/nonexistent-folder-of-the-test/icon.") + extension;
    return QBTAppExporter::temporaryFilePath(extension, error);
}

QString ScreenExportTestExporter::varNameForDataSheet(const TBNNode* dataSheet)
{
    // Drops the first three characters of the written class name and lowercases the next, e.g.
    // "XYZItemsSheet" to "itemsSheet"; with no class name it falls back to the sheet's own name.
    QString name = classNameForWrittenFragment(dataSheet).mid(3);
    if (name.isEmpty())
        return dataSheet ? dataSheet->name() : QString();
    name[0] = name[0].toLower();
    return name;
}

QString ScreenExportTestExporter::writtenText(const QString& fileName) const
{
    QFile file(sourcesPath() + QLatin1Char('/') + fileName);
    // A missing or unreadable file yields a null string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
