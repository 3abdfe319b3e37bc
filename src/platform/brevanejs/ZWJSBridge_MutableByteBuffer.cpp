/*
 * Adds in-place editing to the byte buffer shown to scripts: setting single bytes, appending
 * bytes, text or another buffer, and changing the length. Each method validates its numbers with
 * isWholeNumberIn and keeps the length within kMaxLength. When a check fails, it throws a
 * RangeError and leaves m_bytes unchanged. The constructor and append share encodeText for text.
 */
#include "ZWJSBridge_MutableByteBuffer.h"

#include "ZWJSContext.h"

#include <cmath>

ZW_DEFINE_CLASS(ZWJSBridge_MutableByteBuffer, ZWJSBridge_ByteBuffer)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_MutableByteBuffer,
    {"setByteAt", &ZWJSBridge_MutableByteBuffer::zwjsCallSetByteAt},
    {"append", &ZWJSBridge_MutableByteBuffer::zwjsCallAppend},
    {"setLength", &ZWJSBridge_MutableByteBuffer::zwjsCallSetLength},
)

namespace {

// The bytes of a text in an encoding scripts name; false for an unknown encoding.
bool encodeText(const QString& text, const QString& encoding, QByteArray* bytes)
{
    // Names are compared case-insensitively, and an empty name, as when no encoding is given,
    // means UTF-8.
    const QString e = encoding.toLower();
    if (e.isEmpty() || e == QLatin1String("utf8") || e == QLatin1String("utf-8")) {
        *bytes = text.toUtf8();
        return true;
    }
    if (e == QLatin1String("latin1") || e == QLatin1String("iso-8859-1")) {
        *bytes = text.toLatin1();
        return true;
    }
    return false;
}

bool isWholeNumberIn(double value, double low, double high)
{
    // NaN fails every comparison and 2.5 fails the floor test, so both are refused; infinities
    // fall outside the range.
    return value >= low && value <= high && value == std::floor(value);
}

} // namespace

ZWJSBridge_MutableByteBuffer::ZWJSBridge_MutableByteBuffer(ZWJSContext* context, ZWObject* owner, QByteArray bytes)
    : ZWJSBridge_ByteBuffer(context, owner, std::move(bytes))
{
}

bool ZWJSBridge_MutableByteBuffer::initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context)
{
    if (arguments.isEmpty() || arguments.isNullOrUndefinedAt(0))
        return true;
    // A number makes a zero-filled buffer of that length, so 4 gives four zero bytes; fractions,
    // negatives and lengths above kMaxLength are refused.
    if (arguments.isNumberAt(0)) {
        const double n = arguments.numberAt(0);
        if (!isWholeNumberIn(n, 0, static_cast<double>(kMaxLength))) {
            context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("invalid buffer length"));
            return false;
        }
        m_bytes = QByteArray(static_cast<qsizetype>(n), '\0');
        return true;
    }
    if (arguments.isStringAt(0)) {
        if (!encodeText(arguments.textAt(0), arguments.count() > 1 ? arguments.textAt(1) : QString(), &m_bytes)) {
            context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("unknown text encoding '%1'").arg(arguments.textAt(1)));
            return false;
        }
        return true;
    }
    // Any ByteBuffer, mutable or not, is copied by its bytes.
    if (auto other = arguments.bridgeObjectAt<ZWJSBridge_ByteBuffer>(0)) {
        m_bytes = other->bytes();
        return true;
    }
    context.throwError(ZWJSErrorKind::TypeError,
                       QStringLiteral("new MutableByteBuffer() takes a length, a text or a buffer"));
    return false;
}

QVariant ZWJSBridge_MutableByteBuffer::zwjsCallSetByteAt(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const double index = arguments.numberAt(0);
    const double byte = arguments.numberAt(1);
    // The upper bound is size − 1, so on an empty buffer every index is refused.
    if (!isWholeNumberIn(index, 0, static_cast<double>(m_bytes.size()) - 1)) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("setByteAt: index outside the buffer"));
        return {};
    }
    if (!isWholeNumberIn(byte, 0, 255)) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("setByteAt: a byte is a whole number from 0 to 255"));
        return {};
    }
    // Going through unsigned char stores 200 as the byte 0xC8 even where char is signed.
    m_bytes[static_cast<qsizetype>(index)] = static_cast<char>(static_cast<unsigned char>(byte));
    return {};
}

QVariant ZWJSBridge_MutableByteBuffer::zwjsCallAppend(const ZWJSArguments& arguments, ZWJSContext& context)
{
    QByteArray more;
    // The new bytes are gathered into more first, so a failing argument or size leaves the buffer
    // as it was.
    if (arguments.isNumberAt(0)) {
        const double byte = arguments.numberAt(0);
        if (!isWholeNumberIn(byte, 0, 255)) {
            context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("append: a byte is a whole number from 0 to 255"));
            return {};
        }
        more.append(static_cast<char>(static_cast<unsigned char>(byte)));
    } else if (arguments.isStringAt(0)) {
        if (!encodeText(arguments.textAt(0), arguments.count() > 1 ? arguments.textAt(1) : QString(), &more)) {
            context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("unknown text encoding '%1'").arg(arguments.textAt(1)));
            return {};
        }
    } else if (auto other = arguments.bridgeObjectAt<ZWJSBridge_ByteBuffer>(0)) {
        more = other->bytes();
    } else {
        context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("append() takes a byte, a text or a buffer"));
        return {};
    }
    // The sum is tested before appending, so the buffer never grows past kMaxLength.
    if (m_bytes.size() + more.size() > kMaxLength) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("the buffer would grow too large"));
        return {};
    }
    m_bytes.append(more);
    return {};
}

QVariant ZWJSBridge_MutableByteBuffer::zwjsCallSetLength(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const double n = arguments.numberAt(0);
    if (!isWholeNumberIn(n, 0, static_cast<double>(kMaxLength))) {
        context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("invalid buffer length"));
        return {};
    }
    // Growing pads with zero bytes, and shrinking drops bytes from the end.
    m_bytes.resize(static_cast<qsizetype>(n), '\0');
    return {};
}
