#pragma once

#include "KMTransform3D.h"
#include "ZWJSBridgeObject.h"

// A 3D affine transform shown to scripts (the rendering framework's 4 × 4 matrix, row vectors,
// translation in m41 … m43; every step applies after the steps already in the transform):
//
//   new KMTransform()              the identity
//   new KMTransform(other)         a copy of another KMTransform
//   new KMTransform([m11 … m44])   from sixteen numbers, row by row
//   matrix                         the sixteen numbers, row by row
//   translate(dx, dy[, dz]), scale(sx, sy[, sz]), rotate(radians[, axisX, axisY, axisZ])
//                                  append a step (rotation about the z axis by default)
//   concat(other)                  appends another transform
//   invert()                       inverts in place; false (and unchanged) when it cannot
//   copy()                         an independent copy
//   transformPoint(x, y[, z])      [x′, y′, z′], translation included
//   transformDistance(dx, dy[, dz]) [dx′, dy′, dz′], without translation
//
// Arguments that are not finite numbers throw a TypeError.
class ZWJSBridge_KMTransform : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_KMTransform, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_KMTransform)
public:
    // Holds a copy of `transform` (the identity for null).
    explicit ZWJSBridge_KMTransform(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                    KMTransform3DRef transform = nullptr);
    ~ZWJSBridge_KMTransform() override;

    static QString staticConstructorName() { return QStringLiteral("KMTransform"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    // The transform (owned by this object).
    KMTransform3DRef kmTransform() const { return m_transform; }
    KM4x4Matrix matrix() const;
    QVariantList matrixList() const;

    QVariant zwjsCallTranslate(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallScale(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallRotate(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallConcat(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallInvert(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallCopy(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallTransformPoint(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallTransformDistance(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    KMTransform3DRef m_transform = nullptr;
};
