#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

class QAbstractButton;
class QButtonGroup;
class QWidget;
class ZWGViewControllerActionDelegate;

// A tool palette: a vertical column of checkable icon buttons, one per item, of which one is
// selected. Items are maps: kZWUIKey_Icon (the button's image; an item without one still gets its
// button, showing its label), kZWUIKey_Identifier, kZWUIKey_Label, and the callers' own keys, of which
// "toolTip" becomes the button's tool tip; toolbarItems() answers the items as they were given.
//
// The first item is selected when the items are set (the selected identifier is kept when the new
// items hold it); only a palette without items has no selection. A click on an item selects it and
// calls the delegate's actionInViewController with the palette and no context or info;
// selectItemWithIdentifier selects without calling anybody.
class ZWGToolbarViewController_cocoa : public QObject {
    Q_OBJECT
public:
    explicit ZWGToolbarViewController_cocoa(QObject* parent = nullptr);
    ~ZWGToolbarViewController_cocoa() override;

    void setToolbarItems(const QVariantList& items);
    QVariantList toolbarItems() const { return m_items; }

    // Makes the view (once); view() makes it when needed. The controller deletes its view when it
    // goes, unless a parent widget deleted it first.
    void loadView();
    QWidget* view();
    // The item buttons, in item order (none before the view is loaded).
    QList<QAbstractButton*> buttonViews() const { return m_buttons; }

    // Not owned; clears itself before it goes away.
    void setDelegate(ZWGViewControllerActionDelegate* delegate) { m_delegate = delegate; }
    ZWGViewControllerActionDelegate* delegate() const { return m_delegate; }

    // The selected item's kZWUIKey_Identifier, or a null string when nothing is selected.
    QString identifierOfSelectedItem() const;
    // An identifier no item has is logged and changes nothing.
    void selectItemWithIdentifier(const QString& identifier);

private:
    void rebuildButtons();
    void showSelection();
    void itemClicked(int index);
    QString identifierAt(qsizetype index) const;

    QVariantList m_items;
    qsizetype m_selectedIndex = -1;
    QPointer<QWidget> m_view;
    QButtonGroup* m_group = nullptr;
    QList<QAbstractButton*> m_buttons;
    ZWGViewControllerActionDelegate* m_delegate = nullptr;
};
