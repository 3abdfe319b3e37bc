/*
 * Tests behaviour shared by bitmap elements, using an image element: its sub-patch, comp node,
 * published output, adjustment clipping and rendering into one buffer. It also tests a video
 * element's options and its sound cache. ElementScreen registers the classes that archives need
 * and puts one element into a 40 × 30 screen. VideoScreen adds 24 fps timing and a 10 s movie with
 * sound, starting at in-frame 48. bufferPixel reads single pixels from a rendered buffer.
 */
#include "ElementTestSupport.h"
#include "KMPixelBuffer.h"
#include "MovieTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "VivuAVFMovieSourceNode.h"
#include "VivuAdjustmentLayer.h"
#include "VivuTorvixFilterNode.h"
#include "VivuElementCompNode.h"
#include "VivuImageElement.h"
#include "VivuMovieLayer.h"
#include "VivuVideoElement.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The same 32-bit value is used as the paint colour and as the expected pixel read back from a
// rendered buffer.
constexpr uint32_t kRed = 0xffff0000;

// Called by every fixture and by the archive test, so archives can be decoded back into the
// element classes.
void registerTypes()
{
    registerElementTestTypes();
    PlinthRegisterArchiveTestTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<VivuImageElement>();
    registry.registerClass<VivuVideoElement>();
}

// A 40 × 30 screen holding one element of the class.
template <class Element> struct ElementScreen {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<Element> element = std::make_shared<Element>();

    ElementScreen()
    {
        registerTypes();
        screen->setCanvasSize(QSizeF(40, 30));
        element->initWithName(QStringLiteral("pic"));
        screen->addLayer(element);
    }
};

// Locks the buffer, moves down y rows by rowBytes (rows may be padded), then reads pixel x as a
// uint32_t, so it reads 4-byte pixels; with rowBytes 160, pixel (5, 5) starts at byte 800 + 20.
// The lock is released before returning.
uint32_t bufferPixel(KMPixelBufferRef buffer, int x, int y)
{
    size_t rowBytes = 0, bytesPerPixel = 0;
    const auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * rowBytes)[x];
    KMPixelBufferUnlockPixels(buffer);
    return pixel;
}

} // namespace

TEST(VivuBitmapBaseElement, MakesItsSubpatchAndCompNodeAndFollowsTheOwnersSize)
{
    ElementScreen<VivuImageElement> s;
    ASSERT_TRUE(s.element->subpatch());
    EXPECT_EQ(s.element->displayableTypeString(), QStringLiteral("Image element"));
    EXPECT_EQ(s.element->subpatch()->name(), QStringLiteral("subpatch of pic"));
    auto comp = std::dynamic_pointer_cast<VivuElementCompNode>(s.element->sourceNode());
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->name(), QStringLiteral("element comp (pic)"));
    // With no filter the source node is also the element's output.
    EXPECT_EQ(s.element->outputNode(), s.element->sourceNode());
    s.element->setName(QStringLiteral("photo"));
    EXPECT_EQ(s.element->subpatch()->name(), QStringLiteral("subpatch of photo"));
    EXPECT_EQ(comp->name(), QStringLiteral("element comp (photo)"));

    // The sub-patch takes the owner's canvas size and follows it when the screen is resized.
    EXPECT_EQ(s.element->subpatch()->canvasSize(), QSizeF(40, 30));
    s.screen->setCanvasSize(QSizeF(80, 60));
    EXPECT_EQ(s.element->subpatch()->canvasSize(), QSizeF(80, 60));

    // An element without an owner makes no sub-patch: a tiled sub-patch needs its superpatch.
    auto loose = std::make_shared<VivuImageElement>();
    loose->initWithName(QStringLiteral("loose"));
    loose->setOwner(nullptr);
    EXPECT_FALSE(loose->subpatch());
}

TEST(VivuBitmapBaseElement, PublishesTheTopmostVisibleSublayer)
{
    ElementScreen<VivuImageElement> s;
    auto hidden = makePaintLayer(QStringLiteral("hidden"), QRectF(0, 0, 10, 10), kRed);
    hidden->setHidden(true);
    s.element->addContentLayers({hidden}, 0);
    // A hidden layer alone publishes no composited output.
    EXPECT_FALSE(s.element->subpatch()->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers));

    std::shared_ptr<PaintNode> paint;
    auto visible = makePaintLayer(QStringLiteral("visible"), QRectF(0, 0, 10, 10), kRed, &paint);
    // The visible layer, added at index 1, becomes the published output, and the hidden layer at 0
    // still contributes nothing.
    s.element->addContentLayers({visible}, 1);
    EXPECT_EQ(s.element->subpatch()->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers),
              paint->primeOutput());
}

TEST(VivuBitmapBaseElement, AnAdjustmentSublayerWorksOnTheElementsAreaOnly)
{
    ElementScreen<VivuImageElement> s;
    std::shared_ptr<PaintNode> paint;
    auto red = makePaintLayer(QStringLiteral("red"), QRectF(5, 5, 10, 10), kRed, &paint);
    // The paint node's bounds are set by hand, because the adjustment's scissor is taken from the
    // content's bounds.
    paint->bounds = QRectF(5, 5, 10, 10);
    auto adjustment = VivuLayer::create<VivuAdjustmentLayer>(QStringLiteral("adjust"));
    s.element->addContentLayers({adjustment, red}, 0);
    ASSERT_TRUE(adjustment->adjustmentFilterNode());
    EXPECT_TRUE(adjustment->adjustmentFilterNode()->isScissorEnabled());
    // The adjustment's filter is clipped to the red layer's area, not to the whole 40 × 30 canvas.
    EXPECT_EQ(adjustment->adjustmentFilterNode()->scissorRect(), QRectF(5, 5, 10, 10));

    paint->bounds = QRectF(0, 0, 30, 20);
    // The scissor only follows the new bounds after sublayersWereUpdated is called.
    s.element->sublayersWereUpdated();
    EXPECT_EQ(adjustment->adjustmentFilterNode()->scissorRect(), QRectF(0, 0, 30, 20));
}

TEST(VivuImageElement, RendersItsSubpatchIntoOneBuffer)
{
    ElementScreen<VivuImageElement> s;
    EXPECT_FALSE(s.element->isTimeVariant());
    s.element->addContentLayers({makePaintLayer(QStringLiteral("red"), QRectF(5, 5, 10, 10), kRed)}, 0);
    QRectF region;
    // The rendered region covers the whole canvas even though the content is a 10 × 10 square.
    KMPixelBufferRef buffer = s.element->_renderSubpatchIntoPixelBufferWithRenderedRegionPtr(&region);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(region, QRectF(0, 0, 40, 30));
    EXPECT_EQ(KMPixelBufferGetWidth(buffer), 40u);
    EXPECT_EQ(KMPixelBufferGetHeight(buffer), 30u);
    EXPECT_EQ(bufferPixel(buffer, 5, 5), kRed);
    EXPECT_EQ(bufferPixel(buffer, 14, 14), kRed);
    // The square covers pixels 5 to 14, so (15, 15) is already outside it and reads fully
    // transparent.
    EXPECT_EQ(bufferPixel(buffer, 15, 15), 0u);
    EXPECT_EQ(bufferPixel(buffer, 39, 29), 0u);
    KMPixelBufferRelease(buffer);
    // Once the buffer is released, the screen's surface pool has no surface still lent out.
    EXPECT_EQ(s.screen->surfacePool()->lentSurfaceCount(), 0u);
}

TEST(VivuVideoElement, OptionsArchiveAndCopy)
{
    registerTypes();
    auto video = std::make_shared<VivuVideoElement>();
    video->initWithName(QStringLiteral("clip"));
    EXPECT_EQ(video->displayableTypeString(), QStringLiteral("Video element"));
    // These are the defaults: audio exported, no controls, compatibility 0.
    EXPECT_TRUE(video->exportsAudio());
    EXPECT_FALSE(video->showControlsForPublishedElement());
    EXPECT_EQ(video->videoExportCompatibility(), 0u);
    video->setVideoExportCompatibility(3);
    video->setShowControlsForPublishedElement(true);
    video->setExportsAudio(false);

    // Both an archive round trip and a copy must keep all three changed options.
    for (const auto& other : {PlinthRoundTrip<VivuVideoElement>(video),
                              std::dynamic_pointer_cast<VivuVideoElement>(video->copyObject())}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->videoExportCompatibility(), 3u);
        EXPECT_TRUE(other->showControlsForPublishedElement());
        EXPECT_FALSE(other->exportsAudio());
    }

    QVariantMap encoded = PlinthMemoryCoder::archive(video);
    EXPECT_EQ(encoded.value(QStringLiteral("VivuElement::videoExportCompatibility")).typeId(), QMetaType::Int);
    // With these two keys removed, decoding falls back to the same defaults that a new element
    // has.
    encoded.remove(QStringLiteral("VivuElement::audioIsPublished"));
    encoded.remove(QStringLiteral("VivuElement::videoShowControlsOnPublish"));
    auto decoded = std::dynamic_pointer_cast<VivuVideoElement>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->exportsAudio());
    EXPECT_FALSE(decoded->showControlsForPublishedElement());
}

namespace {
QString movie10SecondsWithSound()
{
    // ffmpeg generates a 32 × 24, 24 fps, 10 s test pattern with an 8 kHz sine track stored as
    // PCM.
    return testMovie(QStringLiteral("movie-10s-sound.mkv"),
                     {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=24:duration=10", "-f", "lavfi", "-i",
                      "sine=sample_rate=8000:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                      "pcm_s16le"});
}

// Each call makes a new movie layer; the tag sets it apart from the source it replaces in the
// cache test.
std::shared_ptr<VivuMovieLayer> soundLayer(qint64 tag)
{
    auto layer = VivuLayer::create<VivuMovieLayer>(QStringLiteral("movie"));
    EXPECT_TRUE(layer->movieNode()->loadMovieFromPath(movie10SecondsWithSound()));
    layer->setTag(tag);
    return layer;
}

// A video element at in-frame 48 of a 24 fps screen, playing a 10 s movie with sound.
struct VideoScreen : ElementScreen<VivuVideoElement> {
    std::shared_ptr<VivuMovieLayer> movie = soundLayer(7001);
    VideoScreen()
    {
        screen->setFramesPerSecond(24);
        element->setInFrame(48);
        element->addContentLayers({movie}, 0);
    }
};
} // namespace

TEST(VivuVideoElement, DescribesTheSoundFromAPatchTime)
{
    VideoScreen s;
    ASSERT_TRUE(s.element->hasAudio());
    struct Case {
        double time;
        std::optional<std::pair<double, double>> offsetAndPlayback;
    };
    // The offset is time minus 2 and the playback is 10 minus the offset: time 7 gives 5 and 5,
    // time 1 gives -1 and 11, and time 12 leaves nothing. A 0.01 tolerance allows for the encoded
    // track's length.
    for (const Case& c : {Case{2, std::pair{0.0, 10.0}}, Case{7, std::pair{5.0, 5.0}}, Case{12, std::nullopt},
                          Case{1, std::pair{-1.0, 11.0}}}) {
        const QVariantList list = s.element->describeAudioStartingAtPatchTime(c.time);
        if (!c.offsetAndPlayback) {
            EXPECT_TRUE(list.isEmpty()) << c.time;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << c.time;
        const QVariantMap d = list.first().toMap();
        EXPECT_NEAR(d.value(QStringLiteral("startTimeOffset")).toDouble(), c.offsetAndPlayback->first, 0.01) << c.time;
        EXPECT_NEAR(d.value(QStringLiteral("playbackDuration")).toDouble(), c.offsetAndPlayback->second, 0.01);
        EXPECT_NEAR(d.value(QStringLiteral("totalDuration")).toDouble(), 10, 0.01);
        EXPECT_TRUE(QFileInfo(d.value(QStringLiteral("path")).toString()).isFile());
    }

    // With audio export off, no sound is described at all.
    s.element->setExportsAudio(false);
    EXPECT_TRUE(s.element->describeAudioStartingAtPatchTime(2).isEmpty());
}

TEST(VivuVideoElement, TheSoundCacheIsWrittenOnlyWhenNeeded)
{
    VideoScreen s;
    // The export name becomes "_.hidden_name" in the file name: ".." is dropped and each "/" turns
    // into "_". So the file stays in its folder and its name does not start with a dot.
    s.screen->setExportName(QStringLiteral("../.hidden/name"));
    const QString path = s.element->_renderCachedAudioFileIfNeededWithError();
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo info(path);
    // No separator and nothing hidden in the name; the folder is the element's and private.
    EXPECT_EQ(info.fileName(), QStringLiteral("layeraudio_videoel__.hidden_name_%1.wav").arg(s.element->tag()));
    // The cache folder grants no read or search permission to group or others.
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() &
                  (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              0);
    int exitCode = -1;
    const QByteArray probe = runTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path},
                                     &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(probe.trimmed(), QByteArray("pcm_s16le"));

    // Marks the cache so that a rewrite shows.
    const auto mark = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stale");
    };
    const auto rewritten = [&] { return QFileInfo(path).size() > 100; };
    mark();
    // With nothing changed, the same path comes back and the stale bytes stay, so the cache's
    // validity is not judged from the file's contents.
    EXPECT_EQ(s.element->_renderCachedAudioFileIfNeededWithError(), path);
    EXPECT_FALSE(rewritten());

    s.element->invalidateCaches();
    // After an invalidation, the file is rewritten at the same path.
    EXPECT_EQ(s.element->_renderCachedAudioFileIfNeededWithError(), path);
    EXPECT_TRUE(rewritten());

    mark();
    // Replacing the movie with a new source is enough to rewrite the file; no invalidateCaches
    // call is needed.
    s.element->deleteContentLayer(s.movie);
    s.element->addContentLayers({soundLayer(7002)}, 0);
    s.element->_renderCachedAudioFileIfNeededWithError();
    EXPECT_TRUE(rewritten());

    // The folder goes with the element.
    const QString folder = info.absolutePath();
    s.screen->removeLayer(s.element);
    s.element.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}
