#pragma once

#include <QString>

class QBTAppExporter;
class QBTClipBaseElement;

// The Android code of the controls whose state changes call one checked-change listener (the switch's
// compound button, the multipart button's radio group). The platform keeps a single listener per view, so
// the tap actions and the saving into the data slot share one: it is kept in the screen class's field
// "<var>_dataSlotListener" and installed once, and a data-slot update takes it off while it sets the
// view and puts the same listener back (the update neither runs the tap actions nor saves).
class QBTCheckedChangeListenerCode {
public:
    // "<var>_dataSlotListener".
    static QString fieldName(const QString& varName);
    // The field's declaration for the screen class ("vars" of the view description).
    static QString fieldDeclaration(const QString& listenerClass, const QString& varName);
    // Assigns a listener of `listenerClass` whose onCheckedChanged (with `parameters`) runs `body` to the
    // field and installs it on the view.
    static QString install(const QString& listenerClass, const QString& parameters, const QString& body,
                           const QString& varName);
    // `statements` between taking the listener off the view and putting the field's listener back.
    static QString withListenerSuspended(const QString& statements, const QString& varName);
    // The slot's variable when the export knows the slot; else a null text, after the log line when
    // `logFailure` is set.
    static QString savedSlotVariable(QBTAppExporter* exporter, const QString& slotName, const QBTClipBaseElement& clip,
                                     bool logFailure);
};

// The element's variable in the innermost export context, or `varName` outside one.
QString QBTWrittenVarNameForClip(const QBTAppExporter& exporter, const QBTClipBaseElement& clip, const QString& varName);
