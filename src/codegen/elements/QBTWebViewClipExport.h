#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTWebElementExportHooks.h"

class QBTWebViewClip;

// The web content element's export: a WKWebView on iOS, a WebView on Android and an iframe on the web,
// loading the address or the asset folder's index page, and the code that loads another address (the
// "setURL" action, a data slot, a data-sheet column).
class QBTWebViewClipExport : public QBTClipBaseElementExport,
                             public QBTContentUpdateSourceHook,
                             public QBTIOSStandardControlHook,
                             public QBTIOSContentUpdateHook,
                             public QBTIOSTakeValuesFromDataSheetHook,
                             public QBTAndroidStandardWidgetHook,
                             public QBTAndroidContentUpdateHook,
                             public QBTAndroidTakeValuesFromDataSheetHook,
                             public QBTWebDescriptionHook {
public:
    using Model = QBTWebViewClip;
    explicit QBTWebViewClipExport(QBTWebViewClip& clip);

    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // "setURL" loads the argument's text, percent-escaped for a URL; another action writes nothing.
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName) override;
    // --- iOS
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // --- Android
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                      const QString& clipVarName,
                                                                      const QString& sourceVarName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    // --- web: an iframe whose src is the address
    std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                               ZWError* error) override;

    // The text of an action argument percent-escaped for a URL (UTF-8; the characters of URL syntax kept).
    static QString percentEscapedURLText(const QString& text);

private:
    // The asset folder's load, or none when the element shows no folder page.
    bool folderPage(QBTAppExporter* exporter, QString* folderName, QString* resourceDir, QString* indexName,
                    bool* confined) const;

    QBTWebViewClip& m_clip;
};
