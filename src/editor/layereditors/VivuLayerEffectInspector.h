#pragma once

#include "VivuEffectInspectorBase.h"

class QAbstractButton;
class ZWPopUpButton;

// The "Layer Effects" panel: a content layer's or element's effect filter (switched on and off, its
// eight sliders, its tree in the effect-graph editor) and the layer's blending mode, up to a fully
// custom blend tree. The blending pop-up's leading items are the modes 0 (normal), 1 (multiply) and 2
// (shown as "Lighten"); its last item is the custom blend (4096).
//
// Every edit is an undo step replayed by setLayerPropertyFromUndo. Main thread only.
class VivuLayerEffectInspector : public VivuEffectInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "LayerEffectProperties"
    static void registerInterfaceFile();

    explicit VivuLayerEffectInspector(QObject* parent = nullptr);
    ~VivuLayerEffectInspector() override;

    // --- controls
    ZWPopUpButton* blendingPopUp() const { return m_blendingPopUp; }
    QAbstractButton* editBlendTreeButton() const { return m_editBlendButton; }
    QLabel* blendingInfoField() const { return m_blendingInfo; }
    QAbstractButton* blendingWarningButton() const { return m_blendingWarning; }
    QAbstractButton* filterWarningButton() const { return m_filterWarning; }

    // --- VivuInspector
    void updateDisplay() override;
    void updateKeyframeDisplayForCurrentTime() override;
    void torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree, const std::shared_ptr<TBNNode>& node,
                                const std::shared_ptr<GlyvexTree>& previousTree) override;

    // --- actions
    void selectBlendingModeAction(QObject* sender);
    void toggleTorvixFilterAction(QObject* sender);
    // The edit-blend-tree button edits the layer's output node, the edit-filter button its filter node.
    void showTorvixEditorAction(QObject* sender) override;
    // An informational alert on why the filter or the blending mode cannot be rendered here.
    void warningInfoAction(QObject* sender);

    // The counter of the "layer not selected" alerts of this class (tests start it again).
    static void resetNotSelectedAlertCount();

protected:
    std::shared_ptr<VivuTorvixFilterNode> sliderNode() const override { return inspectedFilterNode(); }
    QString sliderActionName() const override;
    std::shared_ptr<TBNNode> observedNode() const override;
    int& notSelectedAlertCount() const override;

private:
    ZWPopUpButton* m_blendingPopUp = nullptr;
    QAbstractButton* m_editBlendButton = nullptr;
    QLabel* m_blendingInfo = nullptr;
    QAbstractButton* m_blendingWarning = nullptr;
    QAbstractButton* m_filterWarning = nullptr;
};
