#pragma once

#include "QBTInteractEventSequence.h"

#include <QString>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;
class ZWOrderedMap;

// Writes the Java that runs an element's interactions in the screen being written (the innermost screen
// of the exporter's context stack; a fragment class, or a stencil's view class): the click listener of
// the tap sequence, the statements that perform one interaction sequence (through ActionSequencer when
// there is more than one step or a step finishes later), the send methods of send-data steps, and the
// triggered fade, slide and plug-in keyframe animations. The base element's hooks hand their element to
// it. Problems are log lines and comments in the generated code.
class QBTAndroidInteractionWriter {
public:
    QBTAndroidInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter);

    // --- touch: the click listener of the tap sequence (long press and pinch write nothing here). False
    // with the text untouched when no interaction is enabled; true with a possibly empty text otherwise.
    bool writeTouchInteractionListeners(QString* listeners, const QString& varName, const QString& fragmentVarName);

    // --- actions: the statements of the sequence, with the element's bare variable name; a null text
    // when the sequence cannot be written (a published action whose owner has no variable).
    QString writeActionCode(const QBTInteractEventSequence& sequence, const QString& varName);

    // The send method of a send to a project target (and, for a data sheet fed by a web service, the
    // service's own method after it); a null text when the target is neither a web-service node nor a
    // data sheet.
    QString writeSendDataMethod(const QBTInteractEventDescriptor& event, const QString& methodName, QString* imports);

    // --- triggers: the scroll listener's branches and the statements run once all views exist.
    void writeTriggers(QString* onScroll, QString* initializer, const QBTFragment* fragment, const QString& varName);
    // The statements of one animation; the statements that put the view into its starting state are
    // appended to `valueInitializer`. Times in whole milliseconds.
    QString writeAnimationCode(const QBTInteractEventDescriptor& event, QString* valueInitializer, bool reverse,
                               double startDelay, const QBTFragment* fragment, const QString& varName);

private:
    struct MethodState;
    struct ActionState;

    void writeGoTo(const QBTInteractEventDescriptor& event, ActionState& action);
    void writeOpenURL(const QBTInteractEventDescriptor& event, const QString& varName, ActionState& action);
    void writeShowHide(const QBTInteractEventDescriptor& event, ActionState& action);
    bool writePublishedAction(const QBTInteractEventDescriptor& event, ActionState& action);
    void writeScreenAction(const QBTInteractEventDescriptor& event, ActionState& action);
    void writeSendData(const QBTInteractEventDescriptor& event, const QBTInteractEventSequence& sequence,
                       MethodState& method, ActionState& action);
    void writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event, const QBTInteractEventSequence& sequence,
                                      MethodState& method, ActionState& action);
    void writeSendDataToSlot(const QBTInteractEventDescriptor& event, ActionState& action);
    QString collectDataLines(const QBTInteractEventDescriptor& event);
    QString keyframeAnimationCode(const QVariantMap& description, QString* valueInitializer, const QString& varName,
                                  qint64 duration, qint64 delay);

    QString uniqueName() const;

    QBTClipBaseElement& m_clip;
    QBTAppExporter& m_exporter;
};
