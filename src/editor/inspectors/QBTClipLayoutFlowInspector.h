#pragma once

#include "QBTClipInspectorBase.h"
#include "ZWColor.h"
#include "ZWNotificationToken.h"

#include <QImage>

class QBTClipBaseElement;
class QCheckBox;
class QLabel;
class ZWNotification;
class ZWSegmentedControl;

// The "Layout Flow" pane of an element: whether it follows the screen's scroll flow (is placed after
// the flow element before it and scrolls with the content) or is fixed to the screen, and whether it
// contributes to the flow (the flow continues after it). Both can be overridden per format.
//
// Switching the follows setting also moves the element's leading edge rule (its top rule, its left rule
// on a horizontally laid out screen) between the screen and the flow, with its offsets set to zero; a
// rule pinned to a keyline is left alone.
//
// The pane edits the element it is given (the host gives the last selected one). Each change is one
// undo step that lays the screen out again; the patch-modified notification of the change says
// "didChangeLayoutFlowProperties".
//
// Main thread only.
class QBTClipLayoutFlowInspector : public QBTClipInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipLayoutFlowProperties"
    static const QString kSetLayoutFlowActionName;  // "Set Layout Flow"
    static const QString kSetContributesActionName; // "Set Contributes to Layout Flow"
    static const QString kInFlowText;  // "This element is in the scroll flow."
    static const QString kFixedText;   // "This element is fixed to the screen (not included in scroll flow)."
    static const QString kDidChangeLayoutFlowPropertiesKey; // "didChangeLayoutFlowProperties"

    // The canvas's selection colours of elements in and outside the layout flow.
    static ZWColor selectionColorForClipInLayoutFlow();
    static ZWColor selectionColorForClipOutsideLayoutFlow();
    // The pictures beside the explanation: a 24 × 20 point rectangle outline in the selection colour
    // with a shadow below it, at `scale` device pixels a point.
    static QImage _helperImageForClipInLayout(double scale = 1.0);
    static QImage _helperImageForClipOutsideLayout(double scale = 1.0);

    QBTClipLayoutFlowInspector();
    ~QBTClipLayoutFlowInspector() override;

    // --- outlets
    QCheckBox* followsFlowCheckbox() const { return m_followsFlowCheckbox; }
    QCheckBox* contributesToLayoutCheckbox() const { return m_contributesToLayoutCheckbox; }
    QLabel* layoutInfoText() const { return m_layoutInfoText; }
    QLabel* layoutInfoImage() const { return m_layoutInfoImage; }
    // Button 501 when the interface file has one; button 502, made by the pane.
    ZWSegmentedControl* followsOverrideButton() const;
    ZWSegmentedControl* contributesOverrideButton() const;

    void awakeFromNib();
    void updateDisplay() override;
    // Redisplays for another sender's notification about the screen in editing naming the element.
    void patchWasModified(const ZWNotification& notification);

    // --- actions (each takes the sending control)
    void setFollowsFlowAction(QObject* sender);
    void setContributesToLayoutAction(QObject* sender);
    void showOverrideMenuAction(QObject* sender) override;

    // Replays a record {"target", "followsLayoutFlow", "followsLayoutFlowOverride", "contributesToLayoutFlow",
    // "contributesToLayoutFlowOverride", "rule_T", "rule_L"} (any of them after the target) and registers
    // its reverse.
    void _setLayoutPropertyFromUndo(const QVariantMap& record);

private:
    static QWidget* loadView();
    QBTClipBaseElement* inspectedElement() const;
    QBTMobileScreenFormat formatInEditing();
    void registerStep(const QVariantMap& record, const QString& actionName);

    QCheckBox* m_followsFlowCheckbox = nullptr;
    QCheckBox* m_contributesToLayoutCheckbox = nullptr;
    QLabel* m_layoutInfoText = nullptr;
    QLabel* m_layoutInfoImage = nullptr;
    ZWNotificationToken m_patchToken;
};
