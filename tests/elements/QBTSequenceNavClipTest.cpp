#include "ChromeTestStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTElementTypes.h"
#include "QBTSequenceNavClip.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWLog.h"
#include "ZWStyledOval.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

QRectF rectOf(const ZWStyledShapePtr& shape)
{
    const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape);
    const KMRect r = rect ? rect->kmRect() : KMRect{};
    return QRectF(r.x, r.y, r.w, r.h);
}

QList<ZWStyledShapePtr> shapesOf(const QBTSequenceNavClip& markers)
{
    return markers._contentLayer() ? markers._contentLayer()->shapesNode()->shapes() : QList<ZWStyledShapePtr>();
}

QList<ZWStyledShapePtr> dotsOf(const QBTSequenceNavClip& markers)
{
    QList<ZWStyledShapePtr> dots;
    for (const ZWStyledShapePtr& shape : shapesOf(markers)) {
        if (std::dynamic_pointer_cast<ZWStyledOval>(shape))
            dots.append(shape);
    }
    return dots;
}

const QRectF kFrame(0, 1000, 640, 28);

} // namespace

// Four pages on a light screen: a 112 px row of 16 px dots centred in the frame, the page in editing
// darker than the others; the frame's height comes from heightInPoints.
TEST(PageMarkers, DotsAreCentredOnePerPage)
{
    ChromeStage stage(QSizeF(640, 1136));
    stage.container->pages = 4;
    auto markers = stage.add<QBTSequenceNavClip>(QStringLiteral("page markers"));
    EXPECT_EQ(markers->heightInPoints(), 14.0);
    EXPECT_EQ(markers->numberOfPages(), 4);
    markers->applySuggestedLayoutSize(QSizeF(640, 500), 6);
    EXPECT_EQ(markers->sizeAfterLayout(),
              QSizeF(640, std::round(14 * QBTMobileScreenFormatPixelsPerPoint(6))));

    markers->setCurrentStorypoint(1);
    markers->applyLayoutFrame(kFrame);
    const QList<ZWStyledShapePtr> dots = dotsOf(*markers);
    ASSERT_EQ(dots.size(), 4);
    EXPECT_EQ(shapesOf(*markers).size(), 4); // style 0: nothing behind them
    const double xs[] = {264, 296, 328, 360};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rectOf(dots[i]), QRectF(xs[i], 1006, 16, 16)) << i;
        EXPECT_EQ(dots[i]->fillColor(), ZWColor::colorWithWhite(0, i == 1 ? 0.7 : 0.33)) << i;
    }
    EXPECT_EQ(markers->layoutFrame(), kFrame);
    EXPECT_EQ(markers->_textLayer()->textNode()->text(), QString());

    // A page outside the range highlights none.
    markers->setCurrentStorypoint(7);
    markers->applyLayoutFrame(kFrame);
    for (const ZWStyledShapePtr& dot : dotsOf(*markers))
        EXPECT_EQ(dot->fillColor(), ZWColor::colorWithWhite(0, 0.33));
}

// One page or none draws no dots, but the plate of styles 1 and 2 fills the frame all the same; on a
// dark screen style 1 turns the plate dark and the dots white.
TEST(PageMarkers, PlatesWithoutDotsAndDarkScreens)
{
    ChromeStage stage(QSizeF(640, 1136));
    auto markers = stage.add<QBTSequenceNavClip>(QStringLiteral("page markers"));
    for (qint64 pages : {0, 1}) {
        stage.container->pages = pages;
        for (quint64 style : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << pages << " pages, style " << style);
            markers->setNavVisualStyle(style);
            markers->applyLayoutFrame(kFrame);
            const QList<ZWStyledShapePtr> shapes = shapesOf(*markers);
            EXPECT_TRUE(dotsOf(*markers).isEmpty());
            ASSERT_EQ(shapes.size(), style == 0 ? 0 : 1);
            if (style != 0) {
                EXPECT_EQ(rectOf(shapes[0]), kFrame);
                EXPECT_EQ(shapes[0]->fillStyle(), style == 1 ? 1u : 2u);
            }
        }
    }
    stage.container->pages = 3;
    stage.screen->dark = true;
    markers->setNavVisualStyle(1);
    markers->applyLayoutFrame(kFrame);
    const QList<ZWStyledShapePtr> shapes = shapesOf(*markers);
    ASSERT_EQ(shapes.size(), 4);
    EXPECT_EQ(shapes[0]->fillColor(), ZWColor::colorWithWhite(0, 0.66));
    EXPECT_EQ(shapes[1]->fillColor(), ZWColor::colorWithWhite(1, 0.8));
    EXPECT_EQ(shapes[2]->fillColor(), ZWColor::colorWithWhite(1, 0.35));
}

// Type 2 draws the same light plate and black "N / N" label on light and dark screens, whatever the
// style; the label sits at (x + round(0.3 h), y + round(0.13 h)). Type 3 draws nothing.
TEST(PageMarkers, PageNumberPlateIsTheSameOnEveryScreen)
{
    ChromeStage stage(QSizeF(640, 1136));
    stage.container->pages = 4;
    auto markers = stage.add<QBTSequenceNavClip>(QStringLiteral("page markers"));
    markers->setNavType(QBTSequenceNavClip::NavTypePageNumber);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        stage.screen->dark = dark;
        markers->setNavVisualStyle(dark ? 2 : 1);
        markers->applyLayoutFrame(kFrame);
        const QList<ZWStyledShapePtr> shapes = shapesOf(*markers);
        ASSERT_EQ(shapes.size(), 1);
        EXPECT_EQ(rectOf(shapes[0]), kFrame);
        EXPECT_EQ(shapes[0]->fillColor(), ZWColor::colorWithWhite(1, 0.6));
        const auto label = markers->_textLayer();
        EXPECT_EQ(label->textNode()->text(), QStringLiteral("N / N"));
        EXPECT_EQ(label->textNode()->textColor(), ZWColor::colorWithWhite(0, 0.5));
        const auto* transform = dynamic_cast<VivuLayerTransformNode*>(label->transformNode().get());
        ASSERT_TRUE(transform);
        EXPECT_EQ(transform->anchorPoint(), QPointF(0, 0));
        EXPECT_EQ(transform->centerPoint(), QPointF(8, 1004));
    }
    markers->setNavType(QBTSequenceNavClip::NavTypeNone);
    markers->applyLayoutFrame(kFrame);
    EXPECT_TRUE(shapesOf(*markers).isEmpty());
    EXPECT_EQ(markers->_textLayer()->textNode()->text(), QString());
}

// Style 2's shade deepens toward the bottom edge: the rendered bottom row is darker than the top row.
TEST(PageMarkers, ShadeIsDarkerAtTheBottom)
{
    ChromeStage stage(QSizeF(640, 1136));
    stage.container->pages = 1;
    auto markers = stage.add<QBTSequenceNavClip>(QStringLiteral("page markers"));
    markers->setNavVisualStyle(2);
    markers->applyLayoutFrame(kFrame);
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 990, 640, 40));
    ASSERT_TRUE(picture);
    const uint32_t top = pixelAt(*picture, 100, 10);
    const uint32_t bottom = pixelAt(*picture, 100, 37);
    EXPECT_GT(qAlpha(bottom), qAlpha(top) + 60) << describeARGB(top).toStdString() << " "
                                                << describeARGB(bottom).toStdString();
    EXPECT_EQ(pixelAt(*picture, 100, 2), 0u); // above the frame
}

// The round variant lays up to 32 dots along an arc of radius 160 px about the canvas centre, the row
// centred straight above it; 33 pages start at the first step.
TEST(PageMarkers, RoundFaceDotsFollowTheArc)
{
    ChromeStage stage(QSizeF(360, 360));
    auto markers = stage.add<QBTRoundScreenSequenceNavClip>(QStringLiteral("page markers"));
    markers->applySuggestedLayoutSize(QSizeF(10, 10), 0x2000);
    EXPECT_EQ(markers->sizeAfterLayout().width(), 360);
    const auto angleOf = [](const ZWStyledShapePtr& dot) {
        const QRectF r = rectOf(dot);
        return std::atan2(r.y() - 180, r.x() - 180) * 180 / std::numbers::pi;
    };
    stage.container->pages = 32;
    markers->applyLayoutFrame(QRectF(0, 0, 360, 20));
    QList<ZWStyledShapePtr> dots = dotsOf(*markers);
    ASSERT_EQ(dots.size(), 32);
    EXPECT_NEAR(angleOf(dots.first()), -220.78125 + 360, 1e-9); // atan2 answers −180 … 180
    EXPECT_NEAR(angleOf(dots.last()), 40.78125, 1e-9);
    EXPECT_EQ(rectOf(dots.first()).size(), QSizeF(13, 13));
    EXPECT_NEAR(std::hypot(rectOf(dots[5]).x() - 180, rectOf(dots[5]).y() - 180), 160, 1e-9);

    stage.container->pages = 33;
    markers->applyLayoutFrame(QRectF(0, 0, 360, 20));
    dots = dotsOf(*markers);
    ASSERT_EQ(dots.size(), 33);
    // q = 0 and an odd count: the first dot one step past −225 degrees, the middle one a step past straight up.
    EXPECT_NEAR(angleOf(dots.first()), -225 + 8.4375 + 360, 1e-9);
    EXPECT_NEAR(angleOf(dots[16]), -90 + 8.4375, 1e-9);
}

// Archives: the keys of today, a stand-in's "QBT::navType" without a height (type kept, 14 points), a
// single-layer element coming back with both layers, and round trips of both classes.
TEST(PageMarkers, Archives)
{
    QBTElementsRegisterTypes();
    auto legacy = PlinthReadArchiveWrittenAs<QBTSequenceNavClip>(
        QStringLiteral("QBTSequenceNavClip"), [](ZWCoder& coder) { coder.encodeInt64(2, QStringLiteral("QBT::navType")); });
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->navType(), 2u);
    EXPECT_EQ(legacy->heightInPoints(), 14.0);
    auto current = PlinthReadArchiveWrittenAs<QBTSequenceNavClip>(QStringLiteral("QBTSequenceNavClip"), [](ZWCoder& coder) {
        coder.encodeInt64(3, QStringLiteral("QBT::seqNavType"));
        coder.encodeInt64(2, QStringLiteral("QBT::navType"));
        coder.encodeDouble(20, QStringLiteral("QBT::pointsH"));
    });
    ASSERT_TRUE(current);
    EXPECT_EQ(current->navType(), 3u);
    EXPECT_EQ(current->heightInPoints(), 20.0);
    // A height that is no length keeps the initial one, logged.
    for (double bad : {std::nan(""), -3.0, HUGE_VAL}) {
        ZWLogCapture log;
        auto damaged = PlinthReadArchiveWrittenAs<QBTSequenceNavClip>(
            QStringLiteral("QBTSequenceNavClip"), [&](ZWCoder& coder) { coder.encodeDouble(bad, QStringLiteral("QBT::pointsH")); });
        ASSERT_TRUE(damaged);
        EXPECT_EQ(damaged->heightInPoints(), 14.0);
        EXPECT_TRUE(log.contains(QStringLiteral("QBT::pointsH"))) << log.lines().join(QLatin1Char('\n')).toStdString();
    }

    ChromeStage stage(QSizeF(640, 1136));
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        QBTSequenceNavClipPtr markers = round ? stage.add<QBTRoundScreenSequenceNavClip>(QStringLiteral("round"))
                                              : stage.add<QBTSequenceNavClip>(QStringLiteral("markers"));
        markers->setNavType(2);
        markers->setNavVisualStyle(1);
        markers->setHeightInPoints(18);
        markers->setCurrentStorypoint(3);
        auto back = PlinthRoundTrip<QBTSequenceNavClip>(markers);
        ASSERT_TRUE(back);
        EXPECT_EQ(&back->classInfo(), &markers->classInfo());
        EXPECT_EQ(back->navType(), 2u);
        EXPECT_EQ(back->navVisualStyle(), 1u);
        EXPECT_EQ(back->heightInPoints(), 18.0);
        EXPECT_EQ(back->currentStorypoint(), 0);
        const QByteArray archive = PlinthArchive(markers);
        EXPECT_TRUE(archive.contains("QBT::seqNavType"));
        EXPECT_FALSE(archive.contains("QBT::navType"));

        // An element of an older version held one layer.
        markers->subpatch()->removeLayer(markers->sublayers().first());
        ASSERT_EQ(markers->sublayers().size(), 1);
        auto migrated = PlinthUnarchiveAs<QBTSequenceNavClip>(PlinthArchive(markers));
        ASSERT_TRUE(migrated);
        const QList<VivuLayerPtr> layers = migrated->sublayers();
        ASSERT_EQ(layers.size(), 2);
        EXPECT_EQ(layers[0]->name(), QStringLiteral("text"));
        EXPECT_EQ(layers[1]->name(), QStringLiteral("shape"));
        EXPECT_TRUE(migrated->_textLayer());
        EXPECT_TRUE(migrated->_contentLayer());
    }
}
