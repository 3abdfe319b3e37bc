#pragma once

#include "ZWColor.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class ZWCoder;

// Archived numbers that are not finite (NaN, infinities) never reach the model: a decoder keeps its
// own value for them, with one log line that names the key. The property table does this for every
// declared property; hand-written reads of numbers, geometry values and colours use the calls below.

// Whether a number, geometry value (point, size, rectangle) or colour has a component that is not a
// finite number.
bool ZWHoldsNonFiniteNumber(const QVariant& value);
// The log line of an archived value that is not finite and is replaced by the decoding object's own.
void ZWCoderLogNotFinite(const QString& key, const QVariant& found);

// The value under `key`, or `fallback` with ZWCoderLogNotFinite's line when it is not finite. A missing
// key reads as the coder answers it (0, an empty geometry value, no colour).
double ZWDecodeFiniteDouble(ZWCoder& coder, const QString& key, double fallback);
QPointF ZWDecodeFinitePoint(ZWCoder& coder, const QString& key, QPointF fallback);
QSizeF ZWDecodeFiniteSize(ZWCoder& coder, const QString& key, QSizeF fallback);
QRectF ZWDecodeFiniteRect(ZWCoder& coder, const QString& key, QRectF fallback);
ZWColor ZWDecodeFiniteColor(ZWCoder& coder, const QString& key, const ZWColor& fallback);
