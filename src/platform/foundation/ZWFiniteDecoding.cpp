/*
 * Decodes numbers, geometry values and colours and swaps a non-finite one for the caller's
 * fallback. Each typed decode calls checked, which wraps the value in a QVariant so that
 * ZWHoldsNonFiniteNumber's single switch on the value's kind serves every type. A rejected value
 * is logged with its key before the fallback is returned.
 */
#include "ZWFiniteDecoding.h"

#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <array>
#include <cmath>

namespace {

bool finite(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

// The fallback is returned only when a component is NaN or infinite; a finite value is returned as
// decoded.
template <class T> T checked(const QString& key, const T& value, const T& fallback)
{
    const QVariant v = QVariant::fromValue(value);
    if (!ZWHoldsNonFiniteNumber(v))
        return value;
    ZWCoderLogNotFinite(key, v);
    return fallback;
}

} // namespace

bool ZWHoldsNonFiniteNumber(const QVariant& v)
{
    switch (ZWVariantKind(v)) {
    case ZWValueKind::Double:
        return !std::isfinite(v.toDouble());
    case ZWValueKind::Point: {
        const QPointF p = v.toPointF();
        return !finite(p.x(), p.y());
    }
    case ZWValueKind::Size: {
        const QSizeF s = v.toSizeF();
        return !finite(s.width(), s.height());
    }
    case ZWValueKind::Rect: {
        const QRectF r = v.toRectF();
        // A rectangle fails if any of its origin or size components is not finite.
        return !finite(r.x(), r.y()) || !finite(r.width(), r.height());
    }
    case ZWValueKind::Color: {
        const ZWColor c = v.value<ZWColor>();
        const std::array<double, 4> rgba = c.rgba();
        // All four colour components are checked, two at a time.
        return !finite(rgba[0], rgba[1]) || !finite(rgba[2], c.alpha());
    }
    // Other kinds, such as strings or integers, never count as non-finite.
    default:
        return false;
    }
}

void ZWCoderLogNotFinite(const QString& key, const QVariant& found)
{
    ZWLog(QStringLiteral("** warning: the archived value for key '%@' is not a finite number (%@); the new "
                         "object's value is kept"),
          key, ZWDescriptionOfVariant(found));
}

double ZWDecodeFiniteDouble(ZWCoder& coder, const QString& key, double fallback)
{
    return checked(key, coder.decodeDouble(key), fallback);
}

QPointF ZWDecodeFinitePoint(ZWCoder& coder, const QString& key, QPointF fallback)
{
    return checked(key, coder.decodePoint(key), fallback);
}

QSizeF ZWDecodeFiniteSize(ZWCoder& coder, const QString& key, QSizeF fallback)
{
    return checked(key, coder.decodeSize(key), fallback);
}

QRectF ZWDecodeFiniteRect(ZWCoder& coder, const QString& key, QRectF fallback)
{
    return checked(key, coder.decodeRect(key), fallback);
}

ZWColor ZWDecodeFiniteColor(ZWCoder& coder, const QString& key, const ZWColor& fallback)
{
    return checked(key, coder.decodeColor(key), fallback);
}
