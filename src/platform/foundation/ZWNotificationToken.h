#pragma once

#include <functional>

// Owns one observation made with ZWNotificationCenter::observe(): destroying the token (or calling
// reset()) removes the observation. Keep it as a member of the observing object so the observation
// ends with the object. Outliving the centre is safe. Move-only.
class ZWNotificationToken {
public:
    ZWNotificationToken() = default;
    explicit ZWNotificationToken(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ~ZWNotificationToken();

    ZWNotificationToken(ZWNotificationToken&& other) noexcept;
    ZWNotificationToken& operator=(ZWNotificationToken&& other) noexcept;
    ZWNotificationToken(const ZWNotificationToken&) = delete;
    ZWNotificationToken& operator=(const ZWNotificationToken&) = delete;

    bool isActive() const { return static_cast<bool>(m_remove); }
    void reset();

private:
    std::function<void()> m_remove;
};
