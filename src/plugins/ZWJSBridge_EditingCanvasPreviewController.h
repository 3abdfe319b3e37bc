#pragma once

#include "ZWJSBridgeObject.h"

// Handed to a scripted element's canvas-preview drawing: "renderPixelsPerWebPixel", the real pixels per
// web pixel of the screen format being edited. The scripted element sets the format per render.
class ZWJSBridge_EditingCanvasPreviewController : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_EditingCanvasPreviewController, ZWJSBridgeObject)
public:
    explicit ZWJSBridge_EditingCanvasPreviewController(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);

    static QString staticConstructorName() { return QStringLiteral("<EditingCanvas>"); }
    QString constructorName() const override { return staticConstructorName(); }
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    quint64 screenFormat() const { return m_screenFormat; }
    void setScreenFormat(quint64 format) { m_screenFormat = format; }
    double renderPixelsPerWebPixel() const;

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    quint64 m_screenFormat = 0;
};
