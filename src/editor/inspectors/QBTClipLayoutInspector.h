#pragma once

#include "QBTClipInspectorBase.h"
#include "QBTClipLayoutRuleViewControllerDelegate.h"
#include "QBTInspectorDragStep.h"

#include <QList>
#include <QVariantMap>
#include <memory>

class QBTClipBaseElement;
class QBTClipLayoutRuleViewController;
class QBTFragment;
class QBTLayoutRule;
class ZWNumberScrubField;

// The "Align Edges" pane of the selected elements: four edge rule editors stacked top, bottom, left and
// right, showing the rules of the displayed element (the last selected one).
//
// Turning an edge on or off, or a new value in an editor, changes the rule of that edge of every
// selected element, as one undo step that lays the screen out again:
// - turning an edge on gives each element a rule with the editor's values; on a button, progress
//   indicator or switch that already has a rule on the opposite edge the user chooses whether it
//   stretches between both or keeps its size (the opposite rule goes);
// - the bottom edge of an element in the scroll flow of a vertically laid out screen cannot be
//   changed: an alert says so and that element stays as it was;
// - new values replace the rule of each element that has one for the edge; the others are logged and
//   left alone. A keyline rule is only made with a keyline.
//
// Main thread only.
class QBTClipLayoutInspector : public QBTClipInspectorBase, public QBTClipLayoutRuleViewControllerDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;          // "ClipLayoutProperties"
    static const QString kToggleAlignmentActionName;  // "Toggle Layout Alignment"
    static const QString kSetLayoutPropertiesActionName; // "Set Layout Properties"
    static const QString kFlowAlertMessage;           // "This alignment is not possible because ..."
    static const QString kFlowAlertInformation;
    static const QString kStretchAlertMessage;
    static const QString kStretchAlertInformation;
    static const QString kKeepSizeButton;    // "Keep Current Size And Reposition"
    static const QString kAllowStretchButton; // "Allow Stretch"

    QBTClipLayoutInspector();
    ~QBTClipLayoutInspector() override;

    // The editors of the top, bottom, left and right edges.
    QBTClipLayoutRuleViewController* topEditor() const { return m_editors[0].get(); }
    QBTClipLayoutRuleViewController* bottomEditor() const { return m_editors[1].get(); }
    QBTClipLayoutRuleViewController* leftEditor() const { return m_editors[2].get(); }
    QBTClipLayoutRuleViewController* rightEditor() const { return m_editors[3].get(); }
    // The editor of `edge` (1 left, 2 right, 3 top, 4 bottom), or null.
    QBTClipLayoutRuleViewController* editorForEdge(quint64 edge) const;
    // The fields Tab moves between: points and percent of each editor, top to right.
    const QList<ZWNumberScrubField*>& tabbableScrubFields() const { return m_tabbableScrubFields; }

    void awakeFromNib();
    void updateDisplay() override;

    // --- editor delegate
    bool clipLayoutControllerShouldSelectConstrainer(QBTClipLayoutRuleViewController* editor, int segment) override;
    QList<std::shared_ptr<QBTScreenGuide>> validScreenGuidesForClipLayoutController(
        QBTClipLayoutRuleViewController* editor) override;
    QBTMobileScreenFormat currentScreenFormatForClipLayoutController(QBTClipLayoutRuleViewController* editor) override;
    void clipLayoutControllerWasToggled(QBTClipLayoutRuleViewController* editor) override;
    void clipLayoutControllerHasNewValues(QBTClipLayoutRuleViewController* editor) override;
    void clipLayoutControllerShouldToggleOverrideForProperty(QBTClipLayoutRuleViewController* editor,
                                                             const QString& propertyName, QWidget* sender) override;

    // Sets the edge the rule is measured from: the same edge of the screen or container, the bottom of
    // the flow before the element; a keyline rule keeps its own.
    static void _applyNaturalConstrainingEdgeToLayoutRule(QBTLayoutRule& rule);
    // Replays {"clipDescs": [{"clip", "layoutRules", "contentSizeInPoints", "centerContentOnLeftEdge"}]}
    // (each key after "clip" optional) and registers the reverse.
    void _setClipLayoutRulesFromUndo(const QVariantMap& record);

    // --- tabbing
    void startTabbingBetweenScrubFields() override;
    void endTabbingBetweenScrubFields() override;
    void startTabbingBetweenScrubFields(ZWNumberScrubField*) override { startTabbingBetweenScrubFields(); }
    void endTabbingBetweenScrubFields(ZWNumberScrubField*) override { endTabbingBetweenScrubFields(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* loadView();
    QBTClipBaseElement* inspectedElement() const;
    QBTFragment* screenInEditing();
    // Registers `descs` as one step named `actionName` (none when empty) and lays their elements out.
    void commitStep(const QVariantList& descs, const QString& actionName, bool continuesDrag);
    void layOutElementsOf(const QVariantList& descs);
    void stackEditors();

    std::unique_ptr<QBTClipLayoutRuleViewController> m_editors[4];
    QList<ZWNumberScrubField*> m_tabbableScrubFields;
    QBTInspectorDragStep m_dragStep;
};
