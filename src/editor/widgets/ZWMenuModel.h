#pragma once

#include "ZWMenuItem.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// A menu as plain data: a title and its items. Menu builders answer models, so what a menu offers is
// tested without widgets; pop-up buttons and context menus show them.
class ZWMenuModel {
public:
    ZWMenuModel() = default;
    explicit ZWMenuModel(const QString& title) : m_title(title) {}

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const QList<ZWMenuItem>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    const ZWMenuItem& itemAt(int index) const { return m_items.at(index); }
    ZWMenuItem& addItem(const ZWMenuItem& item);
    ZWMenuItem& addItem(const QString& title, int tag = 0);
    void addSeparator();

    // The index of the first item standing for `object` (the same object for model objects, an equal
    // value otherwise), with the tag, or with the title; −1 for none. A null object names no item.
    int indexOfRepresentedObject(const QVariant& object) const;
    int indexOfTag(int tag) const;
    int indexOfTitle(const QString& title) const;

private:
    int indexOfFirst(const std::function<bool(const ZWMenuItem&)>& matches) const;

    QString m_title;
    QList<ZWMenuItem> m_items;
};
