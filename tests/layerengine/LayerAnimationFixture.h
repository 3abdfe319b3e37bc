#pragma once

#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerAnimator.h"
#include "VivuLayerKeyframeEditor.h"
#include "VivuLayerTransformNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTweenDescriptor.h"
#include "ZWJSContainer.h"

#include <QList>
#include <QVariantMap>
#include <utility>

// A layer with the chain source → transform → comp, made when it joins a patch.
class AnimatedLayer : public VivuLayer {
    ZW_OBJECT(AnimatedLayer, VivuLayer)
public:
    void setOwner(VivuPatch* owner) override;
};

// A patch that keeps the script errors reported to it (type, text).
class ScriptLogPatch : public VivuPatch {
    ZW_OBJECT(ScriptLogPatch, VivuPatch)
public:
    using VivuPatch::VivuPatch;
    void _logJSError(const QString& error, qint64 type) override { errors.append({type, error}); }
    QList<std::pair<qint64, QString>> errors;
};

// One animated layer in a patch with a script interpreter (the patch's "env" and "scene" made).
struct AnimatedScene {
    explicit AnimatedScene(bool withInterpreter = true);

    VivuLayerTransformNode& trs() const;
    VivuTorvixCompNode& comp() const;
    // Adds a keyframe at the frame holding the values, each with a stored tween descriptor of `mode`.
    VivuKeyframePtr key(qint64 frame, const QVariantMap& values, quint64 mode = VivuTweenDescriptor::TweenModeLinear);
    // Applies the frame; answers the nodes reported.
    VivuNodeSet apply(qint64 frame);
    double opacityAt(qint64 frame);

    std::shared_ptr<ZWJSContainer> container;
    std::shared_ptr<ScriptLogPatch> patch;
    std::shared_ptr<AnimatedLayer> layer;
};

// The frames of the layer's keyframes, in list order.
QList<qint64> keyframeFrames(const VivuLayer& layer);
