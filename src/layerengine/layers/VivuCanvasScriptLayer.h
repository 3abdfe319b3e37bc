#pragma once

#include "VivuContentLayer.h"
#include "VivuScriptParameter.h"

class VivuCanvasScriptableNode;

// A layer whose content a 2D-canvas drawing script paints (content node: VivuCanvasScriptableNode under
// "imageSrc"), steered by named parameters (sliders) that the script sees as global variables. The script
// lives in the content node. The layer has no transform node: the compositing node reads the content
// node directly.
class VivuCanvasScriptLayer : public VivuContentLayer {
    ZW_OBJECT(VivuCanvasScriptLayer, VivuContentLayer)
public:
    VivuCanvasScriptLayer() = default;
    static void defineProperties(ZWClassInfo& info);

    // The base's, then a canvas-script node of the layer's name under "imageSrc" and no parameters.
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Canvas Script"); }
    // None inside a canvas patch.
    QString layerUIControllerClassName() const override;

    std::shared_ptr<VivuCanvasScriptableNode> scriptNode() const;

    bool wantsTransformNode() const override { return false; }
    // The base's frame, then every parameter's temporary override ends, the parameters go to the content
    // node, and the content node joins the modified nodes when it renders again at that frame.
    void applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes) override;
    // The layer when the point lies inside the content node's canvas (origin edges in, far edges out).
    VivuLayerPtr layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion) override;

    // --- script
    bool hasScript() const override { return true; }
    QString layerScript() const override;
    // The content node's script; the content and compositing nodes render again.
    void setLayerScript(const QString& script) override;

    // --- parameters
    const QList<VivuScriptParameterPtr>& scriptParameters() const { return m_scriptParams; }
    // Replaces the list; the layer becomes each parameter's owner.
    void _setScriptParameters(const QList<VivuScriptParameterPtr>& parameters);
    // Hands the parameters to the content node; the content and compositing nodes render again.
    void scriptParamValuesDidChange();
    // Appends the parameter unless it is already there (none is ignored); the layer owns it either way.
    void addScriptParameter(const VivuScriptParameterPtr& parameter);
    // Removes the parameter at the index (its owner cleared); other indexes are ignored.
    void removeScriptParameterAtIndex(qint64 index);

    // The base copy with copies of the parameters.
    ZWObjectPtr copyObject() const override;
    VivuLayerPtr deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const override;
    // The base's keys, then "Vivu::scriptParams".
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void markScriptNodesForRender();
    void copyParametersTo(VivuCanvasScriptLayer& copy) const;

    QList<VivuScriptParameterPtr> m_scriptParams;
};

using VivuCanvasScriptLayerPtr = std::shared_ptr<VivuCanvasScriptLayer>;
