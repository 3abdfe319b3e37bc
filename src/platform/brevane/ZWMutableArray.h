#pragma once

#include "ZWObject.h"

#include <QVariantList>

// A list that several holders change together, for values that must be shared by reference inside
// QVariant maps (for example the list of borrowed surfaces that an evaluation context carries, which
// every node of a render appends to and the caller empties afterwards).
class ZWMutableArray : public ZWObject {
    ZW_OBJECT(ZWMutableArray, ZWObject)
public:
    ZWMutableArray() = default;
    explicit ZWMutableArray(QVariantList objects) : m_objects(std::move(objects)) {}

    static std::shared_ptr<ZWMutableArray> create() { return std::make_shared<ZWMutableArray>(); }

    qint64 count() const { return m_objects.size(); }
    bool isEmpty() const { return m_objects.isEmpty(); }
    QVariant objectAtIndex(qint64 index) const
    {
        return (index >= 0 && index < m_objects.size()) ? m_objects.at(index) : QVariant();
    }
    const QVariantList& objects() const { return m_objects; }
    void addObject(const QVariant& object) { m_objects.append(object); }
    void removeAllObjects() { m_objects.clear(); }
    // Takes every object out, in order.
    QVariantList takeAllObjects() { return std::exchange(m_objects, {}); }

    ZWObjectPtr copyObject() const override { return std::make_shared<ZWMutableArray>(m_objects); }

private:
    QVariantList m_objects;
};
