#pragma once

#include <memory>

class ZWKMPixelBuffer;

// A tab-bar button, as the iOS tab bar controller writes its icon asset: a new picture of the button's
// icon, or none when the button shows no icon.
class QBTTabIconRendering {
public:
    virtual ~QBTTabIconRendering() = default;
    virtual std::shared_ptr<ZWKMPixelBuffer> createTabIconPixelBuffer() const = 0;
};
