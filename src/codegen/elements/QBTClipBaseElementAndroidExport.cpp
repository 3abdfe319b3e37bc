// The base element's Android interaction hooks: each hands the element to the interaction writers.
#include "QBTClipBaseElementExport.h"

#include "QBTAndroidInteractionWriter.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"

// Builds a new interaction writer over this element on each call and passes its answer through. A
// null exporter answers false and leaves `listeners` untouched.
bool QBTClipBaseElementExport::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                        const QString& varName,
                                                                        const QString& fragmentVarName)
{
    if (!exporter)
        return false;
    return QBTAndroidInteractionWriter(m_clip, *exporter)
        .writeTouchInteractionListeners(listeners, varName, fragmentVarName);
}

QString QBTClipBaseElementExport::writeAndroidActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                                            QBTAppExporter* exporter,
                                                                            const QString& varName,
                                                                            const QString& fragmentVarName)
{
    (void)fragmentVarName; // the base element's code refers to the fragment through getActivity()
    // A missing exporter yields a null QString, not an empty but non-null one.
    if (!exporter)
        return QString();
    // Kept alive for the whole call because the writer is handed a reference to it whenever
    // `sequence` is null.
    const QBTInteractEventSequence empty;
    return QBTAndroidInteractionWriter(m_clip, *exporter).writeActionCode(sequence ? *sequence : empty, varName);
}

// Both outputs are cleared before the exporter check. Without an exporter the caller still gets
// empty texts, and the answer is true in every case.
bool QBTClipBaseElementExport::writeAndroidTriggersWithOnScrollPtr(QString* onScroll, QString* initializer,
                                                                   const QBTFragment* fragment,
                                                                   QBTAppExporter* exporter, const QString& varName)
{
    if (onScroll)
        *onScroll = QString();
    if (initializer)
        *initializer = QString();
    if (exporter)
        QBTAndroidInteractionWriter(m_clip, *exporter).writeTriggers(onScroll, initializer, fragment, varName);
    return true;
}
