#pragma once

#include <cstdint>
#include <exception>

// A failed step of the audio conversion: the step's name (at most 255 characters; longer names are cut)
// and the status the step returned (an FFmpeg error number). Thrown inside the conversion only; the
// conversion turns it into an error.
class CAXException : public std::exception {
public:
    static constexpr int kMaximumNameLength = 255;

    CAXException(const char* operation, int32_t status);

    const char* operation() const { return m_operation; }
    int32_t status() const { return m_status; }
    const char* what() const noexcept override { return m_operation; }

private:
    char m_operation[kMaximumNameLength + 1] = {};
    int32_t m_status = 0;
};

// The printable form of a status: its four bytes (most significant first) between single quotes when all
// four are printable characters; else the decimal number when it lies between -199,999 and 199,999;
// else "0x" and the hexadecimal digits.
class CAX4CCString {
public:
    explicit CAX4CCString(int32_t status);
    const char* get() const { return m_text; }

private:
    char m_text[16] = {};
};
