/*
 * Builds the menu model's item list and answers lookups. Lookups by represented object, tag or
 * title all go through one linear scan. That scan returns the first non-separator item that
 * matches.
 */
#include "ZWMenuModel.h"

#include "ZWObject.h"

namespace {

bool isSameRepresentedObject(const QVariant& a, const QVariant& b)
{
    // If either value wraps a model object, the two match only when both wrap the identical
    // object. Otherwise both must be valid and compare equal, so two invalid variants never match.
    const ZWObjectPtr objectA = ZWObjectFromVariant(a);
    const ZWObjectPtr objectB = ZWObjectFromVariant(b);
    if (objectA || objectB)
        return objectA.get() == objectB.get();
    return a.isValid() && b.isValid() && a == b;
}

} // namespace

ZWMenuItem& ZWMenuModel::addItem(const ZWMenuItem& item)
{
    m_items.append(item);
    // The reference points into the list, and a later append can reallocate the storage and
    // invalidate it.
    return m_items.last();
}

ZWMenuItem& ZWMenuModel::addItem(const QString& title, int tag)
{
    return addItem(ZWMenuItem(title, tag));
}

void ZWMenuModel::addSeparator()
{
    m_items.append(ZWMenuItem::separator());
}

int ZWMenuModel::indexOfFirst(const std::function<bool(const ZWMenuItem&)>& matches) const
{
    // Separators are skipped, so a separator's default tag 0 and empty title never produce a
    // match.
    for (int i = 0; i < count(); ++i)
        if (!m_items.at(i).isSeparator() && matches(m_items.at(i)))
            return i;
    return -1;
}

int ZWMenuModel::indexOfRepresentedObject(const QVariant& object) const
{
    // Invalid or null objects return −1 without scanning, so they never match items that carry no
    // object.
    if (!object.isValid() || object.isNull())
        return -1;
    return indexOfFirst(
        [&object](const ZWMenuItem& item) { return isSameRepresentedObject(item.representedObject(), object); });
}

int ZWMenuModel::indexOfTag(int tag) const
{
    return indexOfFirst([tag](const ZWMenuItem& item) { return item.tag() == tag; });
}

int ZWMenuModel::indexOfTitle(const QString& title) const
{
    return indexOfFirst([&title](const ZWMenuItem& item) { return item.title() == title; });
}
