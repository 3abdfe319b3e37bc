#pragma once

#include "KMTypes.h"
#include "ZWJSBridgeObject.h"

// A surface of the rendering layer that scripts draw into and read back:
//
//   new KMSurface(width, height)        a transparent surface; whole sides from 1 to the platform's
//                                       image and texture limits
//   width, height
//   clear([color])                      every pixel to the colour (transparent when left out)
//   fillRect(x, y, w, h, shader)        the rectangle filled through a KMShader, blended "over"
//   drawImage(image, x, y[, w, h])      an Image drawn "over" at (x, y), stretched to w × h
//   toImage()                           a new Image of the surface's pixels
//
// Arguments are checked: a missing or wrong kind throws a TypeError, a size out of range a
// RangeError. Surfaces, accumulators and the Images they make together hold at most the platform's
// image byte limit per script context; one beyond it throws a RangeError.
class ZWJSBridge_KMSurface : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_KMSurface, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_KMSurface)
public:
    explicit ZWJSBridge_KMSurface(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_KMSurface() override;

    static QString staticConstructorName() { return QStringLiteral("KMSurface"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    KMSurfaceRef kmSurface() const { return m_surface; }
    int width() const;
    int height() const;

    QVariant zwjsCallClear(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallFillRect(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallDrawImage(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallToImage(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    KMSurfaceRef m_surface = nullptr;
    quint64 m_reservedBytes = 0;
};
