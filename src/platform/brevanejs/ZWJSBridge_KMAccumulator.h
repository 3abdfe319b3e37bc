#pragma once

#include "ZWJSBridgeObject.h"

#include <vector>

// Sums Images of one size and answers their average:
//
//   new KMAccumulator()
//   add(image)          adds an Image; the first one fixes the size, another size throws a RangeError
//   count, width, height
//   average()           a new Image, each channel the rounded mean of the added ones; null when empty
//   reset()             forgets every Image (any size may follow)
//
// Channels are summed premultiplied, as the pictures hold them. At most 16,777,216 Images are added
// (the sums stay exact); the sums count against the script's pixel memory like surfaces do.
class ZWJSBridge_KMAccumulator : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_KMAccumulator, ZWJSBridgeObject)
    ZWJS_HOST_OPERATIONS(ZWJSBridge_KMAccumulator)
public:
    static constexpr quint32 kMaximumCount = 1u << 24;

    explicit ZWJSBridge_KMAccumulator(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_KMAccumulator() override;

    static QString staticConstructorName() { return QStringLiteral("KMAccumulator"); }
    QString constructorName() const override { return staticConstructorName(); }

    int count() const { return int(m_count); }
    int width() const { return int(m_width); }
    int height() const { return int(m_height); }

    QVariant zwjsCallAdd(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallAverage(const ZWJSArguments& arguments, ZWJSContext& context);
    QVariant zwjsCallReset(const ZWJSArguments& arguments, ZWJSContext& context);

protected:
    static void defineProperties(ZWClassInfo& info);

private:
    void releaseSums();

    quint32 m_width = 0;
    quint32 m_height = 0;
    quint32 m_count = 0;
    // Four sums per pixel in cairo's word order (b, g, r, a on little-endian machines).
    std::vector<quint32> m_sums;
    quint64 m_reservedBytes = 0;
};
