#pragma once

#include <QVariant>

// What code generation reads of a data slot node: its kind and its design-time value. Data slot nodes
// implement it; a slot's name is its node's name. Code writers find a slot by dynamic_cast.
class QBTDataSlotValue {
public:
    enum : qint64 {
        kQBTDataSlotTypeText = 0,
        kQBTDataSlotTypeImage = 1,
    };

    virtual ~QBTDataSlotValue() = default;

    // 0 a text slot, 1 an image slot.
    virtual qint64 slotType() const = 0;
    // The slot's current design-time value (a string for a text slot).
    virtual QVariant objectValue() const = 0;
};
