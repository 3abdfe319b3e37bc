#pragma once

#include "ZWObject.h"

#include <QPointF>

// How one parameter of a keyframe travels to the next keyframe that holds it: no tween (the value
// holds), linear, or a curve shaped by two handles given in absolute frame and value units.
class VivuTweenDescriptor : public ZWObject {
    ZW_OBJECT(VivuTweenDescriptor, ZWObject)
public:
    enum TweenMode : quint64 {
        TweenModeNone = 0,
        TweenModeLinear = 1,
        TweenModeCurve = 10,
    };

    VivuTweenDescriptor() = default;
    explicit VivuTweenDescriptor(quint64 tweenMode) : m_tweenMode(tweenMode) {}

    static void defineProperties(ZWClassInfo& info);

    quint64 tweenMode() const { return m_tweenMode; }
    void setTweenMode(quint64 mode) { m_tweenMode = mode; }
    // The handle that enters this keyframe (curve mode).
    QPointF controlPoint1() const { return m_controlPoint1; }
    void setControlPoint1(const QPointF& p) { m_controlPoint1 = p; }
    // The handle that leaves this keyframe (curve mode).
    QPointF controlPoint2() const { return m_controlPoint2; }
    void setControlPoint2(const QPointF& p) { m_controlPoint2 = p; }
    // Kept, copied and archived for the editors; nothing else reads it.
    QPointF tangentInfo() const { return m_tangentInfo; }
    void setTangentInfo(const QPointF& p) { m_tangentInfo = p; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

private:
    quint64 m_tweenMode = TweenModeNone;
    QPointF m_controlPoint1;
    QPointF m_controlPoint2;
    QPointF m_tangentInfo;
};
