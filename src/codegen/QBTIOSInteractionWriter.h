#pragma once

#include "QBTInteractEventSequence.h"

#include <QString>
#include <set>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;
class ZWOrderedMap;

// Writes the Objective-C that runs an element's interactions on the screen being written (the innermost
// screen of the exporter's context stack): the tap wiring and the touch handlers of custom view classes,
// the controller method that performs one interaction sequence through the action sequencer and the
// screen's progress indicator, the send-data steps and their send methods, and the triggered fade,
// slide and plug-in animations. The base element's hooks hand their element to it. Problems are log
// lines and comments in the generated code; every writer answers its text.
class QBTIOSInteractionWriter {
public:
    QBTIOSInteractionWriter(QBTClipBaseElement& clip, QBTAppExporter& exporter);

    // --- touch
    // The tap properties for the header of the element's own view class and its touch handlers; both
    // empty while the element's tap interaction is off.
    static void writeDefaultTouchActionHeader(const QBTClipBaseElement& clip, QString* header, QString* impl);
    // The tap method and the statements that wire the element's view (bare `varName`) to it. False, with
    // the texts untouched, when the element has no default touch interactions or none is enabled.
    bool writeTouchInteractionMethods(QString* methods, QString* initializers, const QString& varName);

    // --- actions
    QString writeActionMethod(const QBTInteractEventSequence& sequence, const QString& methodName,
                              const QString& varName);
    std::set<QString> collectClassNamesTargetedByEvent(const QBTInteractEventDescriptor& event);

    // --- triggers: the initial values (viewWillAppear:), the animations to start (viewDidAppear:) and
    // the scroll handler's branches.
    void writeTriggers(QString* didAppear, QString* onScroll, QString* initializer, const QBTFragment* fragment,
                       const QString& varName);
    // One animation block for the action; its initial values are appended to `valueInitializer`.
    QString writeAnimationCode(const QBTInteractEventDescriptor& event, QString* valueInitializer, bool reverse,
                               double startDelay, const QBTFragment* fragment, const QString& varName);
    // The statements that set the element's transform from a transform description.
    static QString writeTransformCode(const QVariantMap& transform, const QString& varName);

    // The send method of a send to a project target, or a null text when the target is neither a
    // web-service node nor a data sheet.
    QString writeSendDataMethod(const QBTInteractEventDescriptor& event, const QString& methodName, QString* imports,
                                QString* privateProperties);

private:
    struct MethodState;
    struct ActionState;

    void writeShowHide(const QBTInteractEventDescriptor& event, const QString& methodName, MethodState& method,
                       ActionState& action);
    void writeDrawerToggle(const QBTFragment& drawer, const QString& className, const QString& methodName,
                           MethodState& method, ActionState& action);
    void writePublishedAction(const QBTInteractEventDescriptor& event, const QString& varName, MethodState& method,
                              ActionState& action);
    void writeScreenAction(const QBTInteractEventDescriptor& event, MethodState& method, ActionState& action);
    void writeGoBack(const QBTInteractEventDescriptor& event, ActionState& action);
    void writeSendData(const QBTInteractEventDescriptor& event, const QBTInteractEventSequence& sequence,
                       MethodState& method, ActionState& action);
    void writeSendDataToProjectTarget(const QBTInteractEventDescriptor& event, const QBTInteractEventSequence& sequence,
                                      MethodState& method, ActionState& action);
    void writeSendDataToSlot(const QBTInteractEventDescriptor& event, ActionState& action);
    QString collectDataLines(const QBTInteractEventDescriptor& event);

    QString uniqueName() const;
    QString classPrefix() const;

    QBTClipBaseElement& m_clip;
    QBTAppExporter& m_exporter;
};
