#pragma once

#include "LayoutTestDoubles.h"
#include "PlinthTabButtonParts.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"
#include "QBTColorable.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSExporterServices.h"
#include "QBTScreenExportServices.h"
#include "QBTTabIconRendering.h"
#include "VivuTextLayer.h"
#include "ZWKMPixelBuffer.h"

#include <QHash>
#include <QStringList>

// What the screens' export hooks are tested with: an exporter that offers the platform services and screen
// writers of both targets and records every call they get, with writers that fail on request.

// A tab-bar button: a label, a colour choice and, when given, an icon picture.
class ExportTabButton : public LayoutTestClip,
                        public QBTTabBarButtonLayout,
                        public QBTTabIconRendering,
                        public QBTColorable {
    ZW_OBJECT(ExportTabButton, LayoutTestClip)
public:
    std::shared_ptr<VivuTextLayer> label;
    std::shared_ptr<ZWKMPixelBuffer> icon;
    ZWColor custom;

    quint64 iconPosition() const override { return 2; }
    void setIconPosition(quint64) override {}
    double baseFontSizeInPoints() const override { return 6; }
    void setBaseFontSizeInPoints(double) override {}
    void setUseCustomTextStyle(bool) override {}
    std::shared_ptr<VivuLayer> textLayer() const override { return label; }
    std::shared_ptr<ZWKMPixelBuffer> createTabIconPixelBuffer() const override { return icon; }
    qint64 clipColorType() const override { return 1; }
    bool useCustomColor() const override { return custom.isValid(); }
    ZWColor customColor() const override { return custom; }
    bool useDataSlotColor() const override { return false; }
    ZWObjectPtr colorSourceDataSlot() const override { return nullptr; }
    ZWColor appColorForClipColorType(qint64 colorType) const override
    {
        return QBTClipBaseElement::appColorForClipColorType(colorType);
    }
};

// A data-source element that clears itself (its writer) with a statement naming its variable.
class ClearableTestClip : public ScreenTestClip {
    ZW_OBJECT(ClearableTestClip, ScreenTestClip)
public:
    ClearableTestClip() { dataSource = true; }
};

class ClearableTestClipExport : public QBTClipBaseElementExport,
                                public QBTIOSDataClearingHook,
                                public QBTAndroidDataClearingHook {
public:
    using Model = ClearableTestClip;
    explicit ClearableTestClipExport(ClearableTestClip& clip) : QBTClipBaseElementExport(clip) {}
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return QStringLiteral("self.%1.text = @\"\";\n").arg(varName);
    }
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter*, const QString& varName) override
    {
        return QStringLiteral("%1.setText(\"\");\n").arg(varName);
    }
};

// Registers the doubles' classes and the writers (every writer of the model, then the doubles').
void RegisterScreenExportTestTypes();

class ScreenExportTestExporter;

// Which writer fails (its call is still recorded).
enum class FailingWriter { None, ViewController, Activity, Fragment, PagingFragment };

// The exporter: class prefix "XYZ", screen class names from `classNames`, data slots read from the app
// delegate (iOS) or AppData (Android), no localization, image assets recorded by name and variant, source
// files written below `sourcesPath`. Every writer call is recorded in `calls`.
class ScreenExportTestExporter : public QBTAppExporter,
                                 public QBTIOSExporterServices,
                                 public QBTIOSScreenWriterFactory,
                                 public QBTAndroidScreenExportServices {
public:
    ScreenExportTestExporter(const QString& sourcesPath, bool android);

    // --- iOS services
    QString classPrefix() const override { return QStringLiteral("XYZ"); }
    QString writeIOSTransitionCodeForFragment(const TBNNode*, const QString&, const QBTInteractEventDescriptor&) override
    {
        return QString();
    }
    QString writeIOSTransitionCodeForFragment(const ZWObjectPtr&, const QString&, const QBTInteractEventDescriptor&) override
    {
        return QString();
    }
    QString writeIOSTransitionCodeForViewControllerClassName(const QString&, const QString&, qint64, qint64, bool, qint64,
                                                             const QString&, const QVariantMap&) override
    {
        return QString();
    }
    QString writeTappableViewUtilityClass() override { return QStringLiteral("XYZTappableView"); }
    QString writeAlertViewUtilityClass() override;
    QString writeActionSequencerUtilityClass() override { return QStringLiteral("XYZActionSequencer"); }
    QString writeTextViewPlaceholderUtilityClass() override { return QStringLiteral("UITextView+Placeholder"); }
    void _writeProjectUtilClassWithName(const QString&, const QString&, const QVariantMap&) override {}
    std::unique_ptr<QBTIOSViewControllerWriting> makeIOSViewControllerWriter() override;

    // --- Android services
    QString activityClassNameForFragment(const TBNNode* fragment) override;
    QString activityClassNameForWrittenFragment(const TBNNode* fragment) const override;
    void fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName) override;
    QList<TBNNodePtr> collectDrawerMenusTargetedInFragment(const TBNNode* fragment) override;
    QString codeForActivityMethodNamed(const QString& methodName, const TBNNode* fragment) override;
    void addAndroidUtilClassDependency(const QString& className) override;
    std::unique_ptr<QBTAndroidFragmentWriting> makeAndroidFragmentWriter() override;
    std::unique_ptr<QBTAndroidActivityWriting> makeAndroidActivityWriter() override;

    // --- neutral services answered as a platform exporter would
    QString classNameForFragment(const TBNNode* fragment) override { return classNames.value(fragment); }
    QString _writeImportsForDataSlotAccess() override;
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override;
    QString localizedStringExpressionForKey(const QString& key, const QString& value) override;
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name, const ZWObject*) override;
    QString temporaryFilePath(const QString& extension, ZWError* error) override;
    // As the iOS exporter names it: the written class without its prefix, first letter lower-cased.
    QString varNameForDataSheet(const TBNNode* dataSheet) override;

    // The text of a file written below sourcesPath, or a null text.
    QString writtenText(const QString& fileName) const;

    bool android;
    QHash<const TBNNode*, QString> classNames;
    QHash<const TBNNode*, QList<TBNNodePtr>> drawersByScreen;
    QStringList calls;
    QStringList assets;
    FailingWriter failing = FailingWriter::None;
    bool failTemporaryFiles = false;
    QHash<const TBNNode*, QString> activities;
};

// A text layer showing `text`.
inline std::shared_ptr<VivuTextLayer> ScreenExportLabel(const QString& text)
{
    return PlinthTestLabelLayer(text);
}
// A small opaque picture.
inline std::shared_ptr<ZWKMPixelBuffer> ScreenExportIcon()
{
    return PlinthTestIconPicture();
}
