#pragma once

#include "ZWPropertyList.h"

#include <QByteArray>
#include <functional>

// The XML of `node` as libplist writes it at `depth` (its layout: tabs, line breaks, number and data
// forms), appended to `out` without gathering the nodes into one tree, so that a list too large for
// one tree is written piece by piece. ZWPropertyListXMLProlog() and ZWPropertyListXMLEpilog() (taken
// from libplist's own output) surround the root. Integers are written signed, as libplist writes the
// ones plist_new_uint makes.
void ZWAppendPropertyListXML(QByteArray& out, plist_t node, int depth);
QByteArray ZWPropertyListXMLProlog();
QByteArray ZWPropertyListXMLEpilog();

// Calls `visit` with every key (UTF-8) and value of a dictionary node, in order.
void ZWForEachDictionaryItem(plist_t dictionary, const std::function<void(const char* key, plist_t value)>& visit);
