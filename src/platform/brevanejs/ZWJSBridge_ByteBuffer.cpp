/*
 * Wraps a QByteArray for scripts. The host-operation table routes byteAt, slice, toString and
 * toBase64 to the methods below, and length is published as a read-only property. None of the
 * methods change m_bytes. slice answers a new ByteBuffer, with no owner, that holds the bytes of
 * the chosen range.
 */
#include "ZWJSBridge_ByteBuffer.h"

#include "ZWJSContext.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_ByteBuffer, ZWJSBridgeObject)

ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_ByteBuffer,
    {"byteAt", &ZWJSBridge_ByteBuffer::zwjsCallByteAt},
    {"slice", &ZWJSBridge_ByteBuffer::zwjsCallSlice},
    {"toString", &ZWJSBridge_ByteBuffer::zwjsCallToString},
    {"toBase64", &ZWJSBridge_ByteBuffer::zwjsCallToBase64},
)

void ZWJSBridge_ByteBuffer::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("length"), &ZWJSBridge_ByteBuffer::length);
}

ZWJSBridge_ByteBuffer::ZWJSBridge_ByteBuffer(ZWJSContext* context, ZWObject* owner, QByteArray bytes)
    : ZWJSBridgeObject(context, owner), m_bytes(std::move(bytes))
{
}

QVariant ZWJSBridge_ByteBuffer::zwjsCallByteAt(const ZWJSArguments& arguments, ZWJSContext&)
{
    const double index = arguments.numberAt(0);
    // The negated comparison also turns away NaN. A fractional index such as 1.5 answers
    // undefined, and so does any index at or past the size, e.g. 4 for a 4-byte buffer.
    if (!(index >= 0) || index >= m_bytes.size() || index != std::floor(index))
        return {};
    // The cast goes through unsigned char so that bytes above 127 come back as 128–255 rather than
    // as negative numbers.
    return static_cast<int>(static_cast<unsigned char>(m_bytes.at(static_cast<qsizetype>(index))));
}

namespace {

// A slice bound as scripts give it (negative counts from the end), clamped to [0, length].
qsizetype sliceBound(double value, qsizetype length)
{
    // NaN counts as 0, the same as a missing begin.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    // Example: with length 10, a value of -3 gives 7, and -20 gives max(0, -10) = 0.
    if (value < 0)
        value = std::max<double>(0, static_cast<double>(length) + value);
    // Clamping in double before the cast keeps huge values such as 1e30 from overflowing
    // qsizetype.
    return static_cast<qsizetype>(std::min<double>(value, static_cast<double>(length)));
}

} // namespace

QVariant ZWJSBridge_ByteBuffer::zwjsCallSlice(const ZWJSArguments& arguments, ZWJSContext& context)
{
    const qsizetype size = m_bytes.size();
    const qsizetype begin = sliceBound(arguments.numberAt(0, 0), size);
    // An end that is left out, null or undefined means the rest of the buffer.
    const qsizetype end = arguments.count() > 1 && !arguments.isNullOrUndefinedAt(1)
                              ? sliceBound(arguments.numberAt(1, 0), size)
                              : size;
    // A begin at or past the end, e.g. slice(5, 2), yields an empty buffer rather than an error.
    const QByteArray part = end > begin ? m_bytes.mid(begin, end - begin) : QByteArray();
    return ZWVariant(std::make_shared<ZWJSBridge_ByteBuffer>(&context, nullptr, part));
}

QVariant ZWJSBridge_ByteBuffer::zwjsCallToString(const ZWJSArguments& arguments, ZWJSContext& context)
{
    // Names are compared lower-cased, so "UTF-8" and "Latin1" also match.
    const QString encoding = arguments.isNullOrUndefinedAt(0) ? QStringLiteral("utf8") : arguments.textAt(0).toLower();
    if (encoding == QLatin1String("utf8") || encoding == QLatin1String("utf-8"))
        return QString::fromUtf8(m_bytes);
    if (encoding == QLatin1String("latin1") || encoding == QLatin1String("iso-8859-1"))
        return QString::fromLatin1(m_bytes);
    // Any other name throws a RangeError, and the call answers undefined.
    context.throwError(ZWJSErrorKind::RangeError, QStringLiteral("unknown text encoding '%1'").arg(encoding));
    return {};
}

QVariant ZWJSBridge_ByteBuffer::zwjsCallToBase64(const ZWJSArguments&, ZWJSContext&)
{
    return QString::fromLatin1(m_bytes.toBase64());
}
