/*
 * Collects the text builders shared by value-changing controls. On iOS, tap actions and the save
 * method are wired to UIControlEventValueChanged. On Android a single checked-change listener is
 * built. It is stored in a named field before being registered, so the content-update code can
 * detach it and put the same instance back. The touch hook and the save hook each decide, from the
 * clip's enabled interactions, which of them installs that listener. The data-slot lookup returns
 * a null text as the "unknown slot" signal that the hooks test with isNull.
 */
#include "QBTSelectionControlCode.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTInteractionCodeNames.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

// Returns false only when no interaction is enabled. If interactions exist but not tap, or the tap
// code is empty, it returns true with both outputs set to empty texts.
bool QBTSelectionControlCode::writeIOSValueChangedTapMethods(QBTClipBaseElementExport& writer, QString* methods,
                                                             QString* initializers, QBTAppExporter* exporter,
                                                             const QString& varName)
{
    const QBTClipBaseElement& clip = writer.clip();
    if (clip.enabledInteractions() == 0)
        return false;
    QString written;
    QString wiring;
    if (clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = writer.iosTapActionMethodName(exporter);
        const QString code = writer.writeIOSActionMethodForInteractEvents(
            clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName, exporter, varName);
        // Wiring is added only alongside the written method, so the selector never names a method
        // that was not emitted.
        if (!code.isEmpty()) {
            written = code + QStringLiteral("\n");
            // This selector has no colon, so the tap method takes no argument. The save method's
            // selector takes the sender.
            wiring = ZWFormat(QStringLiteral("[%@ addTarget:self action:@selector(%@) "
                                             "forControlEvents:UIControlEventValueChanged];\n"),
                              varName, methodName);
        }
    }
    // The outputs are overwritten even when empty, replacing whatever the caller's texts held.
    if (methods)
        *methods = written;
    if (initializers)
        *initializers = wiring;
    return true;
}

QString QBTSelectionControlCode::iosSaveMethodName(const QBTClipBaseElement& clip, QBTAppExporter& exporter)
{
    // The unique name is used with a suffix; for example, a unique name "switch1" gives
    // "switch1ContentChanged".
    return QBTUniqueCodeNameForClip(clip, exporter) + QStringLiteral("ContentChanged");
}

QString QBTSelectionControlCode::iosSaveInitializer(const QString& varName, const QString& methodName)
{
    return ZWFormat(
        QStringLiteral("[%@ addTarget:self action:@selector(%@:) forControlEvents:UIControlEventValueChanged];\n"),
        varName, methodName);
}

QString QBTSelectionControlCode::writtenVarName(const QBTAppExporter& exporter, const QBTClipBaseElement& clip,
                                                const QString& varName)
{
    // An empty lookup result, not only a null one, falls back to `varName`.
    const QString written = exporter.varNameForWrittenClip(&clip);
    return written.isEmpty() ? varName : written;
}

QString QBTSelectionControlCode::fieldName(const QString& varName)
{
    return varName + QStringLiteral("_dataSlotListener");
}

QString QBTSelectionControlCode::fieldDeclaration(const QString& listenerClass, const QString& varName)
{
    // For example, ("CompoundButton.OnCheckedChangeListener", "s") gives "private
    // CompoundButton.OnCheckedChangeListener s_dataSlotListener;\n".
    return ZWFormat(QStringLiteral("private %@ %@;\n"), listenerClass, fieldName(varName));
}

QString QBTSelectionControlCode::install(const QString& listenerClass, const QString& parameters, const QString& body,
                                         const QString& varName)
{
    // Eight spaces place the body inside the anonymous class's method. The trailing newline keeps
    // the method's closing brace on its own line.
    QString indented = VivuIndentedString(body, 8);
    if (!indented.isEmpty() && !indented.endsWith(QLatin1Char('\n')))
        indented += QLatin1Char('\n');
    // The listener is stored in the field before it is registered, so `withListenerSuspended` can
    // later reattach that same instance.
    return ZWFormat(QStringLiteral("%@ = new %@() {\n"
                                   "    @Override\n"
                                   "    public void onCheckedChanged(%@) {\n"
                                   "%@"
                                   "    }\n"
                                   "};\n"
                                   "%@.setOnCheckedChangeListener(%@);\n"),
                    fieldName(varName), listenerClass, parameters, indented, varName, fieldName(varName));
}

bool QBTSelectionControlCode::writeAndroidTouchListener(QBTClipBaseElementExport& writer, const QString& listenerClass,
                                                        const QString& parameters, const QString& saveStatements,
                                                        QString* listeners, QBTAppExporter* exporter,
                                                        const QString& varName, const QString& fragmentVarName)
{
    const QBTClipBaseElement& clip = writer.clip();
    // Returning false here leaves the listener to the save hook, which installs it only when
    // interactions are off.
    if (clip.enabledInteractions() == 0)
        return false;
    QString body;
    if (clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString tap = writer.writeAndroidActionMethodForInteractEvents(
            clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), exporter, varName, fragmentVarName);
        if (!tap.isEmpty())
            body += tap.endsWith(QLatin1Char('\n')) ? tap : tap + QLatin1Char('\n');
    }
    // A null `saveStatements` appends nothing, so tap code alone still yields a listener.
    body += saveStatements;
    if (listeners)
        *listeners = body.isEmpty() ? QString(QLatin1String("")) : install(listenerClass, parameters, body, varName);
    return true;
}

bool QBTSelectionControlCode::writeAndroidSaveListener(const QBTClipBaseElement& clip, const QString& listenerClass,
                                                       const QString& parameters, const QString& saveStatements,
                                                       QString* code, const QString& varName)
{
    // Only a null text means "nothing to save"; an empty but non-null text still installs a
    // listener.
    if (saveStatements.isNull())
        return false;
    if (code)
        *code = clip.enabledInteractions() != 0 ? QString(QLatin1String(""))
                                                : install(listenerClass, parameters, saveStatements, varName);
    return true;
}

QString QBTSelectionControlCode::withListenerSuspended(const QString& statements, const QString& varName)
{
    // Detaching first stops the programmatic change from firing the tap actions or the save.
    // Reattaching the field's instance restores the listener the hooks built.
    return ZWFormat(QStringLiteral("%@.setOnCheckedChangeListener(null);  // no need to call listener here, could cause "
                                   "infinite loop\n%@%@.setOnCheckedChangeListener(%@);\n"),
                    varName, statements, varName, fieldName(varName));
}

QString QBTSelectionControlCode::savedSlotVariable(QBTAppExporter* exporter, const QString& slotName,
                                                   const QBTClipBaseElement& clip, bool logFailure)
{
    // A missing exporter is treated like an unknown slot.
    const QString variable = exporter ? exporter->_varNameForDataSlotNamed(slotName) : QString();
    if (variable.isEmpty()) {
        if (logFailure)
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, clip.name());
        // A null QString is returned because callers test with isNull.
        return QString();
    }
    return variable;
}
