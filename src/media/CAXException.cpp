/*
 * Fills the exception's name and status, and renders a status as quoted characters, a decimal
 * number or hexadecimal digits.
 */
#include "CAXException.h"

#include <cstdio>
#include <cstring>

CAXException::CAXException(const char* operation, int32_t status) : m_status(status)
{
    // A null name leaves the name empty; at most 255 bytes are copied, so the zeroed last byte
    // still ends it.
    if (operation)
        std::strncpy(m_operation, operation, kMaximumNameLength);
}

CAX4CCString::CAX4CCString(int32_t status)
{
    const uint32_t code = uint32_t(status);
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    bool printable = true;
    for (const char c : bytes)
        printable = printable && c >= 0x20 && c < 0x7f;
    if (printable)
        std::snprintf(m_text, sizeof(m_text), "'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
    else if (status > -200000 && status < 200000)
        std::snprintf(m_text, sizeof(m_text), "%d", status);
    else
        std::snprintf(m_text, sizeof(m_text), "0x%x", code);
}
