/*
 * Builds an icon-mode list of block templates and turns left-button presses and releases on its
 * viewport into a highlight and a choice. setTemplates fills a standard item model: each row
 * carries its dictionary under the item delegate's template role and its "title" as display text.
 * The event filter watches the viewport and, once one is set, the containing pop-up. A press
 * records the item under the pointer in m_pressed and highlights it. The release clears the
 * highlight and passes that item to itemClicked, which hands its dictionary to the picker's
 * delegate.
 */
#include "QBTTemplatePickerViewController.h"

#include "QBTTemplatePickerCollectionViewItem.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

QBTTemplatePickerViewController::QBTTemplatePickerViewController()
{
    // The view starts without a parent; the destructor deletes it only while it still has none.
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("TemplatePicker"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collection = new QListView(m_view);
    m_collection->setObjectName(QStringLiteral("collection"));
    m_collection->setViewMode(QListView::IconMode);
    m_collection->setMovement(QListView::Static);
    m_collection->setResizeMode(QListView::Adjust);
    // With no selection, the only visual feedback is kHighlightedRole, which the event filter sets
    // and clears.
    m_collection->setSelectionMode(QAbstractItemView::NoSelection);
    m_collection->setDragEnabled(false);
    // Every cell is 150 by 150 points and sized alike, so Adjust only changes how many columns fit
    // when the width changes.
    m_collection->setGridSize(QSize(150, 150));
    m_collection->setUniformItemSizes(true);
    m_collection->setItemDelegate(new QBTTemplatePickerCollectionViewItem(m_collection));
    // Parented to the list view, the model is destroyed with it.
    m_model = new QStandardItemModel(m_collection);
    m_collection->setModel(m_model);
    // Mouse events on an item view arrive at its viewport, so the filter sits there and can
    // consume them before the list view handles them.
    m_collection->viewport()->installEventFilter(this);
    layout->addWidget(m_collection);
}

QBTTemplatePickerViewController::~QBTTemplatePickerViewController()
{
    // Detaching the filter stops the pop-up from calling eventFilter on a destroyed picker; the
    // QPointer is null if the pop-up is already gone.
    if (m_containingPopover)
        m_containingPopover->removeEventFilter(this);
    // The view may have been put into a pop-up, which then deletes it; otherwise it is the picker's.
    if (m_view && !m_view->parent())
        delete m_view;
}

void QBTTemplatePickerViewController::setTemplates(const QVariantList& templates)
{
    m_templates = templates;
    // Drops any press in progress, so a release after new templates are set chooses nothing.
    m_pressed = QPersistentModelIndex();
    m_model->clear();
    for (const QVariant& entry : templates) {
        auto* item = new QStandardItem();
        item->setEditable(false);
        // Other entries still get a row, so rows line up with m_templates: [map, 5, map] gives
        // three rows, the middle one without a template, which only logs when clicked.
        if (entry.typeId() == QMetaType::QVariantMap) {
            item->setData(entry, QBTTemplatePickerCollectionViewItem::kTemplateRole);
            item->setData(entry.toMap().value(QStringLiteral("title")).toString(), Qt::DisplayRole);
        }
        m_model->appendRow(item);
    }
}

void QBTTemplatePickerViewController::setContainingPopover(QWidget* popover)
{
    // Moves the filter from the previous pop-up to the new one; passing null just detaches it.
    if (m_containingPopover)
        m_containingPopover->removeEventFilter(this);
    m_containingPopover = popover;
    if (popover)
        popover->installEventFilter(this);
}

void QBTTemplatePickerViewController::popoverWillClose()
{
    setContainingPopover(nullptr);
}

void QBTTemplatePickerViewController::itemClicked(const QModelIndex& item)
{
    const QVariant entry = item.data(QBTTemplatePickerCollectionViewItem::kTemplateRole);
    // Rows built from non-dictionary entries, or an invalid index (row -1), are logged and never
    // reach the delegate.
    if (entry.typeId() != QMetaType::QVariantMap) {
        ZWLog(QStringLiteral("** %s: no object, sender: %@"), ZW_METHOD_NAME,
              ZWFormat(QStringLiteral("<template picker item %ld>"), qint64(item.row())));
        return;
    }
    if (m_delegate)
        m_delegate->templateItemClicked(entry.toMap(), this);
}

void QBTTemplatePickerViewController::setHighlighted(const QModelIndex& item, bool highlighted)
{
    // An index is invalid when the press fell between cells or no press is recorded; there is then
    // nothing to repaint.
    if (!item.isValid())
        return;
    m_model->setData(item, highlighted, QBTTemplatePickerCollectionViewItem::kHighlightedRole);
    // Repaints just that cell's rectangle so the delegate draws the new highlight state.
    m_collection->viewport()->update(m_collection->visualRect(item));
}

bool QBTTemplatePickerViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Pop-up events always pass on (false), so the pop-up still hides or closes; the picker only
    // forgets it.
    if (m_containingPopover && watched == m_containingPopover.data()) {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            popoverWillClose();
        return false;
    }
    if (watched != m_collection->viewport())
        return false;
    // A double-click counts as a fresh press, so the second click of a quick pair also highlights;
    // returning true keeps the list view's own handling out.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Clears the previous highlight first, so at most one cell is highlighted.
        setHighlighted(m_pressed, false);
        m_pressed = m_collection->indexAt(mouse->position().toPoint());
        setHighlighted(m_pressed, true);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release with no recorded press, such as one after pressing between cells, is passed on
        // untouched.
        if (mouse->button() != Qt::LeftButton || !m_pressed.isValid())
            return false;
        // Wherever the button goes up, the pressed item is the one chosen.
        const QModelIndex chosen = m_pressed;
        // m_pressed is cleared before itemClicked, so whatever the delegate does in response finds
        // no press in progress.
        setHighlighted(chosen, false);
        m_pressed = QPersistentModelIndex();
        itemClicked(chosen);
        return true;
    }
    return false;
}
