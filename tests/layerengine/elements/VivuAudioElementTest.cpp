/*
 * Tests an audio element that sits on a 24 fps, 240-frame screen. The tests check which layer
 * classes it takes and that it is never drawn. They check how it describes its sound from a patch
 * time. They also follow its WAV cache as it is rendered, reused, invalidated and deleted.
 * AudioScreen builds the screen and the element, and addSound or addGatedSound must put a source
 * into the element's sub-patch before a test asks for a description or a render. The gated source
 * lets a test hold a render open inside its writer, release it from another thread, or make it
 * fail.
 */
#include "MovieTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "SoundTestSupport.h"
#include "VivuAudioElement.h"
#include "VivuAudioLayer.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuMovieLayer.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// A subclass does not count as an audio layer.
class DerivedAudioLayer : public VivuAudioLayer {
    // Registered as a class of its own, so canContainLayerOfClass gets its own class info, and the
    // first test expects that class to be refused.
    ZW_OBJECT(DerivedAudioLayer, VivuAudioLayer)
};
ZW_DEFINE_CLASS(DerivedAudioLayer, VivuAudioLayer)

// A sound source whose writes wait for the test's word, and may fail.
class GatedSoundLayer : public VivuLayer, public VivuAudioSourceLayer {
    ZW_OBJECT(GatedSoundLayer, VivuLayer)
public:
    // Shared through a shared_ptr by the layer and every writer it hands out. The writer sets
    // entered when it starts. It blocks until open is true, and if fails is set it reports an
    // error instead of writing. Every field is read and written under mutex, and changed wakes
    // waiters on both sides.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = true;
        bool fails = false;
    };

    bool hasAudio() const override { return true; }
    double audioDurationInSecs() const override { return 5; }
    // Goes through the same writer, so a direct write is held and failed by the gate just as the
    // writer the element fetches is.
    bool writeAudioToFile(const QString& path, ZWError* error) const override { return audioFileWriter()(path, error); }
    FileWriter audioFileWriter() const override
    {
        // The writer takes its own copy of the gate pointer, so the gate outlives the layer while
        // a worker still runs the writer.
        return [gate = gate](const QString& path, ZWError* error) {
            std::unique_lock lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            // Because open is only changed under the same mutex and then notified, the wait cannot
            // miss the test thread's release.
            gate->changed.wait(lock, [&] { return gate->open; });
            if (gate->fails)
                return ZWError::set(error, kVivuErrorDomain, 1, QStringLiteral("gated failure"));
            // Uses the same arguments as addSound's file, which ffprobe reports as 5 s, matching
            // audioDurationInSecs; an empty returned path counts as a failed write.
            return !writeTestWAV(path, 8000, 1, 16, 40000).isEmpty();
        };
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};
ZW_DEFINE_CLASS(GatedSoundLayer, VivuLayer)

// A screen whose timing a test may set to what the setters refuse (a frame rate of 0).
class TimingPatch : public VivuTiledPatch {
public:
    using VivuPatch::_storeTiming;
};

// An audio element at in-frame 24 of a 24 fps screen of 240 frames.
struct AudioScreen {
    std::shared_ptr<TimingPatch> screen = std::make_shared<TimingPatch>();
    std::shared_ptr<VivuAudioElement> element = std::make_shared<VivuAudioElement>();

    // Render types are registered before any layer is built. In-frame 24 at 24 fps puts the
    // element's start at patch time 1 s, which the description cases below count from.
    AudioScreen()
    {
        VivuRenderRegisterTypes();
        screen->setFramesPerSecond(24);
        screen->setDurationInFrames(240);
        element->initWithName(QStringLiteral("music"));
        screen->addLayer(element);
        element->setInFrame(24);
    }

    // A 5 s sound source in the element.
    std::shared_ptr<VivuAudioLayer> addSound(qint64 tag = 9001)
    {
        auto layer = VivuLayer::create<VivuAudioLayer>(QStringLiteral("five seconds"));
        layer->setTag(tag);
        // The five-second WAV is written into the shared test sound folder, and the test fails
        // here if loading it fails.
        EXPECT_TRUE(layer->loadAudioFromPath(writeTestWAV(testSoundFolder() + QStringLiteral("/five.wav"), 8000, 1, 16,
                                                          40000)));
        element->addContentLayers({layer}, 0);
        return layer;
    }

    std::shared_ptr<GatedSoundLayer> addGatedSound()
    {
        auto layer = VivuLayer::create<GatedSoundLayer>(QStringLiteral("gated"));
        // The gated source is added straight to the sub-patch with addLayer, not through
        // addContentLayers.
        element->subpatch()->addLayer(layer);
        return layer;
    }
};

} // namespace

TEST(VivuAudioElement, HoldsOnlyAudioAndMovieLayersAndIsNeverDrawn)
{
    AudioScreen s;
    EXPECT_EQ(s.element->displayableTypeString(), QStringLiteral("Audio element"));
    EXPECT_TRUE(s.element->isHidden());
    EXPECT_FALSE(s.element->isVisibleInRender());
    EXPECT_TRUE(s.element->contentBounds().isNull());
    EXPECT_TRUE(s.element->supportsAudio());
    EXPECT_FALSE(s.element->hasAudio());
    ASSERT_TRUE(s.element->subpatch());
    EXPECT_EQ(s.element->subpatch()->name(), QStringLiteral("subpatch of music"));
    ASSERT_TRUE(s.element->sourceNode());
    EXPECT_EQ(s.element->sourceNode()->name(), QStringLiteral("element comp (music)"));

    // Each class is paired with whether it is accepted. The derived audio class is refused even
    // though it inherits from an accepted one, and an audio element is refused inside another.
    for (const auto& [info, accepted] :
         {std::pair<const ZWClassInfo*, bool>{&VivuAudioLayer::staticClassInfo(), true},
          {&VivuMovieLayer::staticClassInfo(), true},
          {&DerivedAudioLayer::staticClassInfo(), false},
          {&VivuBitmapLayer::staticClassInfo(), false},
          {&VivuAudioElement::staticClassInfo(), false}})
        EXPECT_EQ(s.element->canContainLayerOfClass(*info), accepted) << info->name().toStdString();

    // The publish options are plain: neither archived nor copied.
    s.element->setExportsUncompressedAudio(true);
    s.element->setPreloadsPublishedAudio(true);
    const auto copy = std::dynamic_pointer_cast<VivuAudioElement>(s.element->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->exportsUncompressedAudio());
    EXPECT_FALSE(copy->preloadsPublishedAudio());
    // Keys are matched by substring and case-insensitively, so any key that names either publish
    // option fails the test.
    for (const QString& key : PlinthMemoryCoder::archive(s.element).keys()) {
        EXPECT_FALSE(key.contains(QStringLiteral("ncompressed"), Qt::CaseInsensitive)) << key.toStdString();
        EXPECT_FALSE(key.contains(QStringLiteral("reload"), Qt::CaseInsensitive)) << key.toStdString();
    }
}

TEST(VivuAudioElement, DescribesItsSoundCappedByItsTimeInThePatch)
{
    AudioScreen s;
    {
        ZWLogCapture log;
        // With no source the result is empty and the element logs it by name.
        EXPECT_TRUE(s.element->describeAudioStartingAtPatchTime(1).isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("element 'music': no audio source")));
    }
    s.addSound();
    ASSERT_TRUE(s.element->hasAudio());
    struct Case {
        qint64 duration;
        double time;
        double offset;
        double playback; // < 0: nothing described
    };
    // The element starts at 1 s. With duration -1, the offset is time minus 1 and the playback is
    // 5 minus the offset: time 4 gives 3 and 2, and time 0.5 gives -0.5 and 5.5, a sound that
    // starts half a second late. At time 6 nothing is left, so nothing is described. With 48
    // frames (2 s), the playback is capped at 2 even at time 2.5 (3.5 left) and at time 3.
    for (const Case& c : {Case{-1, 1, 0, 5}, Case{-1, 4, 3, 2}, Case{-1, 6, 5, -1}, Case{-1, 0.5, -0.5, 5.5},
                          Case{48, 1, 0, 2}, Case{48, 2.5, 1.5, 2}, Case{48, 3, 2, 2}}) {
        s.element->setDurationInFrames(c.duration);
        const QVariantList list = s.element->describeAudioStartingAtPatchTime(c.time);
        if (c.playback < 0) {
            EXPECT_TRUE(list.isEmpty()) << c.time;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << c.duration << " " << c.time;
        const QVariantMap d = list.first().toMap();
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("startTimeOffset")).toDouble(), c.offset) << c.time;
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("playbackDuration")).toDouble(), c.playback) << c.duration << " " << c.time;
        EXPECT_DOUBLE_EQ(d.value(QStringLiteral("totalDuration")).toDouble(), 5);
        EXPECT_TRUE(QFileInfo(d.value(QStringLiteral("path")).toString()).isFile());
    }

    // No frame rate: nothing, and no division by zero.
    s.screen->_storeTiming(240, 0);
    EXPECT_TRUE(s.element->describeAudioStartingAtPatchTime(1).isEmpty());
}

TEST(VivuAudioElement, TheCacheIsRenderedOnceUntilInvalidated)
{
    AudioScreen s;
    s.addSound();
    // The export name becomes part of the cache file name, as layeraudio_audioel_<export
    // name>_<element tag>.wav.
    s.screen->setExportName(QStringLiteral("main"));
    const QVariantList first = s.element->describeAudioStartingAtPatchTime(1);
    ASSERT_EQ(first.size(), 1);
    const QString path = first.first().toMap().value(QStringLiteral("path")).toString();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("layeraudio_audioel_main_%1.wav").arg(s.element->tag()));
    int exitCode = -1;
    // ffprobe confirms the cache holds 16-bit little-endian PCM lasting exactly the source's 5 s.
    const QByteArray probe = runTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-show_entries", "stream=codec_name,duration", "-of", "csv=p=0", path},
                                     &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(probe.trimmed(), QByteArray("pcm_s16le,5.000000"));
    EXPECT_EQ(s.element->audioRenderCount(), 1);

    // A second description reuses the cache. Only invalidateCaches makes the next description
    // render again, which raises the count from 1 to 2.
    s.element->describeAudioStartingAtPatchTime(2);
    EXPECT_EQ(s.element->audioRenderCount(), 1);
    s.element->invalidateCaches();
    s.element->describeAudioStartingAtPatchTime(2);
    EXPECT_EQ(s.element->audioRenderCount(), 2);

    // Another source renders again.
    s.element->subpatch()->removeAllLayers();
    s.addSound(9002);
    s.element->renderAsyncIfNeeded();
    EXPECT_EQ(s.element->audioRenderCount(), 3);
    EXPECT_EQ(s.element->describeAudioStartingAtPatchTime(1).size(), 1);
    EXPECT_EQ(s.element->audioRenderCount(), 3);

    // The folder goes with the element, once no render runs.
    const QString folder = QFileInfo(path).absolutePath();
    // Once the element is removed from the screen and its pointer is dropped, its cache folder
    // must no longer exist.
    s.element->renderAsyncIfNeeded();
    s.screen->removeLayer(s.element);
    s.element.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(VivuAudioElement, AnInvalidationDuringARenderWaitsForItAndLeavesTheCacheDirty)
{
    AudioScreen s;
    const auto source = s.addGatedSound();
    // The gate is closed before the render starts, so the render's writer blocks inside it.
    source->gate->open = false;
    s.element->renderAsyncIfNeeded();
    {
        std::unique_lock lock(source->gate->mutex);
        // Waiting for entered makes sure the render is inside the writer before the invalidation
        // below runs.
        source->gate->changed.wait(lock, [&] { return source->gate->entered; });
    }
    std::atomic<bool> released = false;
    // The opener sets released before it opens the gate, and the render cannot end before the gate
    // opens.
    std::thread opener([&] {
        // Lets the main thread reach the invalidation before the render may end.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        released = true;
        std::lock_guard lock(source->gate->mutex);
        source->gate->open = true;
        source->gate->changed.notify_all();
    });
    s.element->invalidateCaches();
    // Seeing released already true proves that invalidateCaches waited for the running render to
    // end.
    EXPECT_TRUE(released);
    // The render that ran across the invalidation does not make the cache current.
    EXPECT_TRUE(s.element->isAudioRenderDirty());
    opener.join();

    // The next description renders again.
    EXPECT_EQ(s.element->describeAudioStartingAtPatchTime(1).size(), 1);
    // Two renders: the one that was interrupted and the one this description starts.
    EXPECT_EQ(s.element->audioRenderCount(), 2);
    EXPECT_FALSE(s.element->isAudioRenderDirty());
}

TEST(VivuAudioElement, AFailedRenderDescribesNothing)
{
    AudioScreen s;
    const auto source = s.addGatedSound();
    // The gate stays open, so the writer fails at once. The description renders on the spot, gets
    // nothing, and logs the element's name with the error text.
    source->gate->fails = true;
    ZWLogCapture log;
    EXPECT_TRUE(s.element->describeAudioStartingAtPatchTime(1).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("** unable to write audio for layer 'music': gated failure")));
}
