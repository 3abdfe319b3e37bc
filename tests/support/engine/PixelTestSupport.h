#pragma once

#include "TBNOutput.h"

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class VivuPatch;
class VivuTiledPatch;
class ZWKMPixelBuffer;

// Evaluates `output` for one tile region through the render request and copies the tile it answers
// (its whole texture); none for the null marker or no tile, with `wasNull` telling which.
std::shared_ptr<ZWKMPixelBuffer> renderTile(VivuPatch& patch, const TBNOutputPtr& output, const QRectF& region,
                                            bool* wasNull = nullptr);
// The patch rendered through the render request into a pixel buffer of the region.
std::shared_ptr<ZWKMPixelBuffer> renderRegion(VivuPatch& patch, const QRectF& region);
// One pixel of a format-1 buffer (premultiplied ARGB word).
uint32_t pixelAt(const ZWKMPixelBuffer& buffer, int x, int y);
// Whether two premultiplied ARGB words differ by at most `tolerance` in every channel.
bool nearARGB(uint32_t actual, uint32_t expected, int tolerance = 2);
// "(a, r, g, b)" for failure messages.
QString describeARGB(uint32_t argb);

// A pixel to check: what it shows, where, and its premultiplied ARGB word.
struct PixelSample {
    const char* what;
    QPoint point;
    uint32_t expected;
};
// Expects every sample's pixel (read through `pixel`) within 2/255 of its colour in every channel.
void expectPixelSamples(const std::function<uint32_t(const QPoint&)>& pixel, const QList<PixelSample>& samples);
void expectPixelSamples(const ZWKMPixelBuffer& buffer, const QList<PixelSample>& samples);
// An edit of a scene, named for failure messages.
struct NamedEdit {
    const char* name;
    std::function<void()> apply;
};
// For each edit in order: renders the region twice (so that nodes remember their tiles and what they are
// made of), applies the edit, and expects the next render, with every cache as the edit left it, to give
// the same bytes as a render from nothing (every cache of the patch dropped, remembering switched off).
void expectRememberedTilesShowEdits(VivuPatch& patch, const QRectF& region, const QList<NamedEdit>& edits);

// Renders one tile region of a patch through the render request, again and again, and tells of each tile
// it answers whether it is the previous one or was brought up to date in place from it, and where its
// pixels changed (the patch's tile records: VivuTileRecords::tileDamageSince).
class TileDamageWatch {
public:
    TileDamageWatch(VivuTiledPatch& patch, const QRectF& region) : m_patch(patch), m_region(region) {}
    // True with `damage` (empty: the same tile) when the tile came from the previous one; false when it
    // was rendered anew (or on the first render).
    bool render(QRectF* damage);

private:
    VivuTiledPatch& m_patch;
    QRectF m_region;
    quint64 m_serial = 0;
};
