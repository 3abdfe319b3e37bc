#include "QBTInspectorTopBox.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

TEST(QBTInspectorTopBoxTest, DrawsNothingWithoutATitleToShow)
{
    // Not even the group box's frame: every pixel is the window's.
    const struct {
        const char* what;
        QString title;
        QBTInspectorTopBox::TitlePosition position;
    } rows[] = {{"empty title", QString(), QBTInspectorTopBox::AtTop},
                {"no title position", QStringLiteral("Layout"), QBTInspectorTopBox::NoTitle}};
    const QColor background = ZWRGBColor(0.2, 0.6, 0.4);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* box = new QBTInspectorTopBox(row.title);
        box->setTitlePosition(row.position);
        HostWindow host(box, QSize(160, 60), QSize(160, 60), background);
        const uint32_t expected = over({background});
        EXPECT_TRUE(pixelsWhere(grabShown(box), [&](uint32_t argb) { return !nearARGB(argb, expected); }).isEmpty());
    }
}

TEST(QBTInspectorTopBoxTest, DrawsItsTitleAndARuleThreePointsUnderIt)
{
    // The title's line box starts 2 points from the top at x = 14; the rule (grey 0.1 at 0.3, 0.9
    // wide) lies 3 points under the line box, across the whole width.
    auto* box = new QBTInspectorTopBox(QStringLiteral("Layout"));
    HostWindow host(box, QSize(200, 60), QSize(200, 60), Qt::white);
    const QFontMetricsF metrics(ZWSystemFontOfSize(11, QFont::Bold));
    const double ruleY = 2 + metrics.height() + 3;
    const QImage grab = grabShown(box);
    const double ratio = pixelRatio();

    // The rule, in a column right of the title: the darkest pixel is on the rule's row, and it is the
    // rule's colour at its coverage (at least 0.45 of a pixel).
    int darkestRow = -1;
    int darkest = 256;
    for (int y = 0; y < grab.height(); ++y) {
        const int red = qRed(pixelAt(grab, QPointF(190, (y + 0.5) / ratio)));
        if (red < darkest) {
            darkest = red;
            darkestRow = y;
        }
    }
    EXPECT_NEAR((darkestRow + 0.5) / ratio, ruleY, 1.0);
    EXPECT_LE(darkest, 255 - int(0.45 * 0.3 * 0.9 * 255));
    EXPECT_EQ(qRed(pixelAt(grab, QPointF(190, ruleY + 2))), 255);
    EXPECT_EQ(qRed(pixelAt(grab, QPointF(190, ruleY - 2))), 255);
    EXPECT_EQ(qRed(pixelAt(grab, QPointF(5, ruleY))), darkest) << "the rule runs from the left edge";

    // The title: dark blue ink above the rule, where the same text drawn plainly at (14, 2) shows.
    const auto isTitle = [](uint32_t argb) { return qRed(argb) < 160 && qBlue(argb) > qRed(argb); };
    const QRect title = pixelsWhere(grab.copy(0, 0, grab.width(), int(std::floor((ruleY - 1.5) * ratio))), isTitle);
    const QRect expected = referenceTextPixels(QStringLiteral("Layout"), ZWSystemFontOfSize(11, QFont::Bold),
                                               ZWRGBColor(0.08, 0.12, 0.28, 0.82), QPointF(14, 2), QSize(200, 60),
                                               Qt::white, isTitle);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(title.left(), expected.left());
    EXPECT_EQ(title.top(), expected.top());
    EXPECT_EQ(title.bottom(), expected.bottom());
}
