#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class QBTTemplatePickerViewController;
class QListView;
class QStandardItemModel;
class QWidget;

// Hears which template the user chose in a template picker.
class QBTTemplatePickerDelegate {
public:
    virtual ~QBTTemplatePickerDelegate() = default;
    virtual void templateItemClicked(const QVariantMap& blockTemplate, QBTTemplatePickerViewController* picker) = 0;
};

// The content of the Add Block pop-ups: a grid of block templates (a QListView in icon mode whose items
// QBTTemplatePickerCollectionViewItem paints), each with its "image", "title" and "desc".
//
// A press on an item highlights it; the release, wherever it happens (inside the pop-up or not), ends
// the highlight and chooses that item: its template goes to the delegate. The picker does not close
// its pop-up itself; it forgets the pop-up (containingPopover) when that is about to close.
//
// Main thread only.
class QBTTemplatePickerViewController : public QObject {
public:
    QBTTemplatePickerViewController();
    ~QBTTemplatePickerViewController() override;

    // The picker's view (owned by the picker until a layout or window takes it).
    QWidget* view() const { return m_view; }
    QListView* collection() const { return m_collection; }

    // The templates: dictionaries with "image" (QImage or QPixmap), "title" and "desc"; an entry that
    // is not a dictionary makes an item without a template.
    const QVariantList& templates() const { return m_templates; }
    void setTemplates(const QVariantList& templates);
    QBTTemplatePickerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTTemplatePickerDelegate* delegate) { m_delegate = delegate; }
    // The pop-up showing the picker, or none; cleared when the pop-up hides or closes.
    QWidget* containingPopover() const { return m_containingPopover; }
    void setContainingPopover(QWidget* popover);

    // An item was clicked: its template goes to the delegate; an item without one logs
    // "** <method>: no object, sender: <item>".
    void itemClicked(const QModelIndex& item);
    // The item the mouse button is down on, or an invalid index.
    QModelIndex highlightedItem() const { return m_pressed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHighlighted(const QModelIndex& item, bool highlighted);
    void popoverWillClose();

    QPointer<QWidget> m_view;
    QListView* m_collection = nullptr;
    QStandardItemModel* m_model = nullptr;
    QVariantList m_templates;
    QBTTemplatePickerDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_containingPopover;
    QPersistentModelIndex m_pressed;
};
