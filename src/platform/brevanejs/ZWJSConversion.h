#pragma once

#include <QVariant>
#include <QVariantList>

struct ZWError;

// Script values among host values made plain: every script object ("keyed item") inside `value`
// becomes a map and every script array a list, recursively, as ZWJSContext::plainValueOf converts
// them; maps and lists of host values are walked; everything else is answered unchanged. As in
// JSON, what has no plain form (functions, undefined) is left out of maps and is null in lists. When
// the script time limit cuts the conversion of any part short, the whole answers nothing (an invalid
// value, the empty list) with `error` filled: never a partial value.
QVariant ZWJSConvertKeyedItemsRecursively(const QVariant& value, ZWError* error = nullptr);

// The same for each element of a list.
QVariantList ZWArrayByConvertingKeyedItemsToDictionariesInArray(const QVariantList& list, ZWError* error = nullptr);
