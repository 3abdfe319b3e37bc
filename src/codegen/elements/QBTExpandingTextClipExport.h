#pragma once

#include "QBTTextClipBaseExport.h"
#include "QBTTizenElementExportHooks.h"

class QBTExpandingTextClip;

// The expanding text's export: a UILabel on iOS, a TextView on Android, canvas drawing for edge panels,
// an EFL label for Tizen and the watch label's attributes. Every hook reads the state of the latest fit.
class QBTExpandingTextClipExport : public QBTTextClipBaseExport,
                                   public QBTIOSStandardControlHook,
                                   public QBTAndroidStandardWidgetHook,
                                   public QBTAndroidCanvasDrawHook,
                                   public QBTTizenEFLElementHook {
public:
    using Model = QBTExpandingTextClip;
    explicit QBTExpandingTextClipExport(QBTExpandingTextClip& clip);

    bool fitHeightToContentInExportedApp() const override { return true; }
    bool allowLayoutToModifyHeightOnAndroid() const override { return false; }
    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // The layout frame at its origin within the container parents, its height rounded up plus 6.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    // A UILabel.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                       const QString& varName, ZWError* error) override;
    using QBTTextClipBaseExport::_writeIOSTextAttrsInitWithExporter;
    // The text attributes with the line height of the latest fit.
    QString _writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName);
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    QString _writeWatchKitElementAttributesWithExporter(QBTAppExporter* exporter) override;
    // A TextView.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName, ZWError* error) override;
    std::optional<QString> writeAndroidCanvasDrawCodeForContentsWithClipVarName(const QString& clipVarName,
                                                                                 const QString& dataSheetVarName,
                                                                                 qint64 sheetRowIndex,
                                                                                 QBTAppExporter* exporter) override;
    // An EFL label.
    std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                             const QString& containerVarName, ZWError* error) override;

protected:
    // The init statements shared with the fixed text: attribute dictionary, attributed text and shadow.
    QString _writeIOSTextInitWithExporter(QBTAppExporter* exporter, const QString& varName);
    // Registers the text node's font with the exporter.
    void registerFontWithExporter(QBTAppExporter* exporter) const;
    // The font file the Android app loads for the text, or a null text (system font, or none found).
    QString androidFontFileName(QBTAppExporter* exporter) const;
    // Whether the text shadow is set and visible.
    bool hasVisibleTextShadow() const;

private:

    QBTExpandingTextClip& m_clip;
};
