/*
 * Gives each remembered tile object a serial and keys its record by the object's address. A record
 * holds a weak reference to the object, the serial it was updated from and the damage since then,
 * so a holder of an older serial can ask where the pixels changed.
 */
#include "VivuTileRecords.h"

#include "ZWObject.h"

namespace {
ZWObjectPtr objectOfTile(const QVariant& tile)
{
    return tile.canConvert<ZWObjectPtr>() ? tile.value<ZWObjectPtr>() : nullptr;
}
} // namespace

const void* VivuTileRecords::record(const QVariant& tile, quint64 previous, const QRectF& damage)
{
    const ZWObjectPtr object = objectOfTile(tile);
    // A tile that holds no object, such as a bare handle, gets no record and a null key.
    if (!object)
        return nullptr;
    // insert replaces any record at the same address. Serials start at 1, so 0 is free to mean
    // none.
    m_records.insert(object.get(), Record{object, m_nextSerial++, previous, damage});
    return object.get();
}

void VivuTileRecords::forget(const void* key)
{
    m_records.remove(key);
}

const VivuTileRecords::Record* VivuTileRecords::recordOfTile(const QVariant& tile) const
{
    const ZWObjectPtr object = objectOfTile(tile);
    if (!object)
        return nullptr;
    const auto it = m_records.constFind(object.get());
    // The weak reference must still point at this object, so a new object that reuses a freed
    // address never inherits the old record.
    if (it == m_records.constEnd() || it->tile.lock() != object)
        return nullptr;
    return &*it;
}

quint64 VivuTileRecords::serialOfTile(const QVariant& tile) const
{
    const Record* record = recordOfTile(tile);
    return record ? record->serial : 0;
}

bool VivuTileRecords::tileDamageSince(const QVariant& tile, quint64 serial, QRectF* damage) const
{
    const Record* record = recordOfTile(tile);
    // Serial 0 never matches, because no record is given it.
    if (!record || serial == 0)
        return false;
    if (record->serial == serial) {
        *damage = QRectF();
        return true;
    }
    // Only one step back is known; a tile updated twice since serial answers false.
    if (record->previous != serial)
        return false;
    *damage = record->damage;
    return true;
}
