#pragma once

#include "QBTElementExportHooks.h"
#include "QBTTextClipBaseExport.h"
#include "QBTWebElementExportHooks.h"

#include <QStringList>

class QBTEditableTextClipBase;

// The export code of the elements the app's user types into: the input view's set-up, the keyboard on its
// tap action, filling it from a data slot or a data sheet and saving what the user typed.
class QBTEditableTextClipBaseExport : public QBTTextClipBaseExport,
                                      public QBTContentSavingHook,
                                      public QBTIOSSaveContentHook,
                                      public QBTAndroidSaveContentHook,
                                      public QBTIOSDataClearingHook,
                                      public QBTAndroidDataClearingHook,
                                      public QBTWebDataCollectionHook,
                                      public QBTWebDataClearingHook {
public:
    using Model = QBTEditableTextClipBase;
    explicit QBTEditableTextClipBaseExport(QBTEditableTextClipBase& clip);

    // The element's own answers.
    bool savesContentToDataSlot() const override;

    // The input view's set-up: font, alignment, colour and tint, and the shadow when it is visible.
    QString _writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName,
                                               double computedLineHeight) override;
    using QBTTextClipBaseExport::_writeIOSTextAttrsInitWithExporter;
    // The first set-up keeps what the field shows when the slot is empty.
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // NO: the text field and the text area write their own save method.
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    // The tap method (iosTapActionMethodName) that hides the keyboard and returns while the field is
    // empty, then runs the tap sequence; other touch kinds write nothing. NO without enabled interactions.
    // The text field and the text area wire it to the view themselves.
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override;
    // The text base's code, only while the fragment is not being updated.
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    // A text watcher that stores every typed change that differs from the slot's value into the content
    // data slot; NO (logged) when the export has no variable for the slot.
    bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) override;

    // Clearing empties the input; the web state holds the entered text.
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override;
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                        const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForReactWebWithExporter(QBTAppExporter* exporter) override;
    std::optional<QString> dataClearingReactWebJSStateSetterWithExporter(QBTAppExporter* exporter) override;

protected:
    // --- pieces the text field and the text area share

    // The element's name as an identifier, unique on the screen being written (QBTUniqueCodeNameForClip).
    QString sourceName(QBTAppExporter* exporter) const;
    // The text node's colour with half its alpha as four numbers (red, green, blue, alpha) for generated
    // code; all "0" without a colour.
    QStringList halfAlphaTextColorComponents() const;
    // Whether the element has layout rules for both its left and its right edge.
    bool hasBothHorizontalLayoutRules() const;
    // The selector that ends editing: the tap method while the tap interaction is on, else "hideKeyboard:".
    QString iosKeyboardDoneAction(QBTAppExporter* exporter) const;
    // The keyboard's toolbar with a Done button calling `action`, for the view `varName`.
    static QString iosKeyboardToolbarCode(const QString& action, const QString& varName);
    // The save method's slot: its access expression, or a null text (logged) when the export has no
    // variable for the content slot.
    QString iosContentSlotAccess(QBTAppExporter* exporter) const;
    // "Clear text" and "Save to data slot" (the argument names the slot; a slot the export does not know
    // is logged and writes nothing); a null text for any other action.
    QString iosEditableTextActionCode(const QString& identifier, const QVariant& argumentObject,
                                      QBTAppExporter* exporter, const QString& varName);
    QString androidEditableTextActionCode(const QString& identifier, const QVariant& argumentObject,
                                          QBTAppExporter* exporter, const QString& varName);
    // The Android attribute of the hint colour: the text colour with half its alpha.
    QString androidHintColorAttribute() const;
    // The background tint (or the transparent background), the exporter's text attributes and the cursor.
    QString androidBoxAndTextAttributes(QBTAppExporter* exporter) const;
    // The typeface statement of an own font the export ships, or "".
    QString androidTypefaceCode(QBTAppExporter* exporter, const QString& varName) const;
    // Registers the text node's font with the exporter for the element.
    void registerFont(QBTAppExporter* exporter) const;

    // The web description of an input (see QBTWebDescriptionHook), by what differs between the kinds.
    struct WebInputKind {
        QString element;            // the JSX element name without the UI-framework style
        QString frameworkElement;   // with it
        QString typeAttribute;      // "type=\"…\"" or ""
        QString placeholderName;    // with the UI-framework style (the plain one is "placeholder")
        bool explicitHeightAlways;  // "contentNeedsExplicitHeight" also with the UI-framework style
        QString handlerPrefix;      // "textInputChanged_" …
        QString backgroundStyle;    // the inline style of a drawn background
        QString selectorSuffix;     // " input" …
    };
    QVariantMap reactWebInputDescription(QBTAppExporter* exporter, const WebInputKind& kind);
    // The state entry and expression of the entered text.
    QString reactWebStateName(QBTAppExporter* exporter) const;

private:
    // The content slot's name, or a null text (logged) when the export has no variable for it.
    QString knownContentSlotName(QBTAppExporter* exporter) const;

    QBTEditableTextClipBase& m_clip;
};
