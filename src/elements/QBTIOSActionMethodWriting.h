#pragma once

#include "QBTInteractEventSequence.h"

#include <QString>

class QBTAppExporter;
class QBTClipBaseElement;

// Writes an element's iOS action method for an interaction sequence: the interaction code writers
// install one for the process; until one is installed no element writes an action method.
class QBTIOSActionMethodWriting {
public:
    virtual ~QBTIOSActionMethodWriting() = default;
    // "- (void)<methodName>(id)sender\n{\n<statements>\n}\n" (the method name ends with a colon), or a
    // null text when the sequence gives nothing to write.
    virtual QString writeIOSActionMethodForInteractEvents(QBTClipBaseElement& element,
                                                          const QBTInteractEventSequencePtr& events,
                                                          const QString& methodName, QBTAppExporter* exporter,
                                                          const QString& varName) = 0;

    // The installed writer, or none. Not owned; install none before the writer goes.
    static QBTIOSActionMethodWriting* installed();
    static void install(QBTIOSActionMethodWriting* writer);
};
