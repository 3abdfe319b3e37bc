#pragma once

#include <QString>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTClipBaseElementExport;

// The export code shared by the controls whose value the user changes (the switch, the multipart
// button): their tap actions run on every change of the value, and they save the value into a data slot.
//
// On Android the view (a compound button, a radio group) keeps a single checked-change listener, so the
// tap actions and the saving share one: it is kept in the screen class's field "<var>_dataSlotListener"
// and installed once, by the touch hook while interactions are enabled, else by the save hook. A data-slot
// update takes it off while it sets the view and puts the same listener back (the update neither runs the
// tap actions nor saves).
class QBTSelectionControlCode {
public:
    // --- iOS
    // The tap method ("<name>TapAction:") wired to UIControlEventValueChanged; NO, the texts untouched,
    // without enabled interactions.
    static bool writeIOSValueChangedTapMethods(QBTClipBaseElementExport& writer, QString* methods,
                                               QString* initializers, QBTAppExporter* exporter, const QString& varName);
    // "<name>ContentChanged", unique on the screen.
    static QString iosSaveMethodName(const QBTClipBaseElement& clip, QBTAppExporter& exporter);
    // The initialiser that wires the save method to UIControlEventValueChanged.
    static QString iosSaveInitializer(const QString& varName, const QString& methodName);
    // The element's variable in the innermost export context, or `varName` outside one.
    static QString writtenVarName(const QBTAppExporter& exporter, const QBTClipBaseElement& clip,
                                  const QString& varName);

    // --- Android
    // "<var>_dataSlotListener".
    static QString fieldName(const QString& varName);
    // The field's declaration for the screen class ("vars" of the view description).
    static QString fieldDeclaration(const QString& listenerClass, const QString& varName);
    // The touch hook: NO without enabled interactions; else the listener of `listenerClass` (its
    // onCheckedChanged takes `parameters`) running the tap actions and then `saveStatements` (a null text:
    // none), or an empty text when it has nothing to run.
    static bool writeAndroidTouchListener(QBTClipBaseElementExport& writer, const QString& listenerClass,
                                          const QString& parameters, const QString& saveStatements, QString* listeners,
                                          QBTAppExporter* exporter, const QString& varName,
                                          const QString& fragmentVarName);
    // The save hook: NO for null `saveStatements` (nothing to save); else the listener that saves, or an
    // empty text while interactions are enabled (the touch hook's listener saves).
    static bool writeAndroidSaveListener(const QBTClipBaseElement& clip, const QString& listenerClass,
                                         const QString& parameters, const QString& saveStatements, QString* code,
                                         const QString& varName);
    // `statements` between taking the listener off the view and putting the field's listener back.
    static QString withListenerSuspended(const QString& statements, const QString& varName);

    // The slot's variable when the export knows the slot; else a null text, after the log line when
    // `logFailure` is set.
    static QString savedSlotVariable(QBTAppExporter* exporter, const QString& slotName, const QBTClipBaseElement& clip,
                                     bool logFailure);

private:
    static QString install(const QString& listenerClass, const QString& parameters, const QString& body,
                           const QString& varName);
};
