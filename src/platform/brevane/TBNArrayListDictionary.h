#pragma once

#include "TBNArrayList.h"
#include "ZWObject.h"

#include <QMap>
#include <QStringList>

// A mutable map from key to result list: the values of a patch's published inputs that a caller hands
// to an evaluation under kTBNCtxKey_ExternalInputValues.
class TBNArrayListDictionary : public ZWObject {
    ZW_OBJECT(TBNArrayListDictionary, ZWObject)
public:
    TBNArrayListDictionary() = default;

    void setArrayListWithObject(const QVariant& object, const QString& key)
    {
        setArrayList(TBNArrayListCreateWithObject(object), key);
    }
    // None removes the key.
    void setArrayList(const TBNArrayListRef& list, const QString& key);
    // The list under `key`, or none.
    TBNArrayListRef arrayListForKey(const QString& key) const { return m_lists.value(key); }
    QStringList allKeys() const { return m_lists.keys(); }
    qint64 count() const { return m_lists.size(); }

    ZWObjectPtr copyObject() const override { return std::make_shared<TBNArrayListDictionary>(*this); }

private:
    QMap<QString, TBNArrayListRef> m_lists;
};
