#pragma once

#include "TBNOutput.h"
#include "ZWObject.h"

#include <QByteArray>
#include <QRectF>
#include <QVarLengthArray>
#include <QVariantMap>
#include <optional>
#include <vector>

class VivuNode;
class VivuTileStampCache;
class ZWStreamPatch;

// What a render node's tile for one region is made of, learnt without rendering it: the values that
// decide the tile (parameters, matrices, regions) and the identity of the upstream tile objects it is
// drawn from. Two stamps are equal when their values are equal and their objects are the same live
// objects; an object that has gone away never matches again, so a stamp cannot be confused with a later
// one whose object took the same address.
//
// Nodes that keep their last tiles (VivuTileMemo) answer a remembered tile only when the stamp of the
// request equals the stamp it was rendered with.
class VivuTileStamp {
public:
    void addInteger(qint64 value);
    void addNumber(double value); // compared bit for bit: NaNs of one pattern match
    void addRect(const QRectF& rect);
    // A tile object by identity (none adds a marker).
    void addObject(const ZWObjectPtr& object);
    void addStamp(const VivuTileStamp& other);

    bool operator==(const VivuTileStamp& other) const;
    bool operator!=(const VivuTileStamp& other) const { return !(*this == other); }

private:
    // Stamps are made for every node on every render: the parts of a usual stamp live inside its data,
    // so that making one takes a single allocation.
    struct Data {
        QVarLengthArray<char, 128> values;
        QVarLengthArray<const ZWObject*, 4> objects;
        QVarLengthArray<std::weak_ptr<const ZWObject>, 4> pins;
        // Stamps added whole are shared, not copied: a node's stamp holds the stamps of everything
        // below it, and copying them would make the stamps of a deep stack grow with the square of its
        // height.
        QVarLengthArray<std::shared_ptr<const Data>, 4> stamps;

        // Whether every object of the stamp (and of the stamps in it) is still alive.
        bool objectsAlive() const;
        bool equals(const Data& other) const;
    };
    // The data to add to: a copy of its own when it is shared (stamps are values; copies share their
    // data until one of them changes).
    Data& mutableData();

    std::shared_ptr<Data> m_data;
};

// Render nodes that can tell the stamp of the tile they would answer (tested with dynamic_cast).
class VivuTileStamping {
public:
    virtual ~VivuTileStamping();
    // The stamp of the tile the node answers for `region` when evaluated with `context`; none when the
    // node cannot tell without rendering. `cache` holds the stamps already worked out during the same
    // evaluation.
    virtual std::optional<VivuTileStamp> tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                            VivuTileStampCache& cache) = 0;
};

// The stamp of what evaluating `output` in `patch` for `region` with `context` answers:
//   - no output: a marker (an unconnected input);
//   - a published input of the patch: the identity of the caller's first object for it (from the
//     context's external input values), or a marker for none;
//   - a VivuTileStamping node: its own answer;
//   - any other render node: the tile its tile cache holds for the region (which is what it answers),
//     or a marker when it cannot evaluate in the context; none when it has no such tile.
// None whenever a tile is a bare surface handle (no identity to hold).
std::optional<VivuTileStamp> VivuTileStampOfOutput(const ZWStreamPatch* patch, const TBNOutputPtr& output,
                                                   const QRectF& region, const QVariantMap& context,
                                                   VivuTileStampCache& cache);
// The stamp of one tile object (identity, or a marker for the null marker and for nothing); none for a
// bare surface handle.
std::optional<VivuTileStamp> VivuTileStampOfTileObject(const QVariant& tile);
// The stamp of a node's tile when the node alone decides it: a context the node cannot evaluate in, or a
// region its own region of definition misses (it answers the null marker); none otherwise.
std::optional<VivuTileStamp> VivuTileStampOfNodeAlone(VivuNode& node, const QRectF& region,
                                                      const QVariantMap& context, VivuTileStampCache& cache);
