#pragma once

#include "KMTypes.h"
#include "ZWJSBridgeObject.h"

#include <QList>

class ZWJSBridge_Image;

// A shader of the rendering layer shown to scripts, for filling rectangles of a KMSurface:
//
//   new KMShader(color)          one solid colour (a Color, or a CSS colour text)
//   new KMShader([image, …])     1 to 8 Images composited "over" one another, the first at the
//                                bottom, each stretched over the filled rectangle
//   kind                         "solidColor" or "over"
//
// Other arguments throw a TypeError (a RangeError for an empty or longer list of images). The shader
// keeps its images alive and does not change once made.
class ZWJSBridge_KMShader : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_KMShader, ZWJSBridgeObject)
public:
    static constexpr int kMaximumImageCount = 8;

    explicit ZWJSBridge_KMShader(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_KMShader() override;

    static QString staticConstructorName() { return QStringLiteral("KMShader"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    QString kind() const;
    KMShaderRef kmShader() const { return m_shader; }
    // A new draw context (owned by the caller) with the shader and, for "over", the images' textures;
    // null when a texture cannot be made.
    KMDrawContextRef createDrawContext() const;

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    KMShaderRef m_shader = nullptr;
    // Buffers in cairo's layout, one per image, owned.
    QList<KMPixelBufferRef> m_textureBuffers;
};
