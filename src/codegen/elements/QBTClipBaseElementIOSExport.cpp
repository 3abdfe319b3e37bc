// The base element's iOS interaction hooks: each hands the element to the interaction writers.
#include "QBTClipBaseElementExport.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTIOSInteractionWriter.h"
#include "QBTInteractionCodeNames.h"
#include "ZWStringFormat.h"

// A static writer call: both texts are produced from the element alone, without any exporter.
void QBTClipBaseElementExport::writeDefaultIOSTouchActionHeader(QString* header, QString* impl)
{
    QBTIOSInteractionWriter::writeDefaultTouchActionHeader(m_clip, header, impl);
}

// A new iOS interaction writer is built per call. A null exporter answers false, with both texts
// untouched.
bool QBTClipBaseElementExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                                  QBTAppExporter* exporter, const QString& varName)
{
    if (!exporter)
        return false;
    return QBTIOSInteractionWriter(m_clip, *exporter)
        .writeTouchInteractionMethods(methods, actionInitializers, varName);
}

bool QBTClipBaseElementExport::writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll,
                                                                QString* initializer, const QBTFragment* fragment,
                                                                QBTAppExporter* exporter, const QString& varName)
{
    // Unlike the Android hook, the texts are not cleared first. Without an exporter they stay
    // exactly as the caller passed them, yet the answer is still true.
    if (exporter)
        QBTIOSInteractionWriter(m_clip, *exporter).writeTriggers(didAppear, onScroll, initializer, fragment, varName);
    return true;
}

QString QBTClipBaseElementExport::iosTapActionMethodName(QBTAppExporter* exporter) const
{
    // With an exporter the name comes from the exporter's unique code names; without one it is
    // only the sanitized element name. Example: a code name of loginButton gives the selector
    // loginButtonTapAction:, whose trailing colon matches the sender argument.
    const QString name = exporter ? QBTUniqueCodeNameForClip(m_clip, *exporter)
                                  : QBTAppExporter::sanitizeNameForSourceCode(m_clip.name());
    return ZWFormat(QStringLiteral("%@TapAction:"), name);
}

QString QBTClipBaseElementExport::writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                                        const QString& methodName,
                                                                        QBTAppExporter* exporter,
                                                                        const QString& varName)
{
    // Without an exporter an empty method is still returned. Example: for methodName
    // saveTapAction: the text is `- (void)saveTapAction:(id)sender` followed by empty braces. With
    // an exporter, a null sequence is written as this empty one.
    const QBTInteractEventSequence empty;
    if (!exporter)
        return ZWFormat(QStringLiteral("- (void)%@(id)sender\n{\n\n}\n"), methodName);
    return QBTIOSInteractionWriter(m_clip, *exporter)
        .writeActionMethod(sequence ? *sequence : empty, methodName, varName);
}

std::set<QString> QBTClipBaseElementExport::collectIOSClassNamesTargetedByInteractEvent(
    const QBTInteractEventDescriptorPtr& event, QBTAppExporter* exporter)
{
    // A null event or a null exporter gives an empty set.
    if (!event || !exporter)
        return {};
    return QBTIOSInteractionWriter(m_clip, *exporter).collectClassNamesTargetedByEvent(*event);
}
