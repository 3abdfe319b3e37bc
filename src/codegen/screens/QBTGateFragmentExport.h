#pragma once

#include "QBTMenuFragmentExport.h"

class QBTAndroidDataActionWriting;
class QBTCustomInteractEventAction;
class QBTGateFragment;
class QBTIOSDataActionWriting;

// The login gate's generated code: the stored-login check of a web-service gate and the methods behind
// "unlock" and "relock"; everything else of its export is the single-page screen's.
class QBTGateFragmentExport : public QBTMenuFragmentExport {
public:
    using Model = QBTGateFragment;
    explicit QBTGateFragmentExport(QBTGateFragment& screen);

    // A web-service gate without a node: "No web service set for Login Gate (<name>)".
    bool validateSettingsWithExporter(QBTAppExporter* exporter, QStringList* messages) override;
    QString writeIOSViewDidAppearCodeWithExporter(QBTAppExporter* exporter) override;
    QString writeAndroidOnStartCodeWithExporter(QBTAppExporter* exporter) override;
    QString writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter* exporter) override;
    QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                 QBTAppExporter* exporter, QBTClipBaseElement* fromClip,
                                                                 QString* imports) override;
    QString writeAndroidActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                     QBTAppExporter* exporter,
                                                                     QBTClipBaseElement* fromClip) override;

private:
    enum class Platform { IOS, Android };
    // The data-action writing of the gate's login service (the stored node of a web-service gate, through
    // its writer), or none.
    std::shared_ptr<QBTIOSDataActionWriting> iosLoginService(QBTAppExporter* exporter) const;
    std::shared_ptr<QBTAndroidDataActionWriting> androidLoginService(QBTAppExporter* exporter) const;
    QString actionCode(const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement* fromClip,
                       Platform platform);
    QString iosMethodText(const std::shared_ptr<QBTCustomInteractEventAction>& action, const QString& methodName,
                          const QBTInteractEventDescriptor& event, QBTAppExporter* exporter,
                          QBTClipBaseElement* fromClip, QString* imports, QString* privateDecls);
    QString androidMethodText(const std::shared_ptr<QBTCustomInteractEventAction>& action, const QString& methodName,
                              const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QString* imports);

    QBTGateFragment& m_screen;
};
