// The string formatter with any format and arguments; numbers described through "%@" read back
// exactly.

#include "PlinthFuzz.h"
#include "ZWStringFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The format, up to a NUL byte; then arguments, each a kind byte and eight bytes of value.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t formatLength = end ? size_t(end - data) : size;
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(formatLength));
    QList<ZWFormatArg> args;
    for (size_t at = formatLength + 1; at + 9 <= size && args.size() < 16; at += 9) {
        quint64 bits = 0;
        std::memcpy(&bits, data + at + 1, 8);
        double real = 0;
        std::memcpy(&real, &bits, 8);
        switch (data[at] % 6) {
        case 0: args.append(qint64(bits)); break;
        case 1: args.append(quint64(bits)); break;
        case 2: args.append(real); break;
        case 3: args.append(QString::number(bits, 36)); break;
        case 4: args.append(QVariant(real)); break;
        default: args.append(nullptr); break;
        }
        if (std::isfinite(real)) {
            const QByteArray text = ZWDescriptionOfDouble(real).toLatin1();
            double back = std::nan("");
            std::from_chars(text.constData(), text.constData() + text.size(), back);
            if (back != real)
                PlinthFuzzFinding("a number's description does not read back:", QString::fromLatin1(text));
        }
    }
    ZWStringWithFormat(format, args);
    return 0;
}
