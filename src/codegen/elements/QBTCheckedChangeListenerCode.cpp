/*
 * Produces Java source snippets around one checked-change listener per Android view, kept in a
 * field whose name is derived from the view's variable. install assigns an anonymous listener to
 * that field and registers it, and withListenerSuspended later restores the listener from the same
 * field. The generated install must therefore run before any suspended update. The last two
 * helpers resolve variable names through the exporter, with fallbacks.
 */
#include "QBTCheckedChangeListenerCode.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

QString QBTCheckedChangeListenerCode::fieldName(const QString& varName)
{
    return varName + QStringLiteral("_dataSlotListener");
}

QString QBTCheckedChangeListenerCode::fieldDeclaration(const QString& listenerClass, const QString& varName)
{
    return ZWFormat(QStringLiteral("private %@ %@;\n"), listenerClass, fieldName(varName));
}

QString QBTCheckedChangeListenerCode::install(const QString& listenerClass, const QString& parameters,
                                              const QString& body, const QString& varName)
{
    // The body is indented eight spaces to sit inside the generated method. A final newline is
    // added so the closing brace starts its own line; an empty body stays empty.
    QString indented = VivuIndentedString(body, 8);
    if (!indented.isEmpty() && !indented.endsWith(QLatin1Char('\n')))
        indented += QLatin1Char('\n');
    return ZWFormat(QStringLiteral("%@ = new %@() {\n"
                                   "    @Override\n"
                                   "    public void onCheckedChanged(%@) {\n"
                                   "%@"
                                   "    }\n"
                                   "};\n"
                                   "%@.setOnCheckedChangeListener(%@);\n"),
                    fieldName(varName), listenerClass, parameters, indented, varName, fieldName(varName));
}

QString QBTCheckedChangeListenerCode::withListenerSuspended(const QString& statements, const QString& varName)
{
    // Restoring from the field, rather than creating a new listener, puts the same object back
    // after the statements.
    return ZWFormat(QStringLiteral("%@.setOnCheckedChangeListener(null);  // no need to call listener here, could cause "
                                   "infinite loop\n%@%@.setOnCheckedChangeListener(%@);\n"),
                    varName, statements, varName, fieldName(varName));
}

QString QBTCheckedChangeListenerCode::savedSlotVariable(QBTAppExporter* exporter, const QString& slotName,
                                                        const QBTClipBaseElement& clip, bool logFailure)
{
    const QString variable = exporter ? exporter->_varNameForDataSlotNamed(slotName) : QString();
    // An empty name counts as missing just like a null one, and a missing exporter also gives a
    // null text.
    if (variable.isEmpty()) {
        if (logFailure)
            ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@'"), slotName, clip.name());
        return QString();
    }
    return variable;
}

QString QBTWrittenVarNameForClip(const QBTAppExporter& exporter, const QBTClipBaseElement& clip, const QString& varName)
{
    const QString written = exporter.varNameForWrittenClip(&clip);
    // An empty written name falls back to varName.
    return written.isEmpty() ? varName : written;
}
