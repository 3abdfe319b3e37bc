/*
 * Drives a list controller through adding, inserting, hiding and removing rows, and checks that
 * row views get their frames only when repack runs. row() wraps a coloured widget of a chosen
 * height in a ZWGCommonUIController. geometries() reads each row view's frame, and the grab
 * samples confirm which colour lands where.
 */
#include "EditorTestSupport.h"
#include "ZWGCommonUIController.h"
#include "ZWGListController.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<ZWGCommonUIController> row(int height, const QColor& colour)
{
    // The fill colour lets a grab tell the rows apart; the width of 50 gives way to the scroll
    // view's width on repack.
    auto* view = new QWidget;
    view->resize(50, height);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
    auto item = std::make_unique<ZWGCommonUIController>();
    item->setView(view);
    return item;
}

QList<QRect> geometries(const ZWGListController& list)
{
    QList<QRect> rects;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const QWidget* view = list.itemAtIndex(i)->view();
        // A hidden view reports an empty rect, so hidden rows stand apart from shown ones in the
        // expected lists.
        rects << (view->isHidden() ? QRect() : view->geometry());
    }
    return rects;
}

} // namespace

// Rows change the list only; a repack stacks the shown ones at the scroll view's width.
TEST(ZWGListController, RepackStacksTheShownRowsAtTheViewportWidth)
{
    EditorUseTestLook();
    auto list = ZWGListController::listController();
    list->setDrawsHorizontalLines(false);
    QSignalSpy repacks(list.get(), &ZWGListController::repacked);
    EditorTestWindow window(list->packIntoScrollView(), QSize(200, 100));
    list->appendItem(row(30, Qt::red));
    list->appendItem(row(40, Qt::green));
    list->insertItem(row(20, Qt::blue), 0);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(geometries(*list), (QList<QRect>{QRect(), QRect(), QRect()})) << "nothing shows before a repack";

    const qsizetype before = repacks.count();
    list->repack();
    EXPECT_EQ(repacks.count(), before + 1);
    // Blue, inserted at index 0, stacks first at y 0 with height 20, then red at 20 with 30, then
    // green at 50 with 40, for a document of 90.
    EXPECT_EQ(geometries(*list), (QList<QRect>{{0, 0, 200, 20}, {0, 20, 200, 30}, {0, 50, 200, 40}}));
    EXPECT_EQ(list->documentView()->height(), 90);
    const double ratio = EditorExpectedPixelRatio();
    // Scales a point to grab pixels, so at a ratio of 2 the sample (100, 30) becomes (200, 60).
    auto at = [ratio](int x, int y) { return QPoint(qRound(x * ratio), qRound(y * ratio)); };
    expectGrabSamples(window.content(), {{"first row", at(100, 10), 0xff0000ffu},
                                         {"second row", at(100, 30), 0xffff0000u},
                                         {"third row", at(100, 80), 0xff00ff00u}});

    list->itemAtIndex(1)->setHidden(true);
    EXPECT_TRUE(list->itemAtIndex(1)->view()->isVisible()) << "hiding waits for the repack";
    list->repack();
    // With red hidden, green moves up to y 20 and the document shrinks from 90 to 20 + 40 = 60.
    EXPECT_EQ(geometries(*list), (QList<QRect>{{0, 0, 200, 20}, QRect(), {0, 20, 200, 40}}));
    EXPECT_EQ(list->documentView()->height(), 60);

    QPointer<QWidget> removed = list->itemAtIndex(0)->view();
    list->removeItemAtIndex(0);
    // Only two rows remain after the first removal, so index 7 is out of range.
    list->removeItemAtIndex(7); // outside: nothing
    EXPECT_TRUE(removed.isNull()) << "a removed row takes its view";
    EXPECT_EQ(list->count(), 2);
    list->removeAllItems();
    list->repack();
    EXPECT_EQ(list->documentView()->height(), 0);
}
