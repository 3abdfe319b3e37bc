#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <QVariantMap>
#include <optional>

class VivuCairoClipper;
class VivuLayerOwnedBaseNode;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// The picture a node draws on the CPU (2D canvas) path: a copy of the node's picture in cairo's layout
// (pixel format 0x301), reduced to at most kMaximumSide pixels a side, and a cairo image surface over
// it. The copy is drawn back at the size of the picture it was made from, so a reduced copy still
// covers the whole picture.
//
//     if (!m_cairoPicture.isReady() && !m_cairoPicture.prepare(buffer, ZW_METHOD_NAME))
//         return nullptr;
//     return VivuDrawCairoPictureInBitmap(destination, m_cairoPicture, context, name());
class VivuCairoPicture {
public:
    static constexpr uint32_t kMaximumSide = 2400;

    VivuCairoPicture() = default;
    ~VivuCairoPicture();
    VivuCairoPicture(const VivuCairoPicture&) = delete;
    VivuCairoPicture& operator=(const VivuCairoPicture&) = delete;

    // Whether a surface is ready to draw.
    bool isReady() const { return m_surface != nullptr; }
    // Makes the copy and the surface from `source` (kept as it is when it is already in cairo's layout
    // and small enough). Failures are logged with `method` as "** %s: conversion failed (error %i / %s)"
    // or "** %s: scale failed (error %i / %s)" and leave nothing. Answers isReady().
    bool prepare(KMPixelBufferRef source, const QString& method);
    // Lets go of the copy and the surface.
    void clear();

    // The copy (owned by the picture) and its surface; none until prepared.
    KMPixelBufferRef pixelBuffer() const { return m_pixelBuffer; }
    cairo_surface_t* surface() const { return m_surface; }
    // The size of the picture the copy was made from.
    QSizeF fullSize() const { return m_fullSize; }
    bool isReduced() const;

    // The reduced size of a picture: the longer side becomes kMaximumSide and the shorter
    // trunc(kMaximumSide / (longer / shorter)) (at least 1); pictures within the limit keep their size.
    static QSize reducedSize(uint32_t width, uint32_t height);

private:
    KMPixelBufferRef m_pixelBuffer = nullptr;
    cairo_surface_t* m_surface = nullptr;
    QSizeF m_fullSize;
};

// What the CPU path's evaluation context asks of a drawing: the container offset
// ("canvasContainerOffset", a point; (0, 0) when missing or not a point), the affine transform
// ("affineTransform", a QTransform; none when missing), the opacity ("opacity"; 1 when missing) and the
// source nodes of the "clippingLayers" that can clip (VivuCairoClipper). A layer whose node cannot clip
// is skipped with the line "'<node>': can't clip with layer '<layer>', doesn't do cairo clipping".
struct VivuCanvasDrawState {
    QPointF containerOffset;
    std::optional<QTransform> transform;
    double opacity = 1.0;
    QList<VivuCairoClipper*> clippers;

    static VivuCanvasDrawState fromContext(const QVariantMap& context, const QString& nodeName);

private:
    // Keep the clipping nodes alive while they are used.
    QList<std::shared_ptr<VivuLayerOwnedBaseNode>> m_clipNodes;
};

// Draws the picture into a cairo context: nothing at an opacity of 0.0001 or less; otherwise translated
// by the negated container offset, then the transform (when given), then by the negated `margin`, at
// the picture's full size; directly at an opacity of 0.999 or more, else through a group painted with
// the opacity. A full-size picture drawn opaque by whole pixels into a plain ARGB32 image is
// composited in bands on the drawing workers, with cairo's own bytes.
void VivuDrawCairoPicture(cairo_t* cr, const VivuCairoPicture& picture, const VivuCanvasDrawState& state,
                          const QSizeF& margin = QSizeF(0, 0));

// The CPU path of a node that draws one picture: the destination must be a ZWCairoBitmap (otherwise
// logged, none). The context's state is read, the bitmap's context locked and saved (when it cannot be,
// the bitmap is answered undrawn), every clipper applied in order, the picture drawn, and the context
// restored and unlocked. Answers the bitmap.
ZWObjectPtr VivuDrawCairoPictureInBitmap(const ZWObjectPtr& destination, const VivuCairoPicture& picture,
                                         const QVariantMap& context, const QString& nodeName,
                                         const QSizeF& margin = QSizeF(0, 0));

// The canvas (HTML 2D) code that draws a layer's picture: the picture is the image variable ("img",
// from `imageVarName`, "this.layerImage" when empty) once it has loaded; `assetBlock` (may be empty)
// may replace it; drawn with the layer's opacity and transform, moved by `translate` when given, at
// `drawSize` when given (a reduced picture), else at the image's own size.
QString VivuCanvasPictureDrawingCode(const QString& imageVarName, const QString& assetBlock,
                                     const std::optional<QSizeF>& translate, const std::optional<QSizeF>& drawSize);
