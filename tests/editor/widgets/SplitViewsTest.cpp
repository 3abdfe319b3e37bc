#include "QBTDocumentSplitView.h"
#include "WidgetKitTestSupport.h"
#include "ZWSimpleColoredSplitView.h"
#include "ZWWidgetDrawing.h"

#include <gtest/gtest.h>
#include <thread>

using namespace WidgetKitTest;

namespace {

QWidget* whitePane()
{
    auto* pane = new QWidget;
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pane->setPalette(palette);
    pane->setAutoFillBackground(true);
    return pane;
}

} // namespace

TEST(ZWSimpleColoredSplitViewTest, DividerIsOnePointInItsColour)
{
    auto* split = new ZWSimpleColoredSplitView(Qt::Horizontal);
    split->addWidget(whitePane());
    split->addWidget(whitePane());
    HostWindow host(split, QSize(101, 40), QSize(101, 40), Qt::black);
    // A divider this thin takes the mouse a little beyond what it shows: it shows its contents.
    QSplitterHandle* handle = split->handle(1);
    const QRect divider = handle->contentsRect().translated(handle->pos());
    EXPECT_EQ(divider.width(), 1);
    EXPECT_EQ(divider.height(), 40);
    const double x = divider.x() + 0.5;
    expectSamples(grabShown(split), {{"divider, unset colour", {x, 20}, over({ZWGreyColor(0.3)})},
                                     {"left pane", {x - 1, 20}, over({Qt::white})},
                                     {"right pane", {x + 1, 20}, over({Qt::white})}});

    // The colour may come from another thread.
    std::thread([split] { split->setSplitterColor(Qt::red); }).join();
    EXPECT_EQ(split->splitterColor(), QColor(Qt::red));
    expectSamples(grabShown(split), {{"divider, red", {x, 20}, over({Qt::red})}});
}

TEST(QBTDocumentSplitViewTest, NearBlackFillShowsBetweenThePanes)
{
    // Over a black window: grey 0.05 at alpha 0.93 where no pane is (the divider, sampled away from
    // the grip the style draws in its middle); the panes draw over the fill.
    auto* split = new QBTDocumentSplitView(Qt::Horizontal);
    split->setHandleWidth(8);
    split->addWidget(whitePane());
    split->addWidget(whitePane());
    HostWindow host(split, QSize(120, 80), QSize(120, 80), Qt::black);
    const QRect divider = split->handle(1)->geometry();
    ASSERT_EQ(divider.width(), 8);
    const double x = divider.x() + 4;
    expectSamples(grabShown(split), {{"divider, top", {x, 3}, over({Qt::black, ZWGreyColor(0.05, 0.93)})},
                                     {"divider, bottom", {x, 76}, over({Qt::black, ZWGreyColor(0.05, 0.93)})},
                                     {"left pane", {x - 10, 40}, over({Qt::white})},
                                     {"right pane", {x + 10, 40}, over({Qt::white})}});
}
