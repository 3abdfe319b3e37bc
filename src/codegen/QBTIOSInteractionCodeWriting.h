#pragma once

#include "QBTInteractEventSequence.h"

#include <QString>
#include <set>

class QBTAppExporter;

// The interaction code every element writes for the iOS screen writers, which element kinds reuse for
// their own controls (buttons, switches, text inputs, multipart buttons, nested blocks): the name of the
// element's tap method, the action method that runs one interaction sequence, and the generated classes
// of the screens an action opens. QBTClipBaseElement implements it; kinds call the inherited answers
// and tests of kinds may override them with canned texts.
class QBTIOSInteractionCodeWriting {
public:
    virtual ~QBTIOSInteractionCodeWriting() = default;

    // The selector of the element's tap method on the screen being written: its name made an identifier
    // (sanitizeNameForSourceCode) followed by "TapAction:". When another element of the screen shares
    // the identifier, the number the element's variable name got is appended to it ("button2TapAction:"),
    // so the selectors of one screen never collide.
    virtual QString iosTapActionMethodName(QBTAppExporter* exporter) const = 0;

    // The full text of the controller method `methodName` (a selector with its trailing colon; a name
    // ending in "LongPressAction:" makes a long-press gesture method) that performs the sequence; its
    // extra methods and imports are handed to the exporter for the screen being written. `varName` is
    // the element's bare variable name. Always a text, possibly with an empty body.
    virtual QString writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                          const QString& methodName, QBTAppExporter* exporter,
                                                          const QString& varName) = 0;

    // The generated class names of the screens the action opens (its go-to target and the screens shown
    // after a send), for the imports of the element's preflight.
    virtual std::set<QString> collectIOSClassNamesTargetedByInteractEvent(const QBTInteractEventDescriptorPtr& event,
                                                                          QBTAppExporter* exporter) = 0;
};
