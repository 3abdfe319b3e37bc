/*
 * A combo box that mirrors a menu model. setMenuModel keeps a copy of the model and rebuilds the
 * standard item model from it, one row per item and separators included, so a row's index is
 * always its item's index in m_model. The selection helpers look an index up in that copy and set
 * the current index with signals blocked. Rows whose items have runs carry an HTML string that
 * RunsDelegate draws in place of the plain title. A user's choice reaches itemActivated, which
 * runs the item's action and then emits action; popUpContextMenu does the same job for a one-off
 * QMenu.
 */
#include "ZWPopUpButton.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace {

// Holds a row's rich-text HTML; rows without runs never set it, so it reads back as an empty
// string.
constexpr int kRunsRole = Qt::UserRole + 1;

// Rich text for an item's runs: each run in its own size, weight and colour.
QString htmlForRuns(const QList<ZWMenuItemRun>& runs)
{
    QString html;
    for (const ZWMenuItemRun& run : runs) {
        QString style;
        // A size of 0 or less leaves the run at the document's default font size.
        if (run.pointSize > 0)
            style += QStringLiteral("font-size:%1pt;").arg(run.pointSize);
        if (run.bold)
            style += QStringLiteral("font-weight:bold;");
        // An invalid colour leaves the default colour, and alpha is written as a fraction: a
        // half-transparent red gives color:rgba(255,0,0,0.5).
        if (run.color.isValid())
            style += QStringLiteral("color:rgba(%1,%2,%3,%4);")
                         .arg(run.color.red())
                         .arg(run.color.green())
                         .arg(run.color.blue())
                         .arg(run.color.alphaF());
        // The text is escaped so a title such as "a<b" shows literally instead of being read as
        // markup.
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run.text.toHtmlEscaped());
    }
    return html;
}

// Draws rows that carry runs as rich text; other rows as the style draws them.
class RunsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString html = index.data(kRunsRole).toString();
        // Rows with no runs keep the style's ordinary drawing.
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text cleared, the style draws the background, selection and icon but no title,
        // and the document is then drawn over the text area.
        opt.text.clear();
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setHtml(html);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        painter->save();
        // Centres the document vertically in the text area: a 20-pixel area and a 16-pixel
        // document give a 2-pixel offset.
        painter->translate(textRect.left(), textRect.top() + (textRect.height() - doc.size().height()) / 2);
        doc.drawContents(painter);
        painter->restore();
    }
};

} // namespace

ZWPopUpButton::ZWPopUpButton(QWidget* parent) : QComboBox(parent), m_items(new QStandardItemModel(this))
{
    setModel(m_items);
    setItemDelegate(new RunsDelegate(this));
    // QComboBox's activated signal only fires for a user's choice, so the programmatic selections
    // below never trigger item actions.
    connect(this, &QComboBox::activated, this, &ZWPopUpButton::itemActivated);
}

ZWPopUpButton::~ZWPopUpButton() = default;

void ZWPopUpButton::setMenuModel(const ZWMenuModel& model)
{
    // Blocked so clearing and refilling the rows sends no index-change signals.
    const QSignalBlocker blocker(this);
    m_model = model;
    m_items->clear();
    for (const ZWMenuItem& item : model.items()) {
        auto* row = new QStandardItem(item.title());
        if (item.isSeparator()) {
            // Separators cannot be chosen and carry the same role value that
            // QComboBox::insertSeparator gives its separators.
            row->setFlags(Qt::NoItemFlags);
            row->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
        } else {
            row->setEnabled(item.isEnabled());
            if (!item.image().isNull())
                row->setIcon(QIcon(QPixmap::fromImage(item.image())));
            if (!item.runs().isEmpty())
                row->setData(htmlForRuns(item.runs()), kRunsRole);
        }
        m_items->appendRow(row);
    }
    // After a rebuild the button shows no item until one of the select calls picks one.
    setCurrentIndex(-1);
}

bool ZWPopUpButton::selectIndex(int index)
{
    // Blocked so a programmatic selection sends no change signals; the answer rests on the index's
    // sign alone.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
    return index >= 0;
}

bool ZWPopUpButton::selectItemWithRepresentedObject(const QVariant& object)
{
    return selectIndex(m_model.indexOfRepresentedObject(object));
}

bool ZWPopUpButton::selectItemWithTag(int tag)
{
    return selectIndex(m_model.indexOfTag(tag));
}

bool ZWPopUpButton::selectItemWithTitle(const QString& title)
{
    return selectIndex(m_model.indexOfTitle(title));
}

const ZWMenuItem* ZWPopUpButton::selectedItem() const
{
    const int index = currentIndex();
    // Checked against the model rather than the rows, which hold the same count.
    return index >= 0 && index < m_model.count() ? &m_model.itemAt(index) : nullptr;
}

void ZWPopUpButton::itemActivated(int index)
{
    // Ignores indices with no item and disabled items.
    if (index < 0 || index >= m_model.count() || !m_model.itemAt(index).isEnabled())
        return;
    // The action may give this button a new menu: run it from a copy of the item.
    const ZWMenuItem item = m_model.itemAt(index);
    item.trigger();
    // Sent after the action has run, so listeners see its effects.
    emit action(this);
}

int ZWPopUpButton::popUpContextMenu(const ZWMenuModel& model, const QPoint& globalPos, QWidget* parent)
{
    // The menu lives on the stack and exec blocks until it closes, so it is destroyed on return.
    QMenu menu(parent);
    menu.setTitle(model.title());
    // One entry per model item, separators included, so an action's position in this list is its
    // item's model index.
    QList<QAction*> actions;
    for (const ZWMenuItem& item : model.items()) {
        if (item.isSeparator()) {
            actions.append(menu.addSeparator());
            continue;
        }
        QAction* action = menu.addAction(item.title());
        action->setEnabled(item.isEnabled());
        actions.append(action);
    }
    QAction* chosen = menu.exec(globalPos);
    // exec answers null when the menu is dismissed, giving −1.
    const int index = chosen ? int(actions.indexOf(chosen)) : -1;
    // The item's action runs only after the menu has closed.
    if (index >= 0)
        model.itemAt(index).trigger();
    return index;
}
