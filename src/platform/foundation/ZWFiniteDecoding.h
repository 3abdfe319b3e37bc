#pragma once

#include <QString>
#include <QVariant>

class ZWCoder;

// Archived numbers that are not finite (NaN, infinities) never reach the model: a decoder keeps its
// own value for them, with one log line that names the key.

// The log line of an archived number (or a component of a geometry value or colour) that is not
// finite and is replaced by the decoding object's own value.
void ZWCoderLogNotFinite(const QString& key, const QVariant& found);
// The number under `key`, or `fallback` with ZWCoderLogNotFinite's line when it is not finite.
double ZWDecodeFiniteDouble(ZWCoder& coder, const QString& key, double fallback);
