#include "QBTTopLevelPanelHeaderView.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

TEST(QBTTopLevelPanelHeaderViewTest, GradientRunsFromTheStartColourAtTheTopToTheEndColourAtTheBottom)
{
    // A header 200 × 20 over black; the samples lie right of the title. The first and last pixel rows
    // are at most 1/40 of the way from the edges, within the tolerance of the edge colours.
    const struct {
        const char* what;
        bool dark;
        QColor start, end; // set by the owner, or none
        QColor top, bottom;
    } rows[] = {
        {"dark, made at the first drawing", true, {}, {}, ZWGreyColor(0.88, 0.12), ZWGreyColor(0.4, 0.1)},
        {"light, made at the first drawing", false, {}, {}, ZWGreyColor(1.0, 0.15), ZWGreyColor(0.73, 0.05)},
        {"the owner's colours", true, ZWRGBColor(1, 0, 0, 0.5), ZWRGBColor(0, 0, 1, 0.5), ZWRGBColor(1, 0, 0, 0.5),
         ZWRGBColor(0, 0, 1, 0.5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* header = new QBTTopLevelPanelHeaderView;
        header->setUsesDarkStyle(row.dark);
        header->setTitle(QStringLiteral("Timeline"));
        if (row.start.isValid()) {
            header->setStartColor(row.start);
            header->setEndColor(row.end);
        }
        HostWindow host(header, QSize(200, 20), QSize(200, 20), Qt::black);
        const double bottomRow = 20 - 1 / pixelRatio(); // the last row of device pixels
        expectSamples(grabShown(header), {{"top row", {190, 0}, over({Qt::black, row.top})},
                                          {"bottom row", {190, bottomRow}, over({Qt::black, row.bottom})}});
        EXPECT_EQ(header->startColor(), row.top);
        EXPECT_EQ(header->endColor(), row.bottom);
    }
}

TEST(QBTTopLevelPanelHeaderViewTest, TitleStandsSevenPointsInAndFivePointsUp)
{
    // The title's line box has its bottom left corner at (7, 5) counted from the bottom left; its
    // ink is where the font puts it on that line. Over black, the title's pixels are the bright ones
    // (grey 1.0 at 0.6 opacity, the gradient is below 0.11).
    auto* header = new QBTTopLevelPanelHeaderView;
    header->setUsesDarkStyle(true);
    const QString title = QStringLiteral("HEADER");
    header->setTitle(title);
    HostWindow host(header, QSize(200, 30), QSize(200, 30), Qt::black);
    const QFontMetricsF metrics(ZWSystemFontOfSize(11, QFont::DemiBold));
    const QRectF ink = metrics.tightBoundingRect(title);
    const double baseline = 30 - 5 - metrics.descent();
    const double ratio = pixelRatio();
    const QRect bright = pixelsWhere(grabShown(header), [](uint32_t argb) { return qRed(argb) > 110; });
    ASSERT_FALSE(bright.isEmpty());
    EXPECT_NEAR(bright.left() / ratio, 7 + ink.left(), 1.0);
    EXPECT_NEAR((bright.bottom() + 1) / ratio, baseline + ink.bottom(), 1.0);
    EXPECT_NEAR(bright.top() / ratio, baseline + ink.top(), 1.0);
}
