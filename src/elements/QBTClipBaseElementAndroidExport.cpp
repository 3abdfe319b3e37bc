// The base element's Android interaction hooks: each hands the element to the writers of src/codegen.
#include "QBTClipBaseElement.h"

#include "QBTAndroidInteractionWriter.h"
#include "QBTAppExporter.h"

// Without an exporter nothing is written and false is returned; otherwise the writer's
// touch-listener result is passed back unchanged.
bool QBTClipBaseElement::writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                                  const QString& varName, const QString& fragmentVarName)
{
    if (!exporter)
        return false;
    return QBTAndroidInteractionWriter(*this, *exporter).writeTouchInteractionListeners(listeners, varName, fragmentVarName);
}

QString QBTClipBaseElement::writeAndroidActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                                      QBTAppExporter* exporter, const QString& varName,
                                                                      const QString& fragmentVarName)
{
    (void)fragmentVarName; // the base element's code refers to the fragment through getActivity()
    // Without an exporter the action code is an empty string.
    if (!exporter)
        return QString();
    // A null sequence is written as this default-constructed empty one, so the writer always gets
    // a valid reference.
    const QBTInteractEventSequence empty;
    return QBTAndroidInteractionWriter(*this, *exporter).writeActionCode(sequence ? *sequence : empty, varName);
}

bool QBTClipBaseElement::writeAndroidTriggersWithOnScrollPtr(QString* onScroll, QString* initializer,
                                                             const QBTFragment* fragment, QBTAppExporter* exporter,
                                                             const QString& varName)
{
    // Both outputs are cleared first, so without an exporter they come back empty and hold no
    // earlier text; null out-pointers are skipped.
    if (onScroll)
        *onScroll = QString();
    if (initializer)
        *initializer = QString();
    if (exporter)
        QBTAndroidInteractionWriter(*this, *exporter).writeTriggers(onScroll, initializer, fragment, varName);
    // True is returned in every case, with or without an exporter.
    return true;
}
