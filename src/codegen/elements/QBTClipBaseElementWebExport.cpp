// The base element's web hooks: each hands the element to the web interaction writer.
#include "QBTClipBaseElementExport.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTReactWebInteractionWriter.h"
#include "QBTWebExportServices.h"
#include "ZWLog.h"

namespace {

// The exporter's web operations, or none (logged) when it is not a web exporter.
QBTWebExportServices* webServices(QBTAppExporter* exporter, const QString& operation)
{
    // The cast succeeds only when the exporter object also derives from QBTWebExportServices. A
    // null exporter also yields null and is logged the same way.
    auto* services = dynamic_cast<QBTWebExportServices*>(exporter);
    if (!services)
        ZWLog(QStringLiteral("** %s: the exporter writes no web code"), operation);
    return services;
}

} // namespace

bool QBTClipBaseElementExport::writeReactWebInteractionMethodsPtr(QString* methods, QString* jsxListenerInitializers,
                                                                  QBTAppExporter* exporter, const QString& varName)
{
    // Each web hook looks the services up again and passes QBT_EXPORT_METHOD_NAME as the log
    // label. When the services are missing, false is returned and both texts stay untouched.
    auto* services = webServices(exporter, QBT_EXPORT_METHOD_NAME);
    if (!services)
        return false;
    // The writer receives one object twice: once as the app exporter and once through its
    // web-services base.
    return QBTReactWebInteractionWriter(m_clip, *exporter, *services)
        .writeInteractionMethods(methods, jsxListenerInitializers, varName);
}

QString QBTClipBaseElementExport::writeReactWebActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                                             const QString& methodName,
                                                                             QBTAppExporter* exporter,
                                                                             const QString& varName)
{
    auto* services = webServices(exporter, QBT_EXPORT_METHOD_NAME);
    if (!services)
        return QString();
    // Used in place of a null sequence, so the dereference on the next line only ever happens for
    // a non-null pointer.
    const QBTInteractEventSequence empty;
    return QBTReactWebInteractionWriter(m_clip, *exporter, *services)
        .writeActionMethod(sequence ? *sequence : empty, methodName, varName);
}

QString QBTClipBaseElementExport::_writeReactWebActionMethodForSendData(const QBTInteractEventDescriptor& event,
                                                                        const QString& methodName,
                                                                        QBTAppExporter* exporter)
{
    auto* services = webServices(exporter, QBT_EXPORT_METHOD_NAME);
    if (!services)
        return QString();
    // Without web services this is a null QString; otherwise the writer's text is returned
    // unchanged.
    return QBTReactWebInteractionWriter(m_clip, *exporter, *services).writeSendDataMethod(event, methodName);
}

bool QBTClipBaseElementExport::writeReactWebTriggersWithOnScrollPtr(QString* onScroll, QString* elementCSS,
                                                                    const QBTFragment* fragment,
                                                                    QBTAppExporter* exporter, const QString& varName,
                                                                    const QString& cssSelector)
{
    // Both outputs are set to empty, non-null strings before the services check. A non-web
    // exporter therefore still leaves empty texts behind, and the answer is true either way.
    if (onScroll)
        *onScroll = QStringLiteral("");
    if (elementCSS)
        *elementCSS = QStringLiteral("");
    if (auto* services = webServices(exporter, QBT_EXPORT_METHOD_NAME))
        QBTReactWebInteractionWriter(m_clip, *exporter, *services)
            .writeTriggers(onScroll, elementCSS, fragment, varName, cssSelector);
    return true;
}

QString QBTClipBaseElementExport::_writeReactWebAnimationCSSForEventDesc(const QBTInteractEventDescriptor& event,
                                                                         bool reverseDirection, double startDelay,
                                                                         const QBTFragment* fragment,
                                                                         QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         const QString& cssSelector)
{
    auto* services = webServices(exporter, QBT_EXPORT_METHOD_NAME);
    // Without services this returns an empty but non-null string, unlike the null QString of the
    // other text-returning web hooks.
    if (!services)
        return QStringLiteral("");
    return QBTReactWebInteractionWriter(m_clip, *exporter, *services)
        .writeAnimationCSS(event, reverseDirection, startDelay, fragment, varName, cssSelector);
}
