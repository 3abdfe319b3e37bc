#pragma once

#include "ZWMenuModel.h"

#include <QComboBox>

class QMenu;
class QStandardItemModel;

// A pop-up button showing a menu model: each item a row (separators as separators, disabled items not
// choosable), titles drawn in their runs. Choosing an item runs its action and sends `action`.
class ZWPopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit ZWPopUpButton(QWidget* parent = nullptr);
    ~ZWPopUpButton() override;

    // Replaces the items with the model's; nothing is selected afterwards.
    void setMenuModel(const ZWMenuModel& model);
    const ZWMenuModel& menuModel() const { return m_model; }

    // Select the first item standing for the object, with the tag or with the title; none found
    // selects nothing. Each answers whether an item is selected.
    bool selectItemWithRepresentedObject(const QVariant& object);
    bool selectItemWithTag(int tag);
    bool selectItemWithTitle(const QString& title);
    // The selected item, or null.
    const ZWMenuItem* selectedItem() const;

    // Shows `model` as a context menu at `globalPos` and answers the index of the item chosen (its
    // action run), or −1 when the menu was dismissed.
    static int popUpContextMenu(const ZWMenuModel& model, const QPoint& globalPos, QWidget* parent = nullptr);

signals:
    void action(ZWPopUpButton* button);

private:
    bool selectIndex(int index);
    void itemActivated(int index);

    ZWMenuModel m_model;
    QStandardItemModel* m_items;
};
