#include "QBTTopLevelPanelHeaderView.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// The colour `t` of the way from `a` to `b`.
QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return ZWRGBColor(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                      lerp(a.alphaF(), b.alphaF()));
}

} // namespace

TEST(QBTTopLevelPanelHeaderViewTest, GradientRunsFromTheStartColourAtTheTopToTheEndColourAtTheBottom)
{
    // A header 200 × 20 over black; the samples lie right of the title, in the first and last rows of
    // device pixels, whose centres are half a pixel from the edges.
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
        const double half = 0.5 / pixelRatio() / 20; // of the way from an edge to the other
        expectSamples(grabShown(header),
                      {{"top row", {190, 0}, over({Qt::black, mix(row.top, row.bottom, half)})},
                       {"bottom row", {190, 20 - 1 / pixelRatio()}, over({Qt::black, mix(row.top, row.bottom, 1 - half)})}});
        EXPECT_EQ(header->startColor(), row.top);
        EXPECT_EQ(header->endColor(), row.bottom);
    }
}

TEST(QBTTopLevelPanelHeaderViewTest, TitleStandsSevenPointsInAndFivePointsUp)
{
    // The title's line box has its bottom left corner at (7, 5) counted from the bottom left. Over
    // black, the title's pixels are the bright ones (grey 1.0 at 0.6 opacity; the gradient is below
    // 0.11): they show exactly where the same text drawn plainly there shows.
    auto* header = new QBTTopLevelPanelHeaderView;
    header->setUsesDarkStyle(true);
    const QString title = QStringLiteral("HEADER");
    header->setTitle(title);
    HostWindow host(header, QSize(200, 30), QSize(200, 30), Qt::black);
    const QFont font = ZWSystemFontOfSize(11, QFont::DemiBold);
    const auto bright = [](uint32_t argb) { return qRed(argb) > 110; };
    const QRect shown = pixelsWhere(grabShown(header), bright);
    const QRect expected = referenceTextPixels(title, font, ZWGreyColor(1.0, 0.6),
                                               QPointF(7, 30 - 5 - QFontMetricsF(font).height()), QSize(200, 30),
                                               Qt::black, bright);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(shown.left(), expected.left());
    EXPECT_EQ(shown.top(), expected.top());
    EXPECT_EQ(shown.bottom(), expected.bottom());
}
