/*
 * Tests timed playback and layer audio. VivuPlayer moves a fake document's current frame along an
 * injected clock, wraps at the patch's length, posts a time-change notification for each new
 * frame, and starts audio players for layers that sound. VivuLayerAudioPlayer is then tested over
 * fake audio outputs: buffer sizing, silence before a sound that starts later, a start past the
 * end, an unreadable file, and a restart after the patch loops. The fixtures keep the clock value
 * in a plain field that a lambda reads. A test moves time by assigning that field, then calls
 * timerFired or finishes the oldest output buffer.
 */
#include "SoundTestSupport.h"
#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "VivuLayer.h"
#include "VivuLayerAudioPlayer.h"
#include "VivuPlayer.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNotificationToken.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A layer that sounds: it describes what the test gives it and records the times it was asked for.
class StubSoundLayer : public VivuLayer {
    ZW_OBJECT(StubSoundLayer, VivuLayer)
public:
    // supportsAudio is always true, while hasAudio follows sounding. A test can therefore have a
    // layer that is able to sound but currently does not.
    bool supportsAudio() const override { return true; }
    bool hasAudio() const override { return sounding; }
    QVariantList describeAudioStartingAtPatchTime(double seconds) override
    {
        // Each request records its patch time, so a test can check which layers were asked and
        // from which second.
        asked.append(seconds);
        return descriptions;
    }
    bool sounding = true;
    QVariantList descriptions;
    QList<double> asked;
};
ZW_DEFINE_CLASS(StubSoundLayer, VivuLayer)

// A patch whose timing a test may set to what the setters refuse (a frame rate of 0).
class TimingPatch : public VivuTiledPatch {
public:
    using VivuPatch::_storeTiming;
};

class FakeDocument : public VivuPlaybackDocument {
public:
    qint64 currentFrame() const override { return frame; }
    // A negative frame is clamped to 0, so the fake document never stands before the start.
    void setCurrentFrame(qint64 value) override { frame = std::max<qint64>(value, 0); }
    VivuPatch* tiledPatch() const override { return patch.get(); }

    // Uses TimingPatch so the fixture can store timing that the setters would refuse.
    std::shared_ptr<TimingPatch> patch = std::make_shared<TimingPatch>();
    qint64 frame = 0;
};

struct PlayerFixture {
    FakeDocument document;
    VivuPlayer player;
    // The clock starts at 1000 s. Tests add an offset to it, so the elapsed playback time is now
    // minus 1000.
    double now = 1000;
    QList<qint64> postedFrames;
    ZWNotificationToken token;

    PlayerFixture(double fps, qint64 frames, qint64 startFrame)
    {
        // Stores the frame count and frame rate directly, bypassing the setters; this is how a
        // frame rate of 0 reaches the player.
        document.patch->_storeTiming(frames, fps);
        document.frame = startFrame;
        player.setDocument(&document);
        // The clock lambda reads the fixture's now field on every call, so assigning now moves the
        // player's time.
        player.setClock([this] { return now; });
        // Only notifications for this document are observed, and each one records the frame the
        // document holds at the moment it is posted.
        token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentTimeDidChangeNotification, ZWObjectRef(static_cast<VivuPlaybackDocument*>(&document)),
            [this](const ZWNotification&) { postedFrames.append(document.frame); });
    }
};

// Builds one audio description in the map form that describeAudioStartingAtPatchTime returns: the
// file path, the total and playback durations, and the start offset.
QVariantMap description(const QString& path, double total, double playback, double offset)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("totalDuration"), total},
            {QStringLiteral("playbackDuration"), playback},
            {QStringLiteral("startTimeOffset"), offset}};
}

} // namespace

TEST(VivuPlayer, FramesFollowTheClockWrapAndAreAnnouncedOnce)
{
    // 24 frames per second, a 100-frame patch, and playback starting at frame 90.
    PlayerFixture f(24, 100, 90);
    f.player.startPlayback();
    EXPECT_TRUE(f.player.isPlaying());
    EXPECT_TRUE(f.postedFrames.isEmpty()); // frame 90 is where it stands
    // Ticks four times a frame for half a second.
    for (int tick = 1; tick <= 48; ++tick) {
        // Tick n sets the clock n/96 s past the start, which gives four ticks for each 1/24 s
        // frame.
        f.now = 1000 + tick * (0.5 / 48);
        f.player.timerFired();
    }
    // Half a second at 24 fps is 12 frames. 90 + 12 = 102, which wraps past the last frame, 99, to
    // frame 2.
    EXPECT_EQ(f.document.frame, 2);
    // Each frame is posted once, although four ticks fall within it. The list runs from 91 to 99,
    // then 0, 1, 2.
    EXPECT_EQ(f.postedFrames, (QList<qint64>{91, 92, 93, 94, 95, 96, 97, 98, 99, 0, 1, 2}));

    // The frame stays where playback stopped; starting twice or stopping twice does nothing.
    f.player.stopPlayback();
    EXPECT_FALSE(f.player.isPlaying());
    // A second stop neither fails nor moves the frame.
    f.player.stopPlayback();
    EXPECT_EQ(f.document.frame, 2);
}

TEST(VivuPlayer, AHundredthOfAFrameOfSlackRoundsTicksUp)
{
    // The elapsed time is lengths frames long. 1.995 is within a hundredth of 2, so it rounds up
    // to 2 frames. 1.985 is not, so it drops to 1. Zero elapsed time moves nothing.
    for (const auto& [lengths, advance] : {std::pair{1.995, 2}, {1.985, 1}, {0.0, 0}}) {
        PlayerFixture f(24, 100, 10);
        f.player.startPlayback();
        f.now = 1000 + lengths / 24;
        f.player.timerFired();
        EXPECT_EQ(f.document.frame, 10 + advance) << lengths;
    }
    // No frame rate: no playback.
    PlayerFixture still(0, 100, 10);
    still.player.startPlayback();
    // A zero frame rate is refused when playback starts, so the player never reports that it is
    // playing.
    EXPECT_FALSE(still.player.isPlaying());
}

TEST(VivuPlayer, AtMostEightLayersSoundInLayerOrder)
{
    // The fake outputs replace real audio for the rest of this test.
    ScopedFakeAudioOutputs outputs;
    PlayerFixture f(24, 100, 48);
    QList<std::shared_ptr<StubSoundLayer>> layers;
    for (int i = 0; i < 10; ++i) {
        auto layer = VivuLayer::create<StubSoundLayer>(QStringLiteral("layer %1").arg(i));
        // Layer 1 is the only silent layer. That leaves nine sounding layers, one more than the
        // eight-player limit.
        layer->sounding = i != 1; // nine sounding layers
        f.document.patch->addLayer(layer);
        layers.append(layer);
    }
    // The layers in layer order, index 0 first.
    const QList<VivuLayerPtr> order = f.document.patch->layers();
    f.player.startPlayback();
    // Eight players are created, not one for each of the nine sounding layers.
    EXPECT_EQ(f.player.layerAudioPlayers().size(), 8u);
    int asked = 0;
    for (int i = 0; i < order.size(); ++i) {
        auto* layer = dynamic_cast<StubSoundLayer*>(order[i].get());
        if (!layer->sounding) {
            EXPECT_TRUE(layer->asked.isEmpty());
            continue;
        }
        // Sounding layers are counted in layer order. The first eight are each asked once, from
        // patch time 2 s; the ninth is never asked.
        if (asked++ < 8)
            EXPECT_EQ(layer->asked, QList<double>{2.0}) << i; // 48 / 24
        else
            EXPECT_TRUE(layer->asked.isEmpty()) << i;
    }
    f.player.stopPlayback();
    // Stopping playback drops every layer audio player.
    EXPECT_TRUE(f.player.layerAudioPlayers().empty());
}

TEST(VivuPlayer, WithoutAnAudioDeviceFramesStillAdvance)
{
    // Every fake output fails to open with the no-device error.
    ScopedFakeAudioOutputs outputs(ZWAudioOutput::kZWAudioNoDeviceError);
    PlayerFixture f(10, 50, 0);
    auto layer = VivuLayer::create<StubSoundLayer>(QStringLiteral("sound"));
    // One second of sound: 8000 packets at 8000 Hz, mono, 16-bit.
    const QString wav = writeTestWAV(testSoundFolder() + QStringLiteral("/device.wav"), 8000, 1, 16, 8000);
    layer->descriptions = {description(wav, 1, 1, 0)};
    f.document.patch->addLayer(layer);
    ZWLogCapture log;
    f.player.startPlayback();
    // The open failure is logged once, with its status printed in the form that
    // printableOSStatusError produces.
    EXPECT_EQ(log.count(QStringLiteral("AudioQueueNewOutput ('nodv')")), 1);
    f.now += 0.35;
    f.player.timerFired();
    // 0.35 s at 10 fps is 3.5 frames, which becomes frame 3. The failed audio does not stop the
    // frames from advancing.
    EXPECT_EQ(f.document.frame, 3);
}

TEST(PrintableOSStatusError, ShowsCodesAsCharactersOrNumbers)
{
    // Zero prints as "(no error)". A status whose four bytes are all printable characters prints
    // quoted. Negative statuses and codes with unprintable bytes print as decimal numbers.
    for (const auto& [status, text] :
         {std::pair<qint32, const char*>{0, "AudioQueueStart ((no error))"},
          {0x6e6f6476, "AudioQueueStart ('nodv')"},
          {-50, "AudioQueueStart (-50)"},
          {0x7479703f, "AudioQueueStart ('typ?')"},
          {0x01020304, "AudioQueueStart (16909060)"}})
        EXPECT_EQ(printableOSStatusError(status, "AudioQueueStart"), QString::fromLatin1(text)) << status;
}

namespace {

// A layer audio player over a fake output, with a clock of the test's.
struct LayerPlayback {
    // Declared first, so the fake outputs exist before the player is created. Members are
    // destroyed in reverse order, so the outputs also outlive the player.
    ScopedFakeAudioOutputs outputs;
    std::shared_ptr<StubSoundLayer> layer = VivuLayer::create<StubSoundLayer>(QStringLiteral("sound"));
    double now = 500;
    std::unique_ptr<VivuLayerAudioPlayer> player;

    explicit LayerPlayback(const QVariantMap& played)
    {
        layer->descriptions = {played};
        // The player's clock reads now, the same way as in PlayerFixture.
        player = VivuLayerAudioPlayer::create(layer, [this] { return now; });
    }
    // The newest fake output, or null when none was opened, as happens for an unreadable file.
    FakeAudioOutput* output() const { return outputs.outputs.empty() ? nullptr : outputs.outputs.back(); }
    // Everything queued so far, in order.
    QByteArray stream() const
    {
        QByteArray all;
        // Joins every buffer enqueued so far, refills included, in the order they were queued.
        for (const FakeAudioOutput::Buffer& buffer : output()->enqueued)
            all += buffer.data;
        return all;
    }
};

QByteArray wavData(const QString& path)
{
    QFile file(path);
    // Drops the first 44 bytes of the file so the rest can be compared with the queued sample
    // bytes. An unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll().mid(44) : QByteArray();
}

} // namespace

TEST(VivuLayerAudioPlayer, BuffersHoldHalfASecondWithinTheLimits)
{
    struct Case {
        int rate, channels, bits;
        int bytes, packets;
    };
    // Each case is one second long. At 44100 Hz stereo 16-bit, a packet is 4 bytes and half a
    // second is 88200 bytes, which is capped at 16384 bytes, or 4096 packets. At 2000 Hz mono
    // 8-bit, half a second is 1000 bytes, which is raised to 2048. At 8000 Hz mono 16-bit, half a
    // second is exactly 8000 bytes, or 4000 packets.
    for (const Case& c : {Case{44100, 2, 16, 16384, 4096}, Case{2000, 1, 8, 2048, 2048}, Case{8000, 1, 16, 8000, 4000}}) {
        const QString wav = writeTestWAV(testSoundFolder() + QStringLiteral("/size%1.wav").arg(c.rate), c.rate,
                                         c.channels, c.bits, c.rate);
        LayerPlayback p(description(wav, 1, 1, 0));
        p.player->prerollPlaybackAtPatchTime(0, 0, 10);
        EXPECT_EQ(p.player->bufferBytes(), c.bytes) << c.rate;
        EXPECT_EQ(p.player->packetsPerBuffer(), c.packets) << c.rate;
        ASSERT_TRUE(p.output());
        EXPECT_EQ(p.output()->enqueued.size(), 3);
        // The preroll queues three buffers and primes all of them, so the primed frames come to
        // three buffers' packets.
        EXPECT_EQ(p.output()->primedFrames, 3 * c.packets);
        EXPECT_EQ(p.output()->volume, 1.0);
    }
    // A layer that does not sound gets no player.
    auto silent = VivuLayer::create<StubSoundLayer>(QStringLiteral("silent"));
    silent->sounding = false;
    // create refuses a layer whose hasAudio is false and returns no player.
    EXPECT_FALSE(VivuLayerAudioPlayer::create(silent));
}

TEST(VivuLayerAudioPlayer, ASoundThatStartsLaterIsPrecededBySilence)
{
    // One second of sound that starts 2 s into the patch, played from patch time 0.
    const QString wav = writeTestWAV(testSoundFolder() + QStringLiteral("/late.wav"), 8000, 1, 16, 8000,
                                     [](qint64 packet, int) { return packet % 1000 + 1; });
    // Each sample is packet % 1000 + 1, which is never zero, so the all-zero silence cannot be
    // mistaken for sound.
    LayerPlayback p(description(wav, 1, 3, -2));
    p.player->prerollPlaybackAtPatchTime(0, 0, 10);
    // The sound starts 2 s into the patch, and 2 s at 8000 Hz is 16000 packets, so the first
    // packet is numbered -16000.
    EXPECT_EQ(p.player->firstPacket(), -16000);
    p.player->startPlayback();
    EXPECT_TRUE(p.output()->started);
    // Finishes buffers one at a time, each of which is refilled, until the stream holds 2 s of
    // silence, 1 s of sound and 1 s beyond it, or until no buffer is left to finish.
    while (p.stream().size() < (16000 + 8000 + 8000) * 2 && p.output()->finishOldest()) {
    }
    const QByteArray stream = p.stream();
    ASSERT_GE(stream.size(), (16000 + 8000) * 2);
    // The first 16000 packets, at 2 bytes each, are silence.
    EXPECT_EQ(stream.left(16000 * 2), QByteArray(16000 * 2, '\0'));
    EXPECT_EQ(stream.mid(16000 * 2, 8000 * 2), wavData(wav));
    // Past the end, buffers keep coming back with silence.
    EXPECT_EQ(stream.mid(24000 * 2), QByteArray(stream.size() - 24000 * 2, '\0'));
    // After all the refills, three buffers are still queued on the output.
    EXPECT_EQ(p.output()->queued.size(), 3);

    p.player->stopPlayback();
    EXPECT_TRUE(p.output()->stopped);
}

TEST(VivuLayerAudioPlayer, AStartPastTheEndPlaysNothing)
{
    const QString wav = writeTestWAV(testSoundFolder() + QStringLiteral("/short.wav"), 8000, 1, 16, 8000);
    LayerPlayback p(description(wav, 1, 1, 1.5));
    ZWLogCapture log;
    p.player->prerollPlaybackAtPatchTime(0, 0, 10);
    // An offset of 1.5 s at 8000 Hz is packet 12000. That is past the 8000-packet file, so nothing
    // is queued.
    EXPECT_TRUE(log.contains(QStringLiteral("audio start packet index 12000 is beyond end (8000), no need to play")));
    ASSERT_TRUE(p.output());
    EXPECT_TRUE(p.output()->enqueued.isEmpty());
    p.player->startPlayback();
    // With nothing queued, there is no buffer to finish.
    EXPECT_FALSE(p.output()->finishOldest());

    // A file that is not a WAV file: logged, nothing opened.
    LayerPlayback broken(description(testSoundFolder(), 1, 1, 0));
    log.clear();
    broken.player->prerollPlaybackAtPatchTime(0, 0, 10);
    EXPECT_TRUE(log.contains(QStringLiteral("** can't play audio file, error AudioFileOpenURL ('typ?'), path: ")));
    EXPECT_FALSE(broken.output());
}

TEST(VivuLayerAudioPlayer, ALoopRestartFromALaterStartLinesUpWithThePatch)
{
    // A 4 s patch whose sound (packets numbered in their samples) starts with it; playback starts at 2.5 s.
    const int rate = 8000;
    // At 32-bit mono each packet is 4 bytes. That is why the refills below are read as qint32 and
    // byte sizes are divided by 4.
    const QString wav = writeTestWAV(testSoundFolder() + QStringLiteral("/loop.wav"), rate, 1, 32, 4 * rate);
    LayerPlayback p(description(wav, 4, 1.5, 2.5));
    p.player->prerollPlaybackAtPatchTime(2.5, 0, 4);
    p.player->startPlayback();
    const qsizetype bufferBytes = p.player->bufferBytes();
    // The patch wraps 1.5 s after the start; 0.3 s into the next loop a buffer comes back.
    p.now += 1.5 + 0.3;
    qsizetype before = p.stream().size();
    ASSERT_TRUE(p.output()->finishOldest());
    const QByteArray refilled = p.stream().mid(before);
    ASSERT_GE(refilled.size(), 4);
    const qint32 packet = *reinterpret_cast<const qint32*>(refilled.constData());
    // After the wrap, the expected packet is 0.3 × 8000 = 2400. It may differ by up to one
    // buffer's packets, because refills happen only on buffer boundaries.
    EXPECT_NEAR(packet, 0.3 * rate, bufferBytes / 4) << "the sound restarts at the patch time within the loop";
    // Later refills in the same loop go on from there.
    before = p.stream().size();
    ASSERT_TRUE(p.output()->finishOldest());
    const qint32 next = *reinterpret_cast<const qint32*>(p.stream().mid(before).constData());
    // Consecutive refills are contiguous: the next one starts one refill's packets after the
    // first.
    EXPECT_EQ(next, packet + refilled.size() / 4);
}
