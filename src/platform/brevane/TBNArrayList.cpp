/*
 * Builds immutable, shared result lists; the empty cases return one shared instance rather than
 * null.
 */
#include "TBNArrayList.h"

const QString kTBNCtxKey_ExternalInputValues = QStringLiteral("TBNCtxKey_ExternalInputValues");

TBNArrayListRef TBNArrayListCreateWithObject(const QVariant& object)
{
    // An invalid value gives the shared empty list, never a one-element list holding nothing.
    if (!object.isValid())
        return TBNEmptyArrayList();
    return std::make_shared<const TBNArrayList>(QVariantList{object});
}

TBNArrayListRef TBNArrayListCreateWithArray(const QVariantList& objects)
{
    return std::make_shared<const TBNArrayList>(objects);
}

TBNArrayListRef TBNEmptyArrayList()
{
    // Made once on first call; every empty result shares this instance.
    static const TBNArrayListRef empty = std::make_shared<const TBNArrayList>();
    return empty;
}

QVariant TBNArrayListFirstObject(const TBNArrayListRef& list)
{
    // objectAtIndex already gives an invalid QVariant for an empty list.
    return list ? list->objectAtIndex(0) : QVariant();
}

qint64 TBNArrayListGetCount(const TBNArrayListRef& list)
{
    return list ? list->count() : 0;
}

void TBNArrayListRelease(TBNArrayListRef& list)
{
    list.reset();
}
