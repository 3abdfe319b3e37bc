/*
 * Tests the video element: its layout size without a movie, how a movie is scaled to fill the
 * element's frame, the pixels drawn on the canvas and the thumbnail size. It also covers archive
 * defaults and how a decoded element finds its movie layer again. The helper fetches the base
 * movie layer's transform node, whose scale and centre the checks read.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTVideoClip.h"
#include "VideoClipTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

// dynamic_cast gives null when the transform node is of another type; the tests dereference the
// result directly.
VivuLayerTransformNode* movieTransform(const QBTVideoClip& video)
{
    return dynamic_cast<VivuLayerTransformNode*>(video.baseMovieLayer()->transformNode().get());
}

} // namespace

// Without a movie the element lays out as 960 × 540; a 1920 × 1080 movie fills its frame, cut on the long
// side.
TEST(VideoClip, FillsItsFrame)
{
    registerClipTestTypes();
    auto loose = VivuLayer::create<QBTVideoClip>(QStringLiteral("loose"));
    EXPECT_EQ(loose->intrinsicContentRect(), QRectF(0, 0, 960, 540));

    ElementStage stage(QSizeF(500, 300));
    // With no movie, the layout size stays 960 × 540 and the movie transform is not scaled.
    auto empty = placeVideo(stage, QString(), QRectF(0, 0, 540, 540));
    EXPECT_EQ(empty->intrinsicContentRect(), QRectF(0, 0, 960, 540));
    EXPECT_DOUBLE_EQ(movieTransform(*empty)->scaleX(), 1.0);

    const QString movie = solidMovie(QStringLiteral("hd.mov"), QStringLiteral("1920x1080"));
    auto video = placeVideo(stage, movie, QRectF(0, 0, 200, 200));
    EXPECT_EQ(video->intrinsicContentRect(), QRectF(0, 0, 1920, 1080));
    // Fill takes the larger ratio: 200/1080 beats 200/1920, so the height fits the frame and the
    // width overhangs.
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleX(), 200.0 / 1080);
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleY(), 200.0 / 1080);
    video->applyLayoutFrame(QRectF(0, 0, 400, 100));
    // At 400 × 100, 400/1920 (about 0.208) beats 100/1080 (about 0.093), so the width fits now.
    // The centre is the frame's centre, (200, 50).
    EXPECT_DOUBLE_EQ(movieTransform(*video)->scaleX(), 400.0 / 1920);
    EXPECT_EQ(movieTransform(*video)->centerPoint(), QPointF(200, 50));
    EXPECT_EQ(video->layoutFrame(), QRectF(0, 0, 400, 100));

    const QImage thumbnail = video->thumbnailImage();
    // The thumbnail is 100 pixels high, and its width is 100 × 1920 / 1080, about 177.8, which
    // reads as 177.
    EXPECT_EQ(thumbnail.size(), QSize(177, 100));
}

// On the canvas a frame of the movie fills the element's frame.
TEST(VideoClip, ShowsTheMovieInItsFrame)
{
    ElementStage stage(QSizeF(300, 260));
    const QString movie = solidMovie(QStringLiteral("hd.mov"), QStringLiteral("1920x1080"));
    placeVideo(stage, movie, QRectF(50, 20, 200, 200));
    // Frame 0 at 4 bytes per pixel; the reference colour is the pixel at row 540, column 960.
    const QByteArray frame = ffmpegFrames(movie, {0}, 1920 * 1080 * 4).value(0);
    ASSERT_EQ(frame.size(), 1920 * 1080 * 4);
    const uint32_t colour = *reinterpret_cast<const uint32_t*>(frame.constData() + (540 * 1920 + 960) * 4);
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 300, 260));
    ASSERT_TRUE(picture);
    // The frame spans (50, 20) to (250, 220), so the corner samples lie just inside it, and (150,
    // 240) lies below it and reads 0.
    expectPixelSamples(*picture, {{"centre", QPoint(150, 120), colour},
                                  {"top left", QPoint(51, 21), colour},
                                  {"bottom right", QPoint(248, 218), colour},
                                  {"below", QPoint(150, 240), 0}});
}

// Archives without the keys give none and NO; an element whose owned layers lost the movie's role finds
// its movie layer again, logging once.
TEST(VideoClip, DecodingDefaultsAndTheMovieLayerFoundAgain)
{
    registerClipTestTypes();
    // An archive that writes no keys decodes with a null path and with loop and letterbox both
    // off.
    auto bare = PlinthReadArchiveWrittenAs<QBTVideoClip>(QStringLiteral("QBTVideoClip"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->originalPath().isNull());
    EXPECT_FALSE(bare->loopVideo());
    EXPECT_FALSE(bare->letterboxVideo());

    ElementStage stage(QSizeF(300, 200));
    auto video = placeVideo(stage, QString(), QRectF(0, 0, 100, 100));
    video->setLoopVideo(true);
    video->setOriginalPath(QStringLiteral("/movies/original.avi"));
    // Emptying the owned layers before the round trip makes the decoded element rebuild its movie
    // layer. setupOwnedLayersIfNeeded, run in another stage, logs that rebuild once.
    video->setOwnedLayers({});
    auto decoded = PlinthRoundTrip<QBTVideoClip>(video);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->loopVideo());
    EXPECT_EQ(decoded->originalPath(), QStringLiteral("/movies/original.avi"));
    ElementStage other(QSizeF(300, 200));
    ZWLogCapture log;
    other.container->addElement(decoded);
    decoded->setupOwnedLayersIfNeeded();
    EXPECT_EQ(log.lines().filter(QStringLiteral("resetting base movie layer")).size(), 1);
    EXPECT_TRUE(decoded->baseMovieLayer());
}

