#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTElementExportHooks.h"
#include "QBTIOSElementExportHooks.h"

class QBTMultipartButtonClip;

// The multipart button's export: a UISegmentedControl of its titles on iOS and a horizontal RadioGroup of
// RadioButtons (titles as string resources) on Android, in the element's colour. The selection is the
// part's index or title (dataFormat); the tap actions and the saving run on every change of it (on Android
// through one listener, QBTSelectionControlCode). An index from a data slot or sheet that is not a
// number selects the first part and one outside the parts leaves the selection as it is.
class QBTMultipartButtonClipExport : public QBTClipBaseElementExport,
                                     public QBTContentUpdateSourceHook,
                                     public QBTContentSavingHook,
                                     public QBTIOSStandardControlHook,
                                     public QBTIOSColorUpdateHook,
                                     public QBTIOSContentUpdateHook,
                                     public QBTIOSTakeValuesFromDataSheetHook,
                                     public QBTIOSSaveContentHook,
                                     public QBTIOSDataCollectionHook,
                                     public QBTIOSDataClearingHook,
                                     public QBTAndroidStandardWidgetHook,
                                     public QBTAndroidContentUpdateHook,
                                     public QBTAndroidTakeValuesFromDataSheetHook,
                                     public QBTAndroidSaveContentHook,
                                     public QBTAndroidDataCollectionHook,
                                     public QBTAndroidDataClearingHook {
public:
    using Model = QBTMultipartButtonClip;
    explicit QBTMultipartButtonClipExport(QBTMultipartButtonClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    bool allowLayoutToModifyWidthOnAndroid() const override { return false; }
    bool canProvideSelectionExpressionForActionMethods() const override { return true; }
    // "<var>.selectedSegmentIndex".
    QString selectionExpressionForIOSAction(const std::shared_ptr<QBTCustomInteractEventAction>& action,
                                            const std::shared_ptr<QBTClipBaseElement>& clip, const QString& varName,
                                            const QString& targetVarName) override;
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;
    bool savesContentToDataSlot() const override;

    // --- iOS
    // The control made with the escaped titles, the first part selected, and the colour code for a
    // custom or data-slot colour or a role other than the highlight.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    // The divider image and the segments' tint of `colorExpression` on the control `control`.
    static QString _writeIOSColorUpdateCode(const QString& control, const QString& colorExpression);
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override;

    // --- Android
    // The group, its radio buttons (titles as string resources "<var>_<tag>_<index>") and the listener
    // field.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName, ZWError* error) override;
    bool writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter, const QString& varName,
                                                  const QString& fragmentVarName) override;
    std::optional<QString> writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                     const QString& clipVarName,
                                                                     const QString& sourceVarName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override;
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                        const QString& varName) override;

private:
    bool isIndexFormat() const;
    bool isTitleFormat() const;
    // The iOS loop that selects the segment titled `title` (none matching: the selection stays).
    static QString iosTitleLoop(const QString& control, const QString& title);
    QString androidSaveStatements(QBTAppExporter* exporter, bool logFailure) const;

    QBTMultipartButtonClip& m_clip;
};
