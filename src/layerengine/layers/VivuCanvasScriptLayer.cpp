/*
 * Keeps a canvas-script layer's list of parameters in step with its script node. The layer owns
 * each parameter and pushes the whole list to the node whenever a frame is applied or a value
 * changes. After script or value edits it marks the script and compositing nodes for rendering.
 * Copies get fresh copies of the parameters, and the list is archived as a property after the base
 * layer's keys.
 */
#include "VivuCanvasScriptLayer.h"

#include "VivuCanvasPatch.h"
#include "VivuCanvasScriptableNode.h"
#include "VivuNodeSet.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuCanvasScriptLayer, VivuContentLayer)

void VivuCanvasScriptLayer::defineProperties(ZWClassInfo& info)
{
    using T = VivuCanvasScriptLayer;
    info.addProperty("scriptParameters", &T::scriptParameters, &T::_setScriptParameters)
        .archived("Vivu::scriptParams")
        .notCopied(); // copies of the parameters, made with the layer's copy
}

void VivuCanvasScriptLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    _setOwnedNode(ZWStreamNode::create<VivuCanvasScriptableNode>(name), kVivuLayerNodeRole_ImageSource);
    // The list is emptied after the node is set, so a layer used again starts without parameters.
    m_scriptParams.clear();
}

QString VivuCanvasScriptLayer::layerUIControllerClassName() const
{
    // The cast also matches subclasses of the canvas patch; there the layer answers an empty name.
    if (dynamic_cast<VivuCanvasPatch*>(owner()))
        return QString();
    return QStringLiteral("VivuLayerUIController");
}

std::shared_ptr<VivuCanvasScriptableNode> VivuCanvasScriptLayer::scriptNode() const
{
    return std::dynamic_pointer_cast<VivuCanvasScriptableNode>(sourceNode());
}

void VivuCanvasScriptLayer::applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes)
{
    VivuContentLayer::applyValuesAtFrameIndex(frame, modifiedNodes);
    // Overrides are cleared on every applied frame, so a temporary value lasts at most until the
    // next one.
    for (const VivuScriptParameterPtr& parameter : std::as_const(m_scriptParams))
        parameter->setHasTemporaryOverrideValue(false);
    const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode();
    if (!node)
        return;
    node->setScriptParameters(m_scriptParams);
    // The node joins the modified set only when it answers that it must render again for this
    // frame.
    if (node->setNeedsRenderAtFrameIndex(frame))
        modifiedNodes.insert(node);
}

VivuLayerPtr VivuCanvasScriptLayer::layerAtCanvasPosition(const QPointF& position, const QSizeF&)
{
    const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode();
    if (!node)
        return nullptr;
    const QRectF canvas = node->canvasFrame();
    // The test is half-open: on a canvas at (0, 0) sized 100 × 50, the point (0, 0) hits but (100,
    // 10) and (10, 50) miss.
    const bool inside = position.x() >= canvas.left() && position.x() < canvas.right() &&
                        position.y() >= canvas.top() && position.y() < canvas.bottom();
    return inside ? selfPointer() : nullptr;
}

QString VivuCanvasScriptLayer::layerScript() const
{
    const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode();
    return node ? node->nodeScript() : QString();
}

void VivuCanvasScriptLayer::markScriptNodesForRender()
{
    if (const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode())
        node->setNeedsRender();
    // The compositing node is marked too, when one exists under its role and is a VivuNode.
    if (auto comp = std::dynamic_pointer_cast<VivuNode>(ownedNodeForRole(kVivuLayerNodeRole_Comp)))
        comp->setNeedsRender();
}

void VivuCanvasScriptLayer::setLayerScript(const QString& script)
{
    if (const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode())
        node->setNodeScript(script);
    markScriptNodesForRender();
}

void VivuCanvasScriptLayer::_setScriptParameters(const QList<VivuScriptParameterPtr>& parameters)
{
    m_scriptParams.clear();
    for (const VivuScriptParameterPtr& parameter : parameters) {
        // Null entries are dropped; every kept parameter takes the layer as its owner.
        if (!parameter)
            continue;
        m_scriptParams.append(parameter);
        parameter->setOwner(selfPointer());
    }
}

void VivuCanvasScriptLayer::scriptParamValuesDidChange()
{
    if (const std::shared_ptr<VivuCanvasScriptableNode> node = scriptNode())
        node->setScriptParameters(m_scriptParams);
    markScriptNodesForRender();
}

void VivuCanvasScriptLayer::addScriptParameter(const VivuScriptParameterPtr& parameter)
{
    if (!parameter)
        return;
    // Membership compares pointers, so adding the same parameter twice keeps one entry but sets
    // its owner again.
    if (!m_scriptParams.contains(parameter))
        m_scriptParams.append(parameter);
    parameter->setOwner(selfPointer());
}

void VivuCanvasScriptLayer::removeScriptParameterAtIndex(qint64 index)
{
    if (index < 0 || index >= m_scriptParams.size())
        return;
    // The owner is cleared before the entry leaves the list.
    m_scriptParams.at(index)->setOwner(nullptr);
    m_scriptParams.removeAt(index);
}

void VivuCanvasScriptLayer::copyParametersTo(VivuCanvasScriptLayer& copy) const
{
    QList<VivuScriptParameterPtr> copies;
    for (const VivuScriptParameterPtr& parameter : m_scriptParams) {
        // A parameter whose copy is not a script parameter is left out of the copy's list.
        if (auto c = std::dynamic_pointer_cast<VivuScriptParameter>(parameter->copyObject()))
            copies.append(c);
    }
    copy._setScriptParameters(copies);
}

ZWObjectPtr VivuCanvasScriptLayer::copyObject() const
{
    // The base copy skips the parameters (they are not copied as a property), so they are copied
    // here.
    auto copy = std::dynamic_pointer_cast<VivuCanvasScriptLayer>(VivuContentLayer::copyObject());
    if (copy)
        copyParametersTo(*copy);
    return copy;
}

VivuLayerPtr VivuCanvasScriptLayer::deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const
{
    auto copy = std::dynamic_pointer_cast<VivuCanvasScriptLayer>(VivuContentLayer::deepCopyWithNodeMapping(mapping));
    if (copy)
        copyParametersTo(*copy);
    return copy;
}

void VivuCanvasScriptLayer::encodeWithCoder(ZWCoder& coder) const
{
    VivuContentLayer::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuCanvasScriptLayer::initWithCoder(ZWCoder& coder)
{
    // A failing base decode skips the properties and answers false.
    return VivuContentLayer::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
