#pragma once

#include "VivuInspector.h"

#include <functional>

// An inspector that counts its refreshes and runs `onRefresh` (when set) at each one.
class CountingInspector : public VivuInspector {
public:
    using VivuInspector::VivuInspector;
    void updateDisplay() override
    {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    int refreshes = 0;
    std::function<void()> onRefresh;
};
