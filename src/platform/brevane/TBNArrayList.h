#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// The result list of one evaluation: the values a node produced for one output (a tile object, the
// null marker, the sixteen numbers of a transform, or nothing). A list never changes once made; it is
// shared by reference and freed when the last holder lets it go.
class TBNArrayList {
public:
    TBNArrayList() = default;
    explicit TBNArrayList(QVariantList objects) : m_objects(std::move(objects)) {}

    qint64 count() const { return m_objects.size(); }
    bool isEmpty() const { return m_objects.isEmpty(); }
    QVariant objectAtIndex(qint64 index) const
    {
        return (index >= 0 && index < m_objects.size()) ? m_objects.at(index) : QVariant();
    }
    const QVariantList& objects() const { return m_objects; }

private:
    QVariantList m_objects;
};

using TBNArrayListRef = std::shared_ptr<const TBNArrayList>;

// A list holding one value; an invalid QVariant gives the empty list.
TBNArrayListRef TBNArrayListCreateWithObject(const QVariant& object);
// A list holding the values in order.
TBNArrayListRef TBNArrayListCreateWithArray(const QVariantList& objects);
// The one shared empty list.
TBNArrayListRef TBNEmptyArrayList();
// The first value, or an invalid QVariant for an empty or missing list.
QVariant TBNArrayListFirstObject(const TBNArrayListRef& list);
qint64 TBNArrayListGetCount(const TBNArrayListRef& list);
// Lets go of the caller's reference and clears it.
void TBNArrayListRelease(TBNArrayListRef& list);

// Evaluation context key under which the caller puts the values of the patch's published inputs: a
// TBNArrayListDictionary (as a ZWObjectPtr) from input key to result list.
extern const QString kTBNCtxKey_ExternalInputValues;
