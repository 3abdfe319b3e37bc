#pragma once

#include "ZWJSBridgeObject.h"

class ZWCairoBitmap;
class ZWJSBridge_2DCanvasContext;

// A canvas shown to scripts, drawing into a cairo bitmap through its 2D context:
//
//   canvas.getContext('2d')   the drawing context (the same object on every call; null for other kinds)
//   width, height             the bitmap's size in pixels
//   name                      the name the host gave the canvas ("canvas", "iconCanvas")
//
// The host makes one around its bitmap (initWithCairoBitmap:name:inJSContext:withOwner:); scripts may
// make an off-screen one with `new Canvas(width, height)` (sides from 1 to the platform's image limit)
// and draw it into another with drawImage.
//
// Drawing reaches the bitmap as each drawing call returns; finishContext() flushes it for the host.
// The context keeps its state (transform, styles, clip, path) from one script call to the next, as a
// web page's canvas does.
class ZWJSBridge_2DCanvas : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_2DCanvas, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_2DCanvas)
public:
    explicit ZWJSBridge_2DCanvas(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                 std::shared_ptr<ZWCairoBitmap> bitmap = nullptr, const QString& name = {});
    ~ZWJSBridge_2DCanvas() override;

    static QString staticConstructorName() { return QStringLiteral("Canvas"); }
    QString constructorName() const override { return staticConstructorName(); }

    // new Canvas(width, height)
    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    std::shared_ptr<ZWCairoBitmap> cairoBitmap() const { return m_bitmap; }
    QString name() const { return m_name; }
    int width() const;
    int height() const;

    // The 2D context, made on first use; null without a bitmap.
    std::shared_ptr<ZWJSBridge_2DCanvasContext> context2D();
    // Flushes what scripts drew into the bitmap.
    void finishContext();

    QVariant zwjsCallGetContext(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    std::shared_ptr<ZWCairoBitmap> m_bitmap;
    QString m_name;
    std::shared_ptr<ZWJSBridge_2DCanvasContext> m_context2D;
};
