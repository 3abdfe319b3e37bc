#pragma once

#include "KMTypes.h"
#include "ZWJSBridgeObject.h"

typedef struct _cairo_surface cairo_surface_t;

// A picture shown to scripts: a pixel buffer the host read from a file or rendered. Scripts read its
// `width` and `height` and hand it to a canvas context (drawImage, createPattern). Scripts cannot make
// one themselves: pictures come from the host, which checks where they come from.
class ZWJSBridge_Image : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_Image, ZWJSBridgeObject)
public:
    // Takes its own reference to `buffer` (which may be null: an empty picture).
    explicit ZWJSBridge_Image(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                              KMPixelBufferRef buffer = nullptr);
    ~ZWJSBridge_Image() override;

    static QString staticConstructorName() { return QStringLiteral("Image"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    KMPixelBufferRef kmPixelBuffer() const { return m_buffer; }

    // Counts the picture's bytes against the context's pixel budget (ZWJSContext::reservePixelMemory)
    // until the object goes: for pictures that scripts make. False, counting nothing, when the budget
    // has no room left.
    bool countAgainstPixelBudget(ZWJSContext& context);
    int width() const;
    int height() const;

    // The picture in cairo's layout (format 1): the picture's own buffer (retained) when it is in that
    // layout already, else a converted copy. The caller releases it; null for an empty picture or when
    // the conversion fails.
    KMPixelBufferRef copyBufferInCairoLayout() const;

    // A cairo surface showing the picture (premultiplied ARGB32), which the caller destroys; it keeps
    // the pixels alive. Pictures of cairo's own layout are shown without a copy. Null for an empty
    // picture or when the conversion fails.
    cairo_surface_t* createCairoSurface() const;

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    KMPixelBufferRef m_buffer = nullptr;
    quint64 m_countedBytes = 0;
};
