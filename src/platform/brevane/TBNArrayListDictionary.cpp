/*
 * Keeps the map free of null lists: a null list erases its key.
 */
#include "TBNArrayListDictionary.h"

ZW_DEFINE_CLASS(TBNArrayListDictionary, ZWObject)

void TBNArrayListDictionary::setArrayList(const TBNArrayListRef& list, const QString& key)
{
    if (list)
        m_lists.insert(key, list);
    else
        m_lists.remove(key);
}
