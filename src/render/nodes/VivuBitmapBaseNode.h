#pragma once

#include "KMTypes.h"
#include "VivuNode.h"
#include "VivuSingleTextureSource.h"

#include <QSizeF>

// The base of the nodes that serve one picture to the render graph (still pictures and movie frames):
// whole as one texture when it fits the hardware's texture size, else tile by tile as copies of the
// regions asked for, in the picture's own pixel format. The region of definition is (0, 0, picture
// size).
//
// The node owns one reference to its picture; copies share the picture (not the caches of subclasses).
//
// Archived: "Vivu::originalPath" (the file the picture was loaded from) and "Vivu::imageDescription"
// (the description the inspectors show), after the node's own keys.
class VivuBitmapBaseNode : public VivuNode, public VivuSingleTextureSource {
    ZW_OBJECT(VivuBitmapBaseNode, VivuNode)
public:
    explicit VivuBitmapBaseNode(const QString& name = QString());
    ~VivuBitmapBaseNode() override;
    VivuBitmapBaseNode(const VivuBitmapBaseNode&) = delete;
    VivuBitmapBaseNode& operator=(const VivuBitmapBaseNode&) = delete;
    // "originalPath" and "imageDescription": archived, copied, read-only for key-value callers (a node
    // changes them when it takes a picture).
    static void defineProperties(ZWClassInfo& info);

    // "" when none.
    QString path() const;
    QString imageDescription() const;

    // The picture served (borrowed); the movie node answers its latest frame.
    virtual KMPixelBufferRef kmPixelBuffer() const { return m_pixbuf; }
    QSizeF imageSize() const { return m_imageSize; }
    bool fitsInTexture() const { return m_fitsInTexture; }

    QRectF regionOfDefinition() const override { return QRectF(QPointF(0, 0), m_imageSize); }
    std::optional<QRectF> contentBounds() const override { return regionOfDefinition(); }

    // VivuSingleTextureSource: the whole picture while it fits the hardware texture size.
    bool canProvideSingleTexture() const override { return m_fitsInTexture; }
    KMTextureRef kmTexture() const override;

    // The region's pixels (size rounded half away from zero) in the picture's own format, as a new
    // ZWKMPixelBuffer; none, logged, when the region cannot be copied.
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    // The region's pixels in a new buffer the caller owns, its width and then its height halved (rounding
    // up) until each fits the hardware's texture size; none, logged, on failure.
    KMPixelBufferRef createTexturablePixelBufferForRegion(const QRectF& region) const;

    // HTML canvas code that draws the picture: the image variable defaults to "this.layerImage"; with an
    // asset variable name, the picture of the project asset the scene names under it takes its place.
    QString writeCanvasJavaScriptCode(const QString& imageVarName, const QString& dynamicAssetVarName) const;

    // The node copy, then the table's properties (path, description), the same picture, its size and the
    // texture flag.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // The region of `source` as a new buffer the caller owns (rows from the framework's allocator, in the
    // source's format, size rounded half away from zero); none on failure, with `error` filled.
    static KMPixelBufferRef createPixelBufferWithRegion(KMPixelBufferRef source, const QRectF& region, KMError* error);
    // The same as a tile object (ZWKMPixelBuffer); an invalid QVariant, logged as
    // "*** <method>: failed (region …): error …" on failure.
    static QVariant tileObjectWithRegion(KMPixelBufferRef source, const QRectF& region, const QString& method);

protected:
    // _setPath:imageDescription:
    void _setPath(const QString& path, const QString& description);
    void setPathOnly(const QString& path) { m_path = path; }
    void setDescriptionOnly(const QString& description) { m_description = description; }
    // _setPixbuf:imageSize:fitsInTexture: — retains the new picture, releases the old one.
    void _setPixbuf(KMPixelBufferRef pixbuf, const QSizeF& imageSize, bool fitsInTexture);
    // The stored picture, whatever kmPixelBuffer answers.
    KMPixelBufferRef storedPixbuf() const { return m_pixbuf; }

private:
    // The two strings as stored (null for none), for the property table.
    QString storedPath() const { return m_path; }
    QString storedDescription() const { return m_description; }

    KMPixelBufferRef m_pixbuf = nullptr;
    bool m_fitsInTexture = false;
    QSizeF m_imageSize{0, 0};
    QString m_path;
    QString m_description;
};

using VivuBitmapBaseNodePtr = std::shared_ptr<VivuBitmapBaseNode>;

// Whether a picture of the size fits the hardware's texture size (no limit when it is unknown).
bool VivuPictureFitsInTexture(uint32_t width, uint32_t height);
