#pragma once

#include <QHash>
#include <QRectF>

// A region as a hash key, compared exactly (QRectF's own == is fuzzy): for what nodes keep per tile
// region during and between renders.
struct VivuRegionKey {
    double x = 0, y = 0, w = 0, h = 0;

    VivuRegionKey() = default;
    explicit VivuRegionKey(const QRectF& region) : x(region.x()), y(region.y()), w(region.width()), h(region.height()) {}
    bool operator==(const VivuRegionKey& other) const
    {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }
};

inline size_t qHash(const VivuRegionKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.x, key.y, key.w, key.h);
}
