#pragma once

#include <QString>
#include <memory>

class ZWObject;

// Small helpers shared by the element model's value classes.

// A project node's name, else the value of the object's "name" key-value property, or a null string when
// the object has neither.
QString QBTNameOfObject(const ZWObject* object);

// Whether two weak references point at the same object (also when it no longer exists); two empty
// references are the same.
bool QBTIsSameReference(const std::weak_ptr<ZWObject>& a, const std::weak_ptr<ZWObject>& b);

// Keeps a number read from an archive when it is finite (and not negative when `nonNegative`); else
// logs "** <owner>: value … of '<key>' is out of range, keeping …", stores `fallback` and answers false.
bool QBTKeepFiniteDecodedValue(double* value, double fallback, bool nonNegative, const QString& owner,
                               const QString& key);
