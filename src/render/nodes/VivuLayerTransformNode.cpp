#include "VivuLayerTransformNode.h"

#include "KMTransform3D.h"
#include "VivuPatch.h"

#include <cmath>

ZW_DEFINE_CLASS(VivuLayerTransformNode, VivuNode)

namespace {
bool differs(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}
} // namespace

VivuLayerTransformNode::VivuLayerTransformNode(const QString& name) : VivuNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("image")), TBNInput::create(QStringLiteral("parent transform"))});
    _setOutputs({TBNOutput::create(QStringLiteral("transformed image"))});
}

VivuLayerTransformNode::~VivuLayerTransformNode()
{
    KMTransform3DRelease(m_trs);
}

QStringList VivuLayerTransformNode::keyframeablePropertyNames()
{
    return {QStringLiteral("centerX"),  QStringLiteral("centerY"),  QStringLiteral("scaleX"),
            QStringLiteral("scaleY"),   QStringLiteral("anchorX"),  QStringLiteral("anchorY"),
            QStringLiteral("rotationInDegrees")};
}

void VivuLayerTransformNode::invalidateCaches()
{
    VivuNode::invalidateCaches();
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setOwner(TBNMutablePatch* owner)
{
    VivuNode::setOwner(owner);
    if (!m_centerNotYetSet)
        return;
    if (auto* patch = dynamic_cast<VivuPatch*>(owner)) {
        const QSizeF canvas = patch->canvasSize();
        m_centerX = canvas.width() / 2;
        m_centerY = canvas.height() / 2;
        m_centerNotYetSet = false;
        invalidateTransformsCache();
    }
}

void VivuLayerTransformNode::setCenterX(double value)
{
    if (!differs(value, m_centerX))
        return;
    m_centerX = value;
    m_centerNotYetSet = false;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setCenterY(double value)
{
    if (!differs(value, m_centerY))
        return;
    m_centerY = value;
    m_centerNotYetSet = false;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setScaleX(double value)
{
    if (!differs(value, m_scaleX))
        return;
    m_scaleX = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setScaleY(double value)
{
    if (!differs(value, m_scaleY))
        return;
    m_scaleY = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setAnchorX(double value)
{
    if (!differs(value, m_anchorX))
        return;
    m_anchorX = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setAnchorY(double value)
{
    if (!differs(value, m_anchorY))
        return;
    m_anchorY = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::setRotationInDegrees(double value)
{
    m_rotationInDeg = value;
    invalidateTransformsCache();
}

void VivuLayerTransformNode::invalidateTransformsCache()
{
    if (auto cache = tileCache())
        cache->purge();
    KMTransform3DRelease(m_trs);
    m_trs = nullptr;
}

KMTransform3DRef VivuLayerTransformNode::transform3D()
{
    if (!m_trs) {
        m_trs = KMTransform3DCreateIdentity();
        KMTransform3DTranslate(m_trs, -m_anchorX, -m_anchorY, 0);
        KMTransform3DScale(m_trs, m_scaleX, m_scaleY, 1);
        KMTransform3DRotate(m_trs, m_rotationInDeg * 0.017453292519943295, 0, 0, 1);
        KMTransform3DTranslate(m_trs, m_centerX, m_centerY, 0);
    }
    return m_trs;
}

ZWObjectPtr VivuLayerTransformNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuLayerTransformNode>(VivuNode::copyObject());
    if (!copy)
        return nullptr;
    copy->setCenterX(m_centerX);
    copy->setCenterY(m_centerY);
    copy->setScaleX(m_scaleX);
    copy->setScaleY(m_scaleY);
    copy->setAnchorX(m_anchorX);
    copy->setAnchorY(m_anchorY);
    copy->setRotationInDegrees(m_rotationInDeg);
    copy->setRendersTransform(m_doRenderTransform);
    return copy;
}
