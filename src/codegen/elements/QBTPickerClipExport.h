#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTElementExportHooks.h"
#include "QBTExpandingTextClipExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTPickerClip;

// The picker's export: a generated class on both platforms that shows the current value with the text's
// attributes and, unless the picker only displays, lets the user choose a new one.
// iOS (QBTPickerClipIOSExport.cpp): a UITextView subclass that opens a popover with a UIDatePicker or a
// UIPickerView above a toolbar with the cancel and done buttons.
// Android (QBTPickerClipAndroidExport.cpp): a TextView that opens the platform's date or time dialog, or an
// AppCompatSpinner filled from the sheet's column.
// Values travel as strings in UTC: dates "yyyy-MM-dd'T'HH:mm:ss.000'Z'", times "HH:mm:00.000'Z'", list
// values as the text of the chosen cell. Every "Selection Change" action's data slot receives the chosen
// value, as does the element's own data slot when it saves its content.
class QBTPickerClipExport : public QBTExpandingTextClipExport,
                            public QBTContentSavingHook,
                            public QBTIOSCustomViewInitHook,
                            public QBTIOSSaveContentHook,
                            public QBTIOSDataClearingHook,
                            public QBTAndroidCustomViewInitHook,
                            public QBTAndroidCustomViewLayoutXMLAttrsHook,
                            public QBTAndroidSaveContentHook,
                            public QBTAndroidDataClearingHook {
public:
    using Model = QBTPickerClip;
    explicit QBTPickerClipExport(QBTPickerClip& clip);

    bool fitHeightToContentInExportedApp() const override { return false; }
    bool allowLayoutToModifyHeightOnAndroid() const override { return true; }
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    bool implementsCustomTouchInteractions() const override;
    bool savesContentToDataSlot() const override;

    // --- iOS
    // N.h and N.m: the view class and its chooser's view controller class "<N>PickerViewController".
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // The text attributes, the presenting controller, the list's sheet and the "Selection Change" callback.
    std::optional<QString> writeCustomIOSViewInitWithExporter(QBTAppExporter* exporter, const QString& varName) override;
    // The callback that writes every chosen value into the content slot (and the "Selection Change" slots);
    // NO (logged) for a slot the export does not know.
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    // None: the value is set through currentValue only.
    std::optional<QString> writeIOSTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                              const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override;

    // --- Android
    // <javaSourcesExportPath>/N.java.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // The typeface (date and time), the list's sheet and the "Selection Change" listener.
    std::optional<QString> writeCustomAndroidViewInitWithExporter(QBTAppExporter* exporter,
                                                                  const QString& varName) override;
    std::optional<QString> writeCustomAndroidViewLayoutXMLAttrsWithExporter(QBTAppExporter* exporter) override;
    // The listener that writes every chosen value into the content slot (and the "Selection Change"
    // slots); NO (logged) for a slot the export does not know.
    bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override;
    std::optional<QString> writeAndroidColorUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                   const QString& clipVarName,
                                                                   const QString& sourceVarName) override;
    // None: the value is set through setCurrentValue only.
    std::optional<QString> writeAndroidTextUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                  const QString& sourceVarName) override;
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override;
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                        const QString& varName) override;

private:
    // The names of the data slots of the "Selection Change" actions that have one, in order, without
    // repeats.
    QStringList selectionChangeSlotNames() const;
    // The iOS callback assigning the value to each slot, or a null text without slots.
    QString iosValueCallback(QBTAppExporter* exporter, const QString& varName, const QStringList& slotNames) const;
    // The Android listener assigning the value to each slot, or a null text without slots.
    QString androidValueListener(QBTAppExporter* exporter, const QString& varName, const QStringList& slotNames) const;

    QBTPickerClip& m_clip;
    // The Android class this writer wrote in the run (its listener interface is named after it).
    QString m_androidClassName;
};
