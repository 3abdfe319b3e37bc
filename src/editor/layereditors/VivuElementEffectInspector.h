#pragma once

#include "VivuEffectInspectorBase.h"

class VivuElement;

// The "Element Effects" panel: an element's effect filter (switched on and off, its eight sliders, its
// tree in the effect-graph editor), and two buttons for browsers that cannot run the effect (show a
// warning, or show the element without it), which change nothing. The panel follows changes of its
// element's filter node through the element's patch while it is shown.
//
// Main thread only.
class VivuElementEffectInspector : public VivuEffectInspectorBase {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ElementEffectProperties"
    static void registerInterfaceFile();

    explicit VivuElementEffectInspector(QObject* parent = nullptr);
    ~VivuElementEffectInspector() override;

    VivuElement* inspectedElement() const;
    QAbstractButton* webGLWarningButton() const { return m_webGLWarning; }
    QAbstractButton* webGLFallbackButton() const { return m_webGLFallback; }

    // --- VivuInspector
    bool wantsNodeObserverOnLayerOwner() const override { return true; }
    void updateDisplay() override;
    void updateKeyframeDisplayForCurrentTime() override;
    // Refreshes while shown when the element's filter node is among the modified nodes.
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;
    // Only a tree for the element's filter node is taken.
    void torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree, const std::shared_ptr<TBNNode>& node,
                                const std::shared_ptr<GlyvexTree>& previousTree) override;

    // --- actions
    void toggleTorvixFilterAction(QObject* sender);
    void toggleWebGLUnsupportedAction(QObject*) {}

    // The counter of the "layer not selected" alerts of this class (tests start it again).
    static void resetNotSelectedAlertCount();

protected:
    std::shared_ptr<VivuTorvixFilterNode> sliderNode() const override { return inspectedFilterNode(); }
    QString sliderActionName() const override;
    int& notSelectedAlertCount() const override;

private:
    QAbstractButton* m_webGLWarning = nullptr;
    QAbstractButton* m_webGLFallback = nullptr;
};
