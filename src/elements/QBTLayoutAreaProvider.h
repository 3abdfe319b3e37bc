#pragma once

#include "QBTMobileScreenFormat.h"

#include <QSizeF>
#include <optional>

// What a screen guide asks of the object that holds it, to place itself in that object's layout box.
// Screens implement it; an owner that does not (the app root node) makes its guides use the full size
// of the screen format.
class QBTLayoutAreaProvider {
public:
    virtual ~QBTLayoutAreaProvider() = default;

    // The layout box of the format in pixels; false when the owner has none of its own.
    virtual bool getLayoutTop(double* top, double* bottom, double* left, double* right,
                              QBTMobileScreenFormat format) const
    {
        return false;
    }

    // The size the owner renders at in the format; none when it does not say.
    virtual std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const { return std::nullopt; }
};
