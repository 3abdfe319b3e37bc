// The track outline's rows and flag cells in a two-row outline, driven by the mouse: a flag acts once,
// after the outline has selected its row; rows draw the flat band, the style's selection or the rename
// hint depending on the outline's focus, checked against colours worked out by hand.

#include "EditorTestSupport.h"
#include "QBTHighlightingTableRowView.h"
#include "QBTSequenceOutlineView.h"
#include "QBTTrackFlagsTableCellView.h"
#include "ZWImageView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kRowHeight = 20;
constexpr int kNameColumnWidth = 20;
const QColor kHighlight(0, 128, 0);

// A panel with the outline (300 × 100: two rows of a 20-point name column and a flag column) over a
// text field that can take the focus away from it. The outline's background is black.
struct OutlineFixture {
    OutlineFixture()
    {
        model.setColumnCount(2);
        for (int row = 0; row < 2; ++row) {
            QList<QStandardItem*> items;
            for (int column = 0; column < 2; ++column) {
                auto* item = new QStandardItem;
                item->setSizeHint(QSize(kNameColumnWidth, kRowHeight));
                item->setEditable(false);
                items.append(item);
            }
            model.appendRow(items);
        }
        auto* panel = new QWidget;
        outline = new QBTSequenceOutlineView(panel);
        outline->setGeometry(0, 0, 300, 100);
        outline->setFrameShape(QFrame::NoFrame);
        outline->setHeaderHidden(true);
        outline->setRootIsDecorated(false);
        outline->setIndentation(0);
        outline->setUniformRowHeights(true);
        outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
        outline->setSelectionBehavior(QAbstractItemView::SelectRows);
        QPalette palette = outline->palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Highlight, kHighlight);
        outline->setPalette(palette);
        outline->setModel(&model);
        outline->header()->setMinimumSectionSize(0);
        outline->setColumnWidth(0, kNameColumnWidth);
        field = new QLineEdit(panel);
        field->setGeometry(0, 100, 300, 20);
        window = std::make_unique<EditorTestWindow>(panel, QSize(300, 120));
        EditorSettle();
    }

    QBTTrackFlagsTableCellView* addFlag(int row)
    {
        auto* cell = new QBTTrackFlagsTableCellView;
        outline->setIndexWidget(model.index(row, 1), cell);
        return cell;
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : outline->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QImage grabRow(int row) const { return EditorGrab(outline->viewport()).copy(rowPixels(row)); }
    static QRect rowPixels(int row)
    {
        const double ratio = EditorExpectedPixelRatio();
        return QRect(0, int(row * kRowHeight * ratio), int(300 * ratio), int(kRowHeight * ratio));
    }

    QStandardItemModel model;
    QBTSequenceOutlineView* outline = nullptr;
    QLineEdit* field = nullptr;
    std::unique_ptr<EditorTestWindow> window;
};

struct FlagClick {
    QObject* target = nullptr;
    ZWImageView* sender = nullptr;
    QList<int> selectedRowsThen;
};

} // namespace

TEST(QBTSequenceOutlineView, FlagCellsActOnceAfterTheOutlineHandledTheClick)
{
    OutlineFixture f;
    QObject target;
    QList<FlagClick> clicks;
    const auto record = [&](QObject* to, ZWImageView* sender) { clicks.append({to, sender, f.selectedRows()}); };
    QBTTrackFlagsTableCellView* first = f.addFlag(0);
    first->imageView()->setTarget(&target);
    first->imageView()->setAction(record);
    // A row without a flag: its image view has an action but no target.
    QBTTrackFlagsTableCellView* second = f.addFlag(1);
    second->imageView()->setAction(record);
    EditorSettle();

    const QPointF firstFlag(kNameColumnWidth + 40, kRowHeight * 0.5);
    EditorInput::click(f.outline->viewport(), firstFlag);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0].target, &target);
    EXPECT_EQ(clicks[0].sender, first->imageView());
    EXPECT_EQ(clicks[0].selectedRowsThen, QList<int>{0}); // the outline selected the row first

    // No target: the outline still selects, the flag does nothing.
    EditorInput::click(f.outline->viewport(), QPointF(kNameColumnWidth + 40, kRowHeight * 1.5));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(f.selectedRows(), QList<int>{1});

    // Below the last row.
    EditorInput::click(f.outline->viewport(), QPointF(kNameColumnWidth + 40, kRowHeight * 3.5));
    EXPECT_EQ(clicks.size(), 1);

    // A Control-click toggles the row's selection once: the flag does not run the outline's click again.
    EditorInput::click(f.outline->viewport(), firstFlag);
    ASSERT_EQ(f.selectedRows(), QList<int>{0});
    EditorInput::click(f.outline->viewport(), firstFlag, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_TRUE(f.selectedRows().isEmpty());

    // A right click is no click on the flag.
    EditorInput::click(f.outline->viewport(), firstFlag, Qt::RightButton);
    EXPECT_EQ(clicks.size(), 3);
}

namespace {

// The rows' selection as the outline shows it: the band when the outline has no focus, the style's
// selection with or without the hint when it has.
struct RowCase {
    const char* name;
    bool focused;
    bool hint;
};

QColor bandOverBlack()
{
    // (0.15, 0.34, 0.65) at alpha 0.65 over black.
    return QColor(qRound(0.15 * 0.65 * 255), qRound(0.34 * 0.65 * 255), qRound(0.65 * 0.65 * 255));
}

bool near(QRgb pixel, const QColor& colour)
{
    constexpr int tolerance = 3;
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The hint's light pixels (white at 0.42 over the green selection raises red); an empty rectangle when none.
QRectF lightPixels(const QImage& row)
{
    const double ratio = EditorExpectedPixelRatio();
    QRectF found;
    for (int y = 0; y < row.height(); ++y) {
        for (int x = 0; x < row.width(); ++x) {
            if (qRed(row.pixel(x, y)) > 40)
                found |= QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio);
        }
    }
    return found;
}

} // namespace

TEST(QBTHighlightingTableRowView, SelectionBandStyleSelectionAndRenameHint)
{
    const RowCase cases[] = {
        {"without focus: the flat band, no hint", false, true},
        {"with focus, hint enabled", true, true},
        {"with focus, no hint", true, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineFixture f;
        f.outline->setRowViewSource([&](const QModelIndex&) {
            auto row = std::make_unique<QBTHighlightingTableRowView>();
            row->setDisplaysHelpTextWhenEmphasized(c.hint);
            // The track outline's offset: twice the first column's width, plus 30.
            row->setHelpTextXOffset(2 * f.outline->columnWidth(0) + 30);
            return row;
        });
        EditorInput::click(f.outline->viewport(), QPointF(150, kRowHeight * 0.5));
        ASSERT_EQ(f.selectedRows(), QList<int>{0});
        if (!c.focused) {
            EditorInput::click(f.field, QPointF(5, 5));
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.field->hasFocus(); }));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return (QApplication::focusWidget() == f.outline) == c.focused; }));
        QBTHighlightingTableRowView* rowView = f.outline->rowViewForIndex(f.model.index(0, 1));
        ASSERT_NE(rowView, nullptr);
        EXPECT_EQ(rowView->isEmphasized(), c.focused);
        EditorSettle();

        const QImage row = f.grabRow(0);
        const QColor fill = c.focused ? kHighlight : bandOverBlack();
        // Inside the cells (the current cell may have the style's focus frame along its edges).
        for (const double x : {10.0, 35.0, 100.0, 250.0})
            EXPECT_PRED2(near, row.pixel(int(x * EditorExpectedPixelRatio()), int(5 * EditorExpectedPixelRatio())), fill) << x;
        const QRectF light = lightPixels(row);
        if (c.focused && c.hint) {
            // "Click here to rename" from x = 60 + 70, its box from 12 points above the row's bottom.
            EXPECT_NEAR(light.left(), 130.0, 1.5);
            EXPECT_GE(light.top(), kRowHeight - 12 - 0.5);
            EXPECT_LT(light.top(), kRowHeight - 12 + 4);
            EXPECT_GT(light.width(), 50.0);
        } else {
            EXPECT_TRUE(light.isEmpty()) << light.left() << "," << light.top();
        }
        // The second row is not selected: the outline's black.
        EXPECT_PRED2(near, f.grabRow(1).pixel(int(100 * EditorExpectedPixelRatio()), 5), QColor(Qt::black));
    }
}

TEST(QBTHighlightingTableRowView, ANewColumnWidthRepaintsTheRow)
{
    OutlineFixture f;
    f.outline->setRowViewSource([](const QModelIndex&) { return std::make_unique<QBTHighlightingTableRowView>(); });
    EditorSettle();
    QBTHighlightingTableRowView* rowView = f.outline->rowViewForIndex(f.model.index(1, 0));
    ASSERT_NE(rowView, nullptr);
    EXPECT_EQ(rowView->frame(), QRectF(0, kRowHeight, 300, kRowHeight));

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    f.outline->viewport()->installEventFilter(&counter);
    rowView->setColumnWidth(120);
    EXPECT_EQ(rowView->columnWidth(), 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    f.outline->viewport()->removeEventFilter(&counter);
}
