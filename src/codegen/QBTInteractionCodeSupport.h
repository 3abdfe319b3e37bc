#pragma once

#include "QBTCustomInteractEventAction.h"
#include "QBTInteractEventSequence.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTDataSheetNode;
class QBTFragment;
class QBTScreenGuide;

// What the interaction code writers of every target share: where an element and an export stand, how
// the steps of a sequence are read, and what a send collects. Nothing here writes code of one target.

// --- screens

// The screen that holds the element: its container's screen, or none.
QBTFragment* QBTOwnFragmentOfClip(const QBTClipBaseElement& clip);
// The screen being written: the innermost screen of the exporter's context stack, or none.
std::shared_ptr<QBTFragment> QBTFragmentBeingWritten(const QBTAppExporter& exporter);
// The variable name of the progress indicator of the screen being written, or a null text when the
// screen has none or it was not written.
QString QBTProgressIndicatorVarName(const QBTAppExporter& exporter);
// Whether the progress indicator of the screen being written blocks the user's input.
bool QBTProgressIndicatorBlocksUserInput(const QBTAppExporter& exporter);
// Whether the screen is a stencil (a screen kind that other screens embed).
bool QBTFragmentIsStencil(const QBTFragment* fragment);

// --- the steps of a sequence

// The data-sheet columns that the element's tap (1) and long-press (16) actions read, for the kinds the
// element has enabled, in the order of the kinds and their steps (a column once per step that names it).
QStringList QBTDataSheetColumnsReadByTouchActions(const QBTClipBaseElement& clip);

// What a generated comment names an action's target by: a node's or an element's name (comment-safe),
// else its class, "(null)" for none; never an address.
QString QBTInteractTargetNameForComment(const ZWObjectPtr& target);

// The code of one step and whether it finishes later; steps that write nothing keep a record too.
struct QBTInteractActionRecord {
    QString code;
    bool isAsync = false;
};

// The exporter's continuation markers replaced: "{{ACTION_FINISHED}}" by `finished`,
// "{{ACTION_CANCELED}}" by `canceled`.
QString QBTReplaceInteractActionMarkers(const QString& code, const QString& finished, const QString& canceled);

// The owner's current definition of a published action: the action of the owner's published actions
// (element or screen) whose identifier equals the target's, or the target itself when none does.
QBTCustomInteractEventActionPtr QBTCurrentDefinitionOfPublishedAction(const QBTCustomInteractEventActionPtr& target);

// The element whose visibility a show-or-hide step toggles: the last entry of the target when the target
// is one of the containers of the element's own screen (then `ownContainer` is set; the entry may be
// none), else none with `ownContainer` cleared.
std::shared_ptr<QBTClipBaseElement> QBTShownOrHiddenClip(const QBTClipBaseElement& clip, const ZWObjectPtr& target,
                                                         bool* ownContainer);

// The name of a project node (a data sheet, a slot, a web service), or a null text for anything else.
QString QBTProjectNodeName(const ZWObjectPtr& object);

// Whether any step of the sequence goes back or goes to a target.
bool QBTSequenceLeavesScreen(const QBTInteractEventSequence& sequence);

// --- sending data

// The elements a send collects from, in order: the step's chosen sources, or every data-source element of
// the screen when none were chosen. Only elements.
QList<std::shared_ptr<QBTClipBaseElement>> QBTSendDataSourceClips(const QBTInteractEventDescriptor& event,
                                                                  const QBTFragment* fragment);
// Whether a send reads the element: it is not hidden, or its container exports as invisible.
bool QBTSendDataReadsSource(const QBTClipBaseElement& clip);
// The key of the element's value in the sent values: its data-linkage path, or its name when it has
// none, lower-cased.
QString QBTSendDataValueKey(const QBTClipBaseElement& clip);
// The data sheets of the element's project graph that reload when the step's target slot changes, in
// graph order.
QList<std::shared_ptr<QBTDataSheetNode>> QBTDataSheetsReloadedByTargetSlot(const QBTInteractEventDescriptor& event,
                                                                           const QBTClipBaseElement& clip);

// A send's screen to show after success or failure that has no class in this export: the app stays on
// its screen instead, which the log and the run's warnings say.
void QBTWarnOfPostSendTargetWithoutClass(QBTAppExporter& exporter, const QBTClipBaseElement& clip,
                                         const ZWObjectPtr& target);

// Whether the element is a list or grid (known by class name), whose values are its data sheet's rows.
bool QBTClipIsListOrGrid(const QBTClipBaseElement& clip);

// --- animations

// The steps of the element's triggered sequences of the trigger type, in order, without empty entries.
QList<QBTInteractEventDescriptorPtr> QBTTriggeredAnimationSteps(const QBTClipBaseElement& clip, quint64 triggerType);
// The index in `guides` (the screen's scroll-trigger guides) of the guide whose tag the step's trigger
// names, or -1 (logged with the step) when there is none.
qsizetype QBTScrollTriggerGuideIndexForStep(const QList<std::shared_ptr<QBTScreenGuide>>& guides,
                                            const QBTInteractEventDescriptorPtr& event);

// The duration of an animation action in seconds: a number as given, "slow" 1, anything else 0.25.
double QBTAnimationDuration(const QVariantMap& properties);
// The action's own start delay ("startDelay"), 0 when missing.
double QBTAnimationStartDelay(const QVariantMap& properties);
