#pragma once

#include "VivuBitmapBaseNode.h"
#include "VivuCairoPicture.h"

#include <QByteArray>
#include <atomic>

// The content node of a bitmap layer: one still picture, from a file, an in-memory image, an asset or a
// pose. It draws itself on the CPU (2D canvas) path with cairo, from a copy of at most 2400 pixels a side
// drawn at the picture's full size.
//
// Ports: no inputs; output "image". A new node shows the shared colour-bar placeholder (960 × 540).
//
// Storing the picture: in a project (a coder with side files) as the side file "imageSource_<tag>.jpg"
// (JPEG at quality 0.9, for opaque pictures wider or higher than 200 pixels) or "imageSource_<tag>.kmpix"
// (the exact pixels), named by a descriptor under "Vivu::imageSourcePixbufProjectFileDescriptor" that
// carries "fileMIMEType"; in any other coder the exact pixels inline under "Vivu::imageSourcePixbufData".
// The JPEG bytes are kept until the picture changes, so saving an unchanged picture again writes the
// same bytes without encoding. A picture the element that owns the layer regenerates
// (imageIsDynamicallyUpdatedInProject) is never stored.
//
// A node without a tag draws one (4,096 … 1,048,576) from the document's generator before its file is
// named, and draws again while another picture of the same save has taken the name: pictures never
// share a file, and the node keeps the tag, so the next save is the same. A picture that cannot be
// encoded as JPEG is stored exactly instead; one that cannot be stored at all fails the save.
class VivuImageSourceNode : public VivuBitmapBaseNode {
    ZW_OBJECT(VivuImageSourceNode, VivuBitmapBaseNode)
public:
    // Pictures with both sides at most this many pixels keep their exact pixels.
    static constexpr uint32_t kLargestExactPictureSide = 200;
    static constexpr double kJPEGQuality = 0.9;
    // The range of the tags the node draws for itself.
    static constexpr qint32 kFirstDrawnTag = 4096;
    static constexpr qint32 kLastDrawnTag = 0x100000;

    explicit VivuImageSourceNode(const QString& name = QString());
    ~VivuImageSourceNode() override;
    // "imageIsDynamicallyUpdatedInProject": neither archived nor copied.
    static void defineProperties(ZWClassInfo& info);

    // The shared placeholder: gradient colour bars, 960 × 540, made on first use and kept.
    static KMPixelBufferRef _defaultPatternImage();

    // Replaces the picture (a new one only): size, texture flag and the description "<w> x <h> px";
    // tiles, the cairo copy and the kept JPEG bytes are dropped.
    void setKMPixelBuffer(KMPixelBufferRef buffer);
    // Stores the path ("" for none).
    void setPath(const QString& path);
    bool imageIsDynamicallyUpdatedInProject() const { return m_imageIsDynamicallyUpdatedInProject; }
    void setImageIsDynamicallyUpdatedInProject(bool dynamic) { m_imageIsDynamicallyUpdatedInProject = dynamic; }

    // Drops the cairo copy and the kept JPEG bytes.
    void _clearImageCaches();
    // The JPEG bytes last read or written for the current picture (null when none).
    QByteArray cachedJPEGData() const { return m_cachedJPEGData; }

    // --- CPU (2D canvas) path
    bool supportsCanvas2DRendering() const override { return true; }
    // Makes the cairo copy when there is none; answers whether there is one.
    bool _createCairoSurfaceForImageIfNeeded();
    const VivuCairoPicture& cairoPicture() const { return m_cairoPicture; }
    // Draws the picture into the destination (a ZWCairoBitmap) as the context says (see
    // VivuDrawCairoPictureInBitmap); none without a picture or a cairo copy.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // The largest size a picture's side file may have, from its first bytes: the size a ".kmpix" header
    // announces (0 for anything else), or for a JPEG (`jpeg`, which must start as one) the largest side
    // file. A reader passes it to the unarchiver, which checks the file before reading it.
    static qint64 sideFileSizeLimit(const QByteArray& head, bool jpeg);
    // The side file of the descriptor read with that limit; falls back to ZWCoder's answer for coders
    // other than the project unarchiver.
    static QByteArray readPictureSideFile(ZWCoder& coder, const QVariantMap& descriptor, bool jpeg);

    // How many JPEG encodings the process has run (diagnostics).
    static quint64 jpegEncodeCount() { return s_jpegEncodeCount.load(); }

private:
    // The JPEG of the picture, or a null array (logged) when it cannot be made.
    QByteArray encodeJPEG(KMPixelBufferRef picture) const;
    // Names the side file: the tag, drawn when missing or when the name is already taken in this save.
    QString sideFileName(ZWCoder& coder, const QString& extension) const;

    VivuCairoPicture m_cairoPicture;
    mutable QByteArray m_cachedJPEGData;
    bool m_imageIsDynamicallyUpdatedInProject = false;

    static std::atomic<quint64> s_jpegEncodeCount;
};

using VivuImageSourceNodePtr = std::shared_ptr<VivuImageSourceNode>;
