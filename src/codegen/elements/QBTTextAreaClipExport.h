#pragma once

#include "QBTEditableTextClipBaseExport.h"
#include "QBTWebElementExportHooks.h"

class QBTTextAreaClip;

// The text area's export: a UITextView with the placeholder category and a Done toolbar, a multi-line
// AppCompatEditText, the web text area, its "Clear text" and "Save to data slot" actions and the
// statements that save and clear its text.
class QBTTextAreaClipExport : public QBTEditableTextClipBaseExport,
                              public QBTIOSPreflightHook,
                              public QBTIOSStandardControlHook,
                              public QBTAndroidStandardWidgetHook,
                              public QBTWebDescriptionHook,
                              public QBTWebUIFrameworkHook {
public:
    using Model = QBTTextAreaClip;
    explicit QBTTextAreaClipExport(QBTTextAreaClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }

    // --- iOS
    // Asks the iOS exporter for the "UITextView+Placeholder" category and imports it.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    // "<name>ContentChangedNotification" on both text-view notifications; NO (logged) when the content slot
    // has no variable.
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;

    // --- Android
    // The multi-line edit text; its hint is the string resource "<var>_<tag>", written also when empty.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName) override;

    // --- web
    std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                               ZWError* error) override;
    // {5} with the UI-framework style, else nothing.
    std::optional<QList<qint64>> importedReactWebUIFrameworkElementTypes() const override;

private:
    QBTTextAreaClip& m_clip;
};
