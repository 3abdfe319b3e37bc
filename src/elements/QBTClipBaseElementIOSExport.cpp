// The base element's iOS interaction hooks: each hands the element to the writers of src/codegen.
#include "QBTClipBaseElement.h"

#include "QBTAppExporter.h"
#include "QBTIOSInteractionWriter.h"
#include "QBTInteractionCodeNames.h"
#include "ZWStringFormat.h"

// Forwards to the writer's static routine, so no exporter is needed.
void QBTClipBaseElement::writeDefaultIOSTouchActionHeader(QString* header, QString* impl)
{
    QBTIOSInteractionWriter::writeDefaultTouchActionHeader(*this, header, impl);
}

bool QBTClipBaseElement::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                            QBTAppExporter* exporter, const QString& varName)
{
    // Without an exporter nothing is written and false is returned.
    if (!exporter)
        return false;
    return QBTIOSInteractionWriter(*this, *exporter).writeTouchInteractionMethods(methods, actionInitializers, varName);
}

bool QBTClipBaseElement::writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll, QString* initializer,
                                                          const QBTFragment* fragment, QBTAppExporter* exporter,
                                                          const QString& varName)
{
    // Unlike the Android hook, the outputs are not cleared, so without an exporter they keep
    // whatever the caller put in them; true is returned either way.
    if (exporter)
        QBTIOSInteractionWriter(*this, *exporter).writeTriggers(didAppear, onScroll, initializer, fragment, varName);
    return true;
}

QString QBTClipBaseElement::iosTapActionMethodName(QBTAppExporter* exporter) const
{
    // With an exporter the base name comes from QBTUniqueCodeNameForClip; without one it is the
    // element's own name, sanitized for source code.
    const QString name = exporter ? QBTUniqueCodeNameForClip(*this, *exporter)
                                  : QBTAppExporter::sanitizeNameForSourceCode(this->name());
    // The result is a one-argument selector: a base name photo gives photoTapAction:.
    return ZWFormat(QStringLiteral("%@TapAction:"), name);
}

QString QBTClipBaseElement::writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                                  const QString& methodName, QBTAppExporter* exporter,
                                                                  const QString& varName)
{
    // Stands in for a null sequence so the writer always gets a valid reference.
    const QBTInteractEventSequence empty;
    // The method name already ends in a colon, so fooTapAction: gives "-
    // (void)fooTapAction:(id)sender" with an empty body.
    if (!exporter)
        return ZWFormat(QStringLiteral("- (void)%@(id)sender\n{\n\n}\n"), methodName);
    return QBTIOSInteractionWriter(*this, *exporter).writeActionMethod(sequence ? *sequence : empty, methodName, varName);
}

std::set<QString> QBTClipBaseElement::collectIOSClassNamesTargetedByInteractEvent(
    const QBTInteractEventDescriptorPtr& event, QBTAppExporter* exporter)
{
    // A null event or a missing exporter yields an empty set.
    if (!event || !exporter)
        return {};
    return QBTIOSInteractionWriter(*this, *exporter).collectClassNamesTargetedByEvent(*event);
}
