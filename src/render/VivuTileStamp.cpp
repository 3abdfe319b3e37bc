/*
 * Builds and compares tile stamps, which describe what a tile was made from. A stamp is a byte
 * string of integers, doubles and rectangles, plus object addresses with weak pins and nested
 * stamps. Copies share their data until one writes. Two stamps are equal only when the bytes and
 * addresses match and every object they name is still alive, so a reused address never passes. The
 * free functions stamp a tile value, an output of a node (through the cache, a stamping node or a
 * caching node's tile), and a node that draws nothing in the region.
 */
#include "VivuTileStamp.h"

#include "TBNArrayListDictionary.h"
#include "TBNNode.h"
#include "VivuNode.h"
#include "VivuTileStampCache.h"
#include "ZWCoder.h"
#include "ZWStreamPatch.h"

#include <cstring>

namespace {
// Markers that keep the kinds of entries apart.
enum : qint64 {
    // Each kind of entry writes its own integer, so an entry of one kind never matches an entry of
    // another.
    kMarkNothing = 0x4e4f4e45,     // no tile object
    kMarkNull = 0x4e554c4c,        // the null marker: nothing of the node falls into the region
    kMarkUnconnected = 0x554e434f, // an input with nothing connected
    kMarkEmptyList = 0x454d5054,   // a node that answers the empty list
    kMarkObject = 0x4f424a54,
    kMarkCached = 0x43414348,
    kMarkStamp = 0x5354414d,
};
} // namespace

VivuTileStamp::Data& VivuTileStamp::mutableData()
{
    // Copy on write: a stamp that is alone on its data writes in place, and one that shares it
    // gets a private copy first.
    if (!m_data) {
        m_data = std::make_shared<Data>();
    } else if (m_data.use_count() > 1) {
        m_data = std::make_shared<Data>(*m_data);
    }
    return *m_data;
}

void VivuTileStamp::addInteger(qint64 value)
{
    // The integer's raw bytes, in native order, are appended to the value string.
    mutableData().values.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void VivuTileStamp::addNumber(double value)
{
    qint64 bits = 0;
    // The double's bit pattern is stored, so 0.0 and -0.0 differ while identical NaN patterns
    // match.
    std::memcpy(&bits, &value, sizeof(bits));
    addInteger(bits);
}

void VivuTileStamp::addRect(const QRectF& rect)
{
    const double numbers[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
    mutableData().values.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
}

void VivuTileStamp::addObject(const ZWObjectPtr& object)
{
    // The marker records whether an object was present, and the address and its weak pin are kept
    // at the same index.
    addInteger(object ? kMarkObject : kMarkNothing);
    Data& data = mutableData();
    data.objects.push_back(object.get());
    data.pins.push_back(object);
}

void VivuTileStamp::addStamp(const VivuTileStamp& other)
{
    // The marker keeps the place of the stamp among the values.
    addInteger(kMarkStamp);
    // A stamp without data is nested as one shared empty Data. Nested data is shared, not copied;
    // a later write through other copies it first because its use count is then above one.
    static const auto empty = std::make_shared<const Data>();
    mutableData().stamps.push_back(other.m_data ? std::shared_ptr<const Data>(other.m_data) : empty);
}

bool VivuTileStamp::Data::objectsAlive() const
{
    // A null object slot has nothing to outlive.
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (objects[i] && pins[i].expired())
            return false;
    }
    for (const auto& stamp : stamps) {
        if (!stamp->objectsAlive())
            return false;
    }
    return true;
}

bool VivuTileStamp::Data::equals(const Data& other) const
{
    // Object lists are compared by address; the pins are checked afterwards so that a freed and
    // reused address never counts as equal.
    if (values != other.values || objects != other.objects || stamps.size() != other.stamps.size())
        return false;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (objects[i] && (pins[i].expired() || other.pins[i].expired()))
            return false;
    }
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        // One shared stamp equals itself while its objects live.
        if (stamps[i] == other.stamps[i] ? !stamps[i]->objectsAlive() : !stamps[i]->equals(*other.stamps[i]))
            return false;
    }
    return true;
}

bool VivuTileStamp::operator==(const VivuTileStamp& other) const
{
    // A default stamp compares as one with empty data.
    static const Data empty;
    const Data& a = m_data ? *m_data : empty;
    const Data& b = other.m_data ? *other.m_data : empty;
    // Data compared with itself is equal only while all the objects it names live.
    if (&a == &b)
        return a.objectsAlive();
    return a.equals(b);
}

VivuTileStamping::~VivuTileStamping() = default;

std::optional<VivuTileStamp> VivuTileStampOfTileObject(const QVariant& tile)
{
    VivuTileStamp stamp;
    // Each case writes one marker or one object. A form with no object to pin gives no stamp, and
    // the caller must then render.
    if (!tile.isValid()) {
        stamp.addInteger(kMarkNothing);
    } else if (ZWIsNullValue(tile)) {
        stamp.addInteger(kMarkNull);
    } else if (tile.canConvert<ZWObjectPtr>()) {
        const ZWObjectPtr object = tile.value<ZWObjectPtr>();
        if (!object)
            return std::nullopt;
        stamp.addObject(object);
    } else {
        // A bare surface handle, or a value of another kind: nothing to hold on to.
        return std::nullopt;
    }
    return stamp;
}

std::optional<VivuTileStamp> VivuTileStampOfOutput(const ZWStreamPatch* patch, const TBNOutputPtr& output,
                                                   const QRectF& region, const QVariantMap& context,
                                                   VivuTileStampCache& cache)
{
    VivuTileStamp stamp;
    // An unconnected input always has the same stamp.
    if (!output) {
        stamp.addInteger(kMarkUnconnected);
        return stamp;
    }
    TBNNode* node = output->owner();
    if (!node) {
        // An output with no owner node is an external input of the patch; its stamp is that of the
        // first value bound to its key in the context.
        const QString key = patch ? patch->inputBindingKeyForOutput(output.get()) : QString();
        // A null key means the patch binds no input to this output.
        if (key.isNull()) {
            stamp.addInteger(kMarkEmptyList);
            return stamp;
        }
        auto values = ZWObjectFromVariant<TBNArrayListDictionary>(context.value(kTBNCtxKey_ExternalInputValues));
        return VivuTileStampOfTileObject(values ? TBNArrayListFirstObject(values->arrayListForKey(key)) : QVariant());
    }

    // A stamp already worked out for this node and region is reused.
    if (std::optional<VivuTileStamp> known = cache.stampFor(node, region))
        return known;
    std::optional<VivuTileStamp> answer;
    if (auto* stamping = dynamic_cast<VivuTileStamping*>(node)) {
        answer = stamping->tileStampForRegion(region, context, cache);
    } else if (auto* renderNode = dynamic_cast<VivuNode*>(node)) {
        // A node that cannot evaluate in this context answers the empty list.
        if (!renderNode->canEvalWithContext(context)) {
            stamp.addInteger(kMarkEmptyList);
            answer = stamp;
        } else if (const JXTTileCachePtr tiles = renderNode->cachesTiles() ? renderNode->tileCache() : nullptr) {
            // A caching node answers what its cache holds for the region, as long as it holds it.
            const QVariant tile = tiles->objectForRegion(region);
            // A region the cache does not hold gives no stamp.
            if (tile.isValid()) {
                if (std::optional<VivuTileStamp> object = VivuTileStampOfTileObject(tile)) {
                    stamp.addInteger(kMarkCached);
                    stamp.addStamp(*object);
                    answer = stamp;
                }
            }
        }
    }
    // Without an answer nothing is stored in the cache.
    if (!answer)
        return std::nullopt;
    VivuTileStamp full;
    // The output's index goes first, so two outputs of one node get different stamps.
    full.addInteger(node->indexOfOutput(output.get()));
    full.addStamp(*answer);
    cache.setStamp(full, node, region);
    return full;
}

std::optional<VivuTileStamp> VivuTileStampOfNodeAlone(VivuNode& node, const QRectF& region, const QVariantMap& context,
                                                      VivuTileStampCache& cache)
{
    VivuTileStamp stamp;
    // The node itself is pinned, so the stamp stops matching once the node is gone.
    stamp.addObject(node.shared_from_this());
    if (!node.canEvalWithContext(context)) {
        // The integer after the node tells the outcomes apart: 0 here for a node that cannot
        // evaluate, 1 below for the null marker.
        stamp.addInteger(0);
        return stamp;
    }
    const QRectF rod = node.regionOfDefinitionDuringEvaluation(cache);
    // A region of definition with a negative side is never used to rule the region out.
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region)) {
        stamp.addInteger(1); // the null marker
        return stamp;
    }
    // Neither shortcut applies, so no stamp of the node alone is given.
    return std::nullopt;
}
