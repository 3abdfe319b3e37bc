/*
 * Builds the scene that the layer animation tests share. AnimatedScene makes an optional script
 * container, then a ScriptLogPatch over it, whose script sandbox is recreated only when the
 * container exists, and one AnimatedLayer, which it adds to the patch. AnimatedLayer::setOwner,
 * given a patch, makes the layer's source node and wires a transform node and a comp node after
 * it. The helper key adds keyframes, apply and opacityAt apply one frame, and trs and comp cast
 * the layer's nodes to their concrete types.
 */
#include "LayerAnimationFixture.h"

#include "ZWJSInterpreter.h"

ZW_DEFINE_CLASS(AnimatedLayer, VivuLayer)
ZW_DEFINE_CLASS(ScriptLogPatch, VivuPatch)

namespace {
// The content of an animated layer: one output, nothing else.
class AnimatedSourceNode : public VivuNode {
    ZW_OBJECT(AnimatedSourceNode, VivuNode)
public:
    explicit AnimatedSourceNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("image"))});
    }
};
ZW_DEFINE_CLASS(AnimatedSourceNode, VivuNode)
} // namespace

void AnimatedLayer::setOwner(VivuPatch* owner)
{
    VivuLayer::setOwner(owner);
    // A null owner updates only the base class; no nodes are made or connected.
    if (!owner)
        return;
    // Made only when missing, so setting an owner again keeps the existing source node.
    if (!sourceNode())
        _setOwnedNode(ZWStreamNode::create<AnimatedSourceNode>(name()), kVivuLayerNodeRole_ImageSource);
    updateOwnedNodesWithNewOwner(owner);
    createTransformNodeAndConnectToOutput(sourceNode()->primeOutput());
    createCompNodeIfNeededAndConnect();
}

AnimatedScene::AnimatedScene(bool withInterpreter)
{
    if (withInterpreter)
        container = std::make_shared<ZWJSContainer>(QStringLiteral("animation"));
    patch = std::make_shared<ScriptLogPatch>(nullptr, container);
    if (withInterpreter)
        patch->_recreateJSSandbox();
    layer = VivuLayer::create<AnimatedLayer>(QStringLiteral("animated"));
    patch->addLayer(layer);
}

VivuLayerTransformNode& AnimatedScene::trs() const
{
    // The layer must already have a transform node of this type: a failed cast gives null, and the
    // result is dereferenced here.
    return *std::dynamic_pointer_cast<VivuLayerTransformNode>(layer->transformNode());
}

VivuTorvixCompNode& AnimatedScene::comp() const
{
    return *std::dynamic_pointer_cast<VivuTorvixCompNode>(layer->ownedNodeForRole(kVivuLayerNodeRole_Comp));
}

VivuKeyframePtr AnimatedScene::key(qint64 frame, const QVariantMap& values, quint64 mode)
{
    auto keyframe = std::make_shared<VivuKeyframe>();
    keyframe->setFrameIndex(frame);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        keyframe->setValue(it.value(), it.key());
        keyframe->setTweenDescriptor(std::make_shared<VivuTweenDescriptor>(mode), it.key());
    }
    layer->addKeyframe(keyframe);
    return keyframe;
}

VivuNodeSet AnimatedScene::apply(qint64 frame)
{
    VivuNodeSet modified;
    layer->applyValuesAtFrameIndex(frame, modified);
    return modified;
}

double AnimatedScene::opacityAt(qint64 frame)
{
    // Applies the frame first, so the comp node holds that frame's values when read.
    apply(frame);
    return comp().opacity();
}

QList<qint64> keyframeFrames(const VivuLayer& layer)
{
    QList<qint64> frames;
    for (const VivuKeyframePtr& keyframe : layer.keyframes())
        frames.append(keyframe->frameIndex());
    return frames;
}
