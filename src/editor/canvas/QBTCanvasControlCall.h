#pragma once

#include "ZWLog.h"

#include <exception>
#include <memory>
#include <type_traits>

class VivuCanvasEditingOSC;

// Runs one call into an on-screen control for the canvas. A control that throws is written to the log
// with `line` (its "%s" the calling method, its "%@"s the control and the failure) and counts as having
// refused: the answer is false. Calls that answer nothing answer true when they returned.
template <class Call>
bool QBTCanvasControlCall(const QString& method, const QString& line,
                          const std::shared_ptr<VivuCanvasEditingOSC>& control, Call&& call)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
            call();
            return true;
        } else {
            return call();
        }
    } catch (const std::exception& failure) {
        ZWLog(line, method, control, QString::fromUtf8(failure.what()));
        return false;
    }
}
