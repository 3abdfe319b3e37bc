/*
 * Paints and edits the sheet editor's cells through Qt's item-delegate hooks, reading each
 * column's type and id from the table model's custom roles. paint lays the selection or row
 * background, then draws either a centred picture shrunk to fit or text. createEditor makes a
 * frameless line field that reports every keystroke to the controller and stores its cell as
 * properties. eventFilter reads those properties to turn Tab at a row's end, or back-tab at its
 * start, into a commit, a close and a row-change signal.
 */
#include "QBTSheetEditorCellDelegate.h"

#include "QBTSheetEditorController.h"
#include "QBTSheetEditorTableModel.h"
#include "QBTSheetEditorRowView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
// Dynamic property names under which an editor field keeps its cell's row and column, for
// eventFilter to read back.
const char* const kRowProperty = "sheetRow";
const char* const kColumnProperty = "sheetColumn";
} // namespace

QBTSheetEditorCellDelegate::QBTSheetEditorCellDelegate(QBTSheetEditorController& controller, QObject* parent)
    : QStyledItemDelegate(parent), m_controller(controller)
{
}

QFont QBTSheetEditorCellDelegate::textFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    return font;
}

QFont QBTSheetEditorCellDelegate::jsonFont(double pointSize)
{
    QFont font;
    // Families are tried in order; the typewriter hint picks a fixed-pitch fallback when neither
    // family is installed.
    font.setFamilies({QStringLiteral("Menlo"), QStringLiteral("Lucida Sans Typewriter")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

void QBTSheetEditorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Restored on both return paths, so the pen, font and render hints set here do not carry over
    // to the next cell.
    painter->save();
    const QRectF cell = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, option.palette.color(QPalette::Active, QPalette::Highlight));
    else
        QBTSheetEditorRowView::drawBackground(*painter, cell);
    const QString type = index.data(QBTSheetEditorTableModel::ColumnTypeRole).toString();
    if (type == QLatin1String("image")) {
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) {
            QSizeF size = image.size();
            // Only larger pictures are scaled: a 200×50 picture in a 100×40 cell keeps its aspect
            // and becomes 100×25, while a 30×20 picture keeps its size.
            if (size.width() > cell.width() || size.height() > cell.height())
                size.scale(cell.size(), Qt::KeepAspectRatio);
            // Centres the picture: in a cell from (0, 0) to (100, 40), a 100×25 picture starts at
            // (0, 7.5).
            const QRectF target(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2, size.width(),
                                size.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(target, image);
        }
        painter->restore();
        return;
    }
    // Selected cells take the palette's highlighted-text colour to stand out on the highlight
    // fill; other cells use black on the light row background.
    const QColor ink = (option.state & QStyle::State_Selected) ? option.palette.color(QPalette::Active, QPalette::HighlightedText)
                                                                : QColor(Qt::black);
    painter->setPen(ink);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (type == QLatin1String("json")) {
        painter->setFont(jsonFont());
        painter->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    } else {
        painter->setFont(textFont());
        const QFontMetricsF metrics(textFont());
        // Non-JSON text shows only its first line, cut with an ellipsis to the cell width less the
        // 2 points of padding on each side.
        const QString line = metrics.elidedText(text.section(QLatin1Char('\n'), 0, 0), Qt::ElideRight, cell.width() - 4);
        painter->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, line);
    }
    painter->restore();
}

QWidget* QBTSheetEditorCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    const bool json = index.data(QBTSheetEditorTableModel::ColumnTypeRole).toString() == QLatin1String("json");
    // Editors use the same font as painting, so the text keeps its size when editing starts.
    field->setFont(json ? jsonFont() : textFont());
    field->setProperty(kRowProperty, index.row());
    field->setProperty(kColumnProperty, index.column());
    const QString columnId = index.data(QBTSheetEditorTableModel::ColumnIdRole).toString();
    const int row = index.row();
    // The row and column id are captured by value. Each keystroke goes to the controller at once,
    // and the final text reaches the model later through setModelData.
    connect(field, &QLineEdit::textEdited, this,
            [this, row, columnId](const QString& text) { m_controller.cellTextDidChange(row, columnId, text); });
    return field;
}

void QBTSheetEditorCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // A field already being typed into keeps its text (the model follows it keystroke by keystroke).
        if (!field->isModified())
            field->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void QBTSheetEditorCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // The model's setData hands the text to the controller, which ends the cell edit.
        model->setData(index, field->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void QBTSheetEditorCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The editor covers the whole cell rectangle, with no inset.
    editor->setGeometry(option.rect);
}

bool QBTSheetEditorCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(object);
    if (field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = field->property(kRowProperty).toInt();
        const int column = field->property(kColumnProperty).toInt();
        const int rows = int(m_controller.numberOfRows());
        const int columns = int(m_controller.orderedColumnNames().size());
        // With 3 columns and 5 rows, Tab in column 2 of rows 0 to 3 moves on. In row 4, or in any
        // other column, Tab falls through to the default handling.
        if (key == Qt::Key_Tab && column == columns - 1 && row < rows - 1) {
            // The commit comes before the close, so the typed text reaches the model before the
            // editor goes away and another row is edited.
            emit commitData(field);
            emit closeEditor(field, NoHint);
            emit tabToNextRow(row);
            return true;
        }
        if (key == Qt::Key_Backtab && column == 0 && row > 0) {
            emit commitData(field);
            emit closeEditor(field, NoHint);
            emit backtabToPreviousRow(row);
            return true;
        }
    }
    // Other keys and events get QStyledItemDelegate's usual handling, such as commit on Return,
    // cancel on Escape and ordinary tabbing.
    return QStyledItemDelegate::eventFilter(object, event);
}
