#pragma once

#include "ZWJSBridgeObject.h"

#include <QByteArray>

// Bytes shown to scripts: a file read by a host object, an HTTP body. Scripts read them:
//
//   length                   the number of bytes
//   byteAt(i)                the byte at i (0–255), undefined outside the buffer
//   slice(begin[, end])      a new buffer of the bytes in [begin, end) (negative counts from the end)
//   toString([encoding])     the bytes as text: "utf8" (the default) or "latin1"
//   toBase64()               the bytes in Base64
//
// Host operations that take bytes accept a ByteBuffer argument (bridgeObjectAt<ZWJSBridge_ByteBuffer>).
class ZWJSBridge_ByteBuffer : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_ByteBuffer, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_ByteBuffer)
public:
    explicit ZWJSBridge_ByteBuffer(ZWJSContext* context = nullptr, ZWObject* owner = nullptr, QByteArray bytes = {});

    static QString staticConstructorName() { return QStringLiteral("ByteBuffer"); }
    QString constructorName() const override { return staticConstructorName(); }

    const QByteArray& bytes() const { return m_bytes; }
    int length() const { return static_cast<int>(m_bytes.size()); }

    QVariant zwjsCallByteAt(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallSlice(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallToString(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallToBase64(const ZWJSArguments& arguments, ZWJSContext& context);

    // The largest buffer scripts may make or grow (256 MiB).
    static constexpr qsizetype kMaxLength = qsizetype(256) * 1024 * 1024;

protected:
    static void defineProperties(ZWClassInfo& info);

    QByteArray m_bytes;
};
