/*
 * Holds the token that ZWRunLoop::enterMode returns and passes it to ZWRunLoop::leaveMode once,
 * from end(). The destructor and move assignment both call end(). A zero token means nothing is
 * held, which is the state a moved-from scope is left in.
 */
#include "ZWRunLoopModeScope.h"

#include <utility>

ZWRunLoopModeScope::ZWRunLoopModeScope(ZWRunLoopMode mode) : m_token(ZWRunLoop::enterMode(mode)) {}

ZWRunLoopModeScope::~ZWRunLoopModeScope()
{
    end();
}

ZWRunLoopModeScope::ZWRunLoopModeScope(ZWRunLoopModeScope&& other) noexcept
    : m_token(std::exchange(other.m_token, 0))
{
}

ZWRunLoopModeScope& ZWRunLoopModeScope::operator=(ZWRunLoopModeScope&& other) noexcept
{
    if (this != &other) {
        end();
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void ZWRunLoopModeScope::end()
{
    if (const quint64 token = std::exchange(m_token, 0))
        ZWRunLoop::leaveMode(token);
}
