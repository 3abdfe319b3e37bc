#include "ZWMenuModel.h"

#include "ZWObject.h"

namespace {

bool isSameRepresentedObject(const QVariant& a, const QVariant& b)
{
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

int ZWMenuModel::indexOfRepresentedObject(const QVariant& object) const
{
    if (!object.isValid() || object.isNull())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (!m_items.at(i).isSeparator() && isSameRepresentedObject(m_items.at(i).representedObject(), object))
            return i;
    return -1;
}

int ZWMenuModel::indexOfTag(int tag) const
{
    for (int i = 0; i < count(); ++i)
        if (!m_items.at(i).isSeparator() && m_items.at(i).tag() == tag)
            return i;
    return -1;
}

int ZWMenuModel::indexOfTitle(const QString& title) const
{
    for (int i = 0; i < count(); ++i)
        if (!m_items.at(i).isSeparator() && m_items.at(i).title() == title)
            return i;
    return -1;
}
