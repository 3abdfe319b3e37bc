#pragma once

#include "ZWJSBridge_ByteBuffer.h"

// Bytes that scripts make and change (a ByteBuffer with writing). Scripts make one with
//
//   new MutableByteBuffer()              empty
//   new MutableByteBuffer(n)             n zero bytes
//   new MutableByteBuffer(text[, enc])   the text's bytes ("utf8" or "latin1")
//   new MutableByteBuffer(buffer)        a copy of another buffer
//
// and change it with setByteAt(i, byte), append(byte | text[, enc] | buffer) and setLength(n).
// No buffer grows beyond kMaxLength; an operation that would fails with a RangeError.
class ZWJSBridge_MutableByteBuffer : public ZWJSBridge_ByteBuffer {
    ZW_OBJECT(ZWJSBridge_MutableByteBuffer, ZWJSBridge_ByteBuffer)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_MutableByteBuffer)
public:
    explicit ZWJSBridge_MutableByteBuffer(ZWJSContext* context = nullptr, ZWObject* owner = nullptr,
                                          QByteArray bytes = {});

    static QString staticConstructorName() { return QStringLiteral("MutableByteBuffer"); }
    QString constructorName() const override { return staticConstructorName(); }

    bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context) override;

    void setBytes(const QByteArray& bytes) { m_bytes = bytes; }

    QVariant zwjsCallSetByteAt(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallAppend(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallSetLength(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
};
