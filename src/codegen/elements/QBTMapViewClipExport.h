#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTMapViewClip;

// The map's export: an MKMapView on iOS and a Google Maps MapView on Android, centred on the start
// position and showing the user's location, and the code that drops a pin on an address.
class QBTMapViewClipExport : public QBTClipBaseElementExport,
                             public QBTContentUpdateSourceHook,
                             public QBTIOSStandardControlHook,
                             public QBTIOSContentUpdateHook,
                             public QBTIOSTakeValuesFromDataSheetHook,
                             public QBTAndroidStandardWidgetHook,
                             public QBTAndroidContentUpdateHook,
                             public QBTAndroidTakeValuesFromDataSheetHook {
public:
    using Model = QBTMapViewClip;
    explicit QBTMapViewClipExport(QBTMapViewClip& clip);

    // The element's own answers.
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;

    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }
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
    // The MapView; the exporter (when it takes project requirements) records the maps library, four
    // permissions, the API key ("API_KEY" without one) and OpenGL ES 2.0.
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
    // The forward of onResume, onPause, onDestroy and onLowMemory to the map view; a null text otherwise.
    QString writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                        const QString& varName) override;
    // The pin code of each platform for an address expression and the map's variable.
    static QString _writeIOSSetPinAddressCodeForAddress(const QString& address, const QString& varName);
    static QString _writeAndroidSetPinAddressCodeForAddress(const QString& address, const QString& varName);

private:
    QBTMapViewClip& m_clip;
};
