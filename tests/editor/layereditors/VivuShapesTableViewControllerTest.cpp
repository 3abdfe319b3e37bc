/*
 * Checks the shapes table controller on its own: how rows map to shape indexes, which selection
 * changes reach its delegate, that each button and menu item forwards to the delegate, and the
 * swatch and preview pictures it draws. The fixture fills a node with three squares A, B and C,
 * gives the table a recording delegate, shows its view in a test window and only then hands it the
 * node. The table lists the last shape first, so row 0 is C and row 2 is A.
 */
#include "EditorTestSupport.h"
#include "ShapesTestSupport.h"
#include "VivuShapesNode.h"
#include "VivuShapesTableDelegate.h"
#include "VivuShapesTableViewController.h"
#include "VivuTorvixPattern.h"
#include "ZWSegmentedControl.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Records each delegate call by name, so a test can check the order they arrive in.
class RecordingTableDelegate : public VivuShapesTableDelegate {
public:
    void shapesTableSelectionDidChange(VivuShapesTableViewController*) override { calls << QStringLiteral("selection"); }
    void shapesTableDeleteSelection(VivuShapesTableViewController*) override { calls << QStringLiteral("delete"); }
    void shapesTableExport(VivuShapesTableViewController*) override { calls << QStringLiteral("export"); }
    void shapesTableImport(VivuShapesTableViewController*) override { calls << QStringLiteral("import"); }
    void shapesTableDuplicateSelection(VivuShapesTableViewController*) override { calls << QStringLiteral("duplicate"); }
    void shapesTableCopySelection(VivuShapesTableViewController*) override { calls << QStringLiteral("copy"); }
    void shapesTablePaste(VivuShapesTableViewController*) override { calls << QStringLiteral("paste"); }
    QStringList calls;
};

// A table of three shapes A, B, C (C drawn last) on its own window.
class VivuShapesTableViewControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        node->setShapes({a, b, c});
        table = std::make_unique<VivuShapesTableViewController>();
        table->setDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(table->view(), table->view()->size());
        table->setShapesArray(node);
        EditorSettle();
    }
    void TearDown() override
    {
        window.reset();
        table.reset();
    }
    // Clicks the centre of column 2 of a row; it doesn't scroll first, since three rows fit in
    // view.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView* view = table->tableView();
        const QRect cell = view->visualRect(view->model()->index(row, 2));
        EditorInput::click(view->viewport(), cell.center(), Qt::LeftButton, modifiers);
        EditorSettle();
    }

    ZWStyledShapePtr a = makeSquare(0, 0, 10, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    ZWStyledShapePtr b = makeSquare(5, 5, 10, ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    ZWStyledShapePtr c = makeSquare(9, 9, 10, ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    std::shared_ptr<VivuShapesNode> node = std::make_shared<VivuShapesNode>();
    RecordingTableDelegate delegate;
    std::unique_ptr<VivuShapesTableViewController> table;
    std::unique_ptr<EditorTestWindow> window;
};

TEST_F(VivuShapesTableViewControllerTest, RowsShowTheTopShapeFirstAndSelectionsMapRowsToIndexes)
{
    QAbstractItemModel* model = table->tableView()->model();
    ASSERT_EQ(model->rowCount(), 3);
    QStringList titles;
    for (int row = 0; row < 3; ++row)
        titles << model->index(row, 2).data().toString();
    // Titles count from the bottom shape, so row 0, the top, reads Shape 3.
    EXPECT_EQ(titles, (QStringList{"Shape 3", "Shape 2", "Shape 1"}));
    // What the table shows: the first row's swatch is the blue of C, the last row's the red of A.
    QTableView* view = table->tableView();
    const QImage shown = EditorGrab(view->viewport());
    for (const auto& [row, colour] : {std::pair{0, 0xff0000ffu}, std::pair{2, 0xffff0000u}}) {
        const QRect cell = view->visualRect(model->index(row, 1));
        // Centres the 44 × 40 style picture in the cell and adds the swatch centre (9.25, 21.25),
        // which is 1.5 + 15.5/2 and 13.5 + 15.5/2. The point is then scaled by the grab's pixel
        // ratio.
        const QPointF swatchCentre(cell.x() + (cell.width() - 44) / 2.0 + 9.25, cell.y() + (cell.height() - 40) / 2.0 + 21.25);
        const double ratio = shown.devicePixelRatio();
        EXPECT_EQ(EditorGrabPixel(shown, QPoint(int(swatchCentre.x() * ratio), int(swatchCentre.y() * ratio))), colour)
            << row;
    }

    // Chosen by the owner: the last row, and the delegate hears nothing.
    table->setSelection({0});
    // Index 0 is the bottom shape, so it selects the last row, row 2.
    EXPECT_EQ(table->tableView()->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(table->selection(), QList<qint64>{0});
    EXPECT_TRUE(delegate.calls.isEmpty());

    // Chosen by the user: the delegate is told; shapes come in row order.
    clickRow(0);
    clickRow(2, Qt::ControlModifier);
    // Each user click gives one selection call.
    EXPECT_EQ(delegate.calls, (QStringList{"selection", "selection"}));
    EXPECT_EQ(table->selection(), (QList<qint64>{0, 2}));
    // selection() lists indexes 0 and 2, while selectedShapes() follows the rows: C from row 0,
    // then A from row 2.
    EXPECT_EQ(table->selectedShapes(), (QList<ZWStyledShapePtr>{c, a}));

    // The list shrinks under the selection before the rows are set again.
    node->setShapes({a, b});
    // Shrinking the list to two drops the old selection at once, before setShapesArray is called
    // again.
    EXPECT_TRUE(table->selection().isEmpty());
    EXPECT_TRUE(table->selectedShapes().isEmpty());
    table->setShapesArray(node);
    // Two rows now, with B at the top.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("Shape 2"));
}

TEST_F(VivuShapesTableViewControllerTest, ButtonAndMenuItemsGoToTheDelegateInTheirOrder)
{
    // Segment 0 of the tools control opens the actions menu.
    QMenu* menu = table->toolsControl()->menuForSegment(0);
    ASSERT_EQ(menu, table->actionsMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Export Selected To File...", "Import Shapes From File...", "-", "Copy Selected",
                                   "Paste", "-", "Duplicate Selected"}));
    // Triggers every action in menu order and then the delete button, so the recorded calls keep
    // that order.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->trigger();
    QAbstractButton* remove = table->deleteButton();
    EditorInput::click(remove, QPointF(remove->width() / 2.0, remove->height() / 2.0));
    EditorSettle();
    EXPECT_EQ(delegate.calls, (QStringList{"export", "import", "copy", "paste", "duplicate", "delete"}));
}

TEST_F(VivuShapesTableViewControllerTest, SwatchesShowFillPatternAndStroke)
{
    // The swatch's square is (1.5, 13.5, 15.5, 15.5) in the picture's points; the ring lies 24 points right.
    const QPointF centre(9.25, 21.25);
    // Count before the three new shapes below, each of which should add one cached picture.
    const qsizetype shownRows = table->cachedStyleCount();
    auto solid = makeSquare(0, 0, 10, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    const QImage red = table->styleImageForShape(solid);
    EXPECT_EQ(red.deviceIndependentSize(), QSizeF(44, 40));
    EXPECT_EQ(pixelAtPoint(red, centre), QColor(Qt::red));
    // Stroke style 0: nothing right of the swatch's shadow.
    auto ringArea = [](const QImage& image) {
        int shown = 0;
        for (double x = 27; x < 43; x += 0.5)
            for (double y = 8; y < 32; y += 0.5)
                shown += pixelAtPoint(image, QPointF(x, y)).alpha() > 0;
        return shown;
    };
    EXPECT_EQ(ringArea(red), 0);
    auto stroked = makeSquare(0, 0, 10, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    stroked->setStrokeStyle(ZWStyledShape::StrokeSolid);
    stroked->setStrokeColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    // A solid blue stroke puts something in that area.
    EXPECT_GT(ringArea(table->styleImageForShape(stroked)), 0);

    auto patterned = makeSquare(0, 0, 10, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    auto pattern = std::make_shared<VivuTorvixPattern>();
    pattern->setBackgroundColor(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    pattern->setForegroundColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    patterned->setFillPattern(pattern);
    patterned->setFillStyle(ZWStyledShape::FillPattern);
    const QImage halves = table->styleImageForShape(patterned);
    EXPECT_EQ(pixelAtPoint(halves, QPointF(4.5, 26)), QColor(Qt::green));    // lower left: background
    EXPECT_EQ(pixelAtPoint(halves, QPointF(14, 16.5)), QColor(Qt::blue));    // upper right: foreground

    // Pictures are kept per shape until the list is set again.
    EXPECT_EQ(table->cachedStyleCount(), shownRows + 3);
    // A second request for the same shape returns the cached image with the same cache key.
    EXPECT_EQ(table->styleImageForShape(solid).cacheKey(), red.cacheKey());
    table->setShapesArray(node);
    // Setting the list again empties the cache.
    EXPECT_EQ(table->cachedStyleCount(), 0);
}

TEST_F(VivuShapesTableViewControllerTest, PreviewStrokesTheOutlineAndLeavesAShapeWithoutBoundsEmpty)
{
    const QImage square = table->previewImageForShape(makeSquare(0, 0, 100, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1)));
    // Preview pictures are 50 × 30 points.
    EXPECT_EQ(square.deviceIndependentSize(), QSizeF(50, 30));
    // The shape's bounds fit 48 × 28 points around the picture's centre (25, 15).
    const QRectF bounds = VivuShapesNode::boundsForCurveList(makeSquare(0, 0, 100, ZWColor()).get());
    ASSERT_GT(bounds.width(), 0);
    // Half the side in preview points. For 100 × 100 bounds, the larger ratio is 100/28 ≈ 3.57, so
    // half ≈ 14 and the sides are sought at x 11 and 39 and y 1 and 29.
    const double half = 50 / std::max(bounds.width() / 48, bounds.height() / 28);
    // Lowest lightness among pixels with alpha above 50 within one point of p, sampled every half
    // point. It returns 510, above any lightness, when no pixel qualifies.
    auto darkest = [&](QPointF p) {
        int lightest = 255 * 2;
        for (double dx = -1; dx <= 1; dx += 0.5)
            for (double dy = -1; dy <= 1; dy += 0.5) {
                const QColor pixel = pixelAtPoint(square, p + QPointF(dx, dy));
                if (pixel.alpha() > 50)
                    lightest = std::min(lightest, pixel.lightness());
            }
        return lightest;
    };
    for (const QPointF side : {QPointF(25 - half, 15), QPointF(25 + half, 15), QPointF(25, 15 - half), QPointF(25, 15 + half)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(side.x()).arg(side.y()).toStdString());
        EXPECT_LT(darkest(side), 110);
    }
    const QColor centre = pixelAtPoint(square, QPointF(25, 15));
    // The outline isn't filled, so the centre is nearly transparent or light.
    EXPECT_TRUE(centre.alpha() < 40 || centre.lightness() > 200) << centre.name(QColor::HexArgb).toStdString();

    // A default shape has no curves, and every pixel of its preview must be fully transparent.
    const QImage empty = table->previewImageForShape(std::make_shared<ZWStyledShape>());
    bool anything = false;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            anything = anything || qAlpha(empty.pixel(x, y)) != 0;
    EXPECT_FALSE(anything);
}

} // namespace
