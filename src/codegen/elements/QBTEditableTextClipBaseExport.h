#pragma once

#include "QBTElementExportHooks.h"
#include "QBTTextClipBaseExport.h"

class QBTEditableTextClipBase;

// The export code of the elements the app's user types into: the input view's set-up, the keyboard on its
// tap action, filling it from a data slot or a data sheet and saving what the user typed.
class QBTEditableTextClipBaseExport : public QBTTextClipBaseExport,
                                      public QBTContentSavingHook,
                                      public QBTIOSSaveContentHook,
                                      public QBTAndroidSaveContentHook {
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

private:
    QBTEditableTextClipBase& m_clip;
};
