#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTElementExportHooks.h"
#include "QBTIOSElementExportHooks.h"

class QBTSwitchClip;

// The switch's export: a UISwitch whose tap actions and saving run on every change of its value, a
// SwitchCompat whose one checked-change listener runs the tap actions and then saves
// (QBTSelectionControlCode), and a watch switch. Its state travels as "true" and "false"; a data slot
// turns it on only with "true", a data-sheet value with "true" or "1" in any case.
class QBTSwitchClipExport : public QBTClipBaseElementExport,
                            public QBTContentUpdateSourceHook,
                            public QBTContentSavingHook,
                            public QBTIOSStandardControlHook,
                            public QBTIOSContentUpdateHook,
                            public QBTIOSTakeValuesFromDataSheetHook,
                            public QBTIOSSaveContentHook,
                            public QBTIOSDataCollectionHook,
                            public QBTIOSDataClearingHook,
                            public QBTWatchKitElementHook,
                            public QBTAndroidStandardWidgetHook,
                            public QBTAndroidContentUpdateHook,
                            public QBTAndroidTakeValuesFromDataSheetHook,
                            public QBTAndroidSaveContentHook,
                            public QBTAndroidDataCollectionHook,
                            public QBTAndroidDataClearingHook {
public:
    using Model = QBTSwitchClip;
    explicit QBTSwitchClipExport(QBTSwitchClip& clip);

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;
    bool savesContentToDataSlot() const override;

    // --- iOS
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                                       ZWError* error) override;
    // The tap method, run on every value change; NO without enabled interactions.
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    // "<name>ContentChanged:", which writes a changed state into the slot; NO (logged) for a slot the
    // export does not know.
    bool writeIOSSaveContentMethodPtr(QString* methods, QString* initializer, QBTAppExporter* exporter,
                                      const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName) override;
    std::optional<QString> dataClearingCodeForIOSControlWithExporter(QBTAppExporter* exporter,
                                                                     const QString& varName) override;
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override;

    // --- Android
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName, ZWError* error) override;
    // With interactions enabled, the view's checked-change listener: the tap actions, then the saving.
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
    // NO (logged) for a slot the export does not know. Without enabled interactions the listener that
    // saves; with them an empty text (the interaction listener saves).
    bool writeAndroidSaveContentCodePtr(QString* code, QBTAppExporter* exporter, const QString& varName) override;
    std::optional<QString> dataCollectionExpressionForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                const QString& varName) override;
    std::optional<QString> dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                        const QString& varName) override;

private:
    // The statements that store the state into the slot, or a null text when nothing is saved.
    QString androidSaveStatements(QBTAppExporter* exporter, bool logFailure) const;

    QBTSwitchClip& m_clip;
};
