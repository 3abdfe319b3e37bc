#pragma once

#include "QBTEditableTextClipBaseExport.h"
#include "QBTWebElementExportHooks.h"

class QBTTextFieldClip;

// The text field's export: a UITextField (keyboard by field type, the login gate's rules, the return key,
// the number pad's toolbar), a single-line AppCompatEditText, the web input, its "Clear text" action and
// the statements that save and clear its text.
class QBTTextFieldClipExport : public QBTEditableTextClipBaseExport,
                               public QBTIOSStandardControlHook,
                               public QBTAndroidStandardWidgetHook,
                               public QBTWebDescriptionHook,
                               public QBTWebUIFrameworkHook {
public:
    using Model = QBTTextFieldClip;
    explicit QBTTextFieldClipExport(QBTTextFieldClip& clip);

    // The keyboard line of a field type ("" for plain, password and unknown types) and its Android input
    // type.
    static QString iosKeyboardTypeLine(qint64 type, const QString& varName);
    static QString androidInputType(qint64 type);
    // The web input's type ("tel" for 5).
    static QString webInputType(qint64 type);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // The Android layout keeps the field's height.
    bool allowLayoutToModifyHeightOnAndroid() const override { return false; }

    // --- iOS
    // The UITextField; "wantsFirstResponder" for a field that takes the focus. The login gate's fields
    // never correct or capitalise, and hide the text of a password field or one named "password…".
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    // "<name>ContentChanged" on every editing event; NO (logged) when the content slot has no variable.
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;

    // --- Android
    // The single-line edit text; a placeholder becomes the string resource "placeholder_<var>_<tag>", a
    // field that takes the focus gets <requestFocus/>.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;
    // "Clear text" empties the field.
    QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName) override;

    // --- web
    std::optional<QVariantMap> exportAsReactWebJSXWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                               ZWError* error) override;
    // {4} with the UI-framework style, else nothing.
    std::optional<QList<qint64>> importedReactWebUIFrameworkElementTypes() const override;

private:
    QBTTextFieldClip& m_clip;
};
