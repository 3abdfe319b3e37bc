#include "ZWBezierPathHelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ZWBezierPathHelpersTest, RoundedRectCornersAreQuarterCirclesOfTheRoundingAtMostHalfTheShorterSide)
{
    // Whether a point near a corner is inside tells the corner's radius: the point at 45 degrees from
    // the corner circle's centre, just inside or just outside a circle of radius r.
    const auto insideCornerArc = [](const QPainterPath& path, const QRectF& rect, double r, double beyond) {
        const double d = (r + beyond) / std::sqrt(2.0);
        return path.contains(QPointF(rect.left() + r - d, rect.top() + r - d));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        QRectF rect;
        double rounding;
        double radius; // expected; 0 for square corners
    } rows[] = {
        {"rounding 5", QRectF(0, 0, 40, 30), 5, 5},
        {"rounding beyond half the height", QRectF(0, 0, 40, 6), 5, 3},
        {"no rounding", QRectF(0, 0, 40, 30), 0, 0},
        {"negative rounding", QRectF(0, 0, 40, 30), -4, 0},
        {"rounding not a number", QRectF(0, 0, 40, 30), nan, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QPainterPath path = ZWBezierPathWithRoundedRect(row.rect, row.rounding);
        EXPECT_EQ(path.boundingRect(), row.rect);
        if (row.radius > 0) {
            EXPECT_TRUE(insideCornerArc(path, row.rect, row.radius, -0.1));
            EXPECT_FALSE(insideCornerArc(path, row.rect, row.radius, 0.1));
        } else {
            EXPECT_TRUE(path.contains(row.rect.topLeft() + QPointF(0.05, 0.05)));
        }
    }
    EXPECT_TRUE(ZWBezierPathWithRoundedRect(QRectF(0, 0, 0, 10), 3).isEmpty());
    EXPECT_TRUE(ZWBezierPathWithRoundedRect(QRectF(0, 0, 10, -2), 3).isEmpty());
}
