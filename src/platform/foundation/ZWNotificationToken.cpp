/*
 * Holds the removal closure from observe() and runs it at most once: reset(), destruction and
 * move-assignment over an active token all clear m_remove before calling it.
 */
#include "ZWNotificationToken.h"

#include <utility>

ZWNotificationToken::~ZWNotificationToken()
{
    reset();
}

ZWNotificationToken::ZWNotificationToken(ZWNotificationToken&& other) noexcept
    : m_remove(std::exchange(other.m_remove, {}))
{
}

ZWNotificationToken& ZWNotificationToken::operator=(ZWNotificationToken&& other) noexcept
{
    if (this != &other) {
        reset();
        m_remove = std::exchange(other.m_remove, {});
    }
    return *this;
}

void ZWNotificationToken::reset()
{
    if (auto remove = std::exchange(m_remove, {}))
        remove();
}
