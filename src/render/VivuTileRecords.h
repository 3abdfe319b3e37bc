#pragma once

#include <QHash>
#include <QRectF>
#include <QVariant>
#include <memory>

class ZWObject;

// The serial numbers of the tiles that nodes remember (VivuTileMemo) in one patch and the element
// sub-patches rendered inside it. A node that drew a remembered tile over (or under) another node's
// remembered tile asks here later whether that tile is now one brought up to date in place from it, and
// where its pixels changed.
//
// A patch owns its records and hands them to its sub-patches (with its surface pool), so screens
// rendered at once on different threads — for an export, a thumbnail — never see or change each other's.
// One patch renders on one thread at a time: the records take no lock.
class VivuTileRecords {
public:
    // Gives the tile a new serial; `previous` is the serial of the tile it was brought up to date from
    // (0 for none) and `damage` where their pixels differ. Answers the key to forget it by (none for a
    // tile that is not an object).
    const void* record(const QVariant& tile, quint64 previous, const QRectF& damage);
    void forget(const void* key);
    // 0 for a tile that was never recorded (or is gone).
    quint64 serialOfTile(const QVariant& tile) const;
    // True when `tile` is the tile with serial `serial` (damage empty) or was brought up to date in
    // place from it (damage: where the pixels changed).
    bool tileDamageSince(const QVariant& tile, quint64 serial, QRectF* damage) const;
    qint64 count() const { return m_records.size(); }

private:
    struct Record {
        std::weak_ptr<const ZWObject> tile;
        quint64 serial = 0;
        quint64 previous = 0;
        QRectF damage;
    };
    const Record* recordOfTile(const QVariant& tile) const;

    QHash<const void*, Record> m_records;
    quint64 m_nextSerial = 1;
};
