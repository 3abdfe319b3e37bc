/*
 * Exercises the sound layer end to end: a fixture gives each test a 24 fps screen and a temporary
 * folder, and helpers write or render test sounds into it. Each test loads a source into a layer,
 * then checks the working copy the layer keeps in its shared audio folder against the source
 * bytes, the ffprobe codec name or the folder listing. Copying, writing out and archiving are
 * checked the same way. A final test reads WAV files of several bit depths directly through the
 * WAV reader.
 */
#include "MovieTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "SoundTestSupport.h"
#include "VivuAudioLayer.h"
#include "VivuMovieFile.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWWAVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class AudioLayerTest : public ::testing::Test {
protected:
    void SetUp() override { VivuRenderRegisterTypes(); }

    // A 24 fps screen holding a new audio layer.
    std::shared_ptr<VivuAudioLayer> layerOnScreen()
    {
        // The rate fixes the frame math the tests rely on: 2.5 s at 24 fps is 60 frames, so frames
        // 0 to 59 carry sound and frame 60 onward lies past its end.
        screen->setFramesPerSecond(24);
        auto layer = VivuLayer::create<VivuAudioLayer>(QStringLiteral("sound"));
        screen->addLayer(layer);
        return layer;
    }

    QStringList workingCopies() const
    {
        // Hidden and system entries are listed too, so any leftover file in the audio folder shows
        // up when two listings are compared.
        return QDir(VivuAudioLayer::audioFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    QTemporaryDir folder;
};

// 2.5 s of 8 kHz mono 16-bit sound.
QString wav2500ms(const QString& path)
{
    // 20000 frames at 8000 Hz give the 2.5 s the tests expect.
    return writeTestWAV(path, 8000, 1, 16, 20000);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString probeCodec(const QString& path)
{
    int exitCode = -1;
    // Asks ffprobe for nothing but each stream's codec name in bare CSV; a nonzero exit gives an
    // empty string.
    const QByteArray codec = runTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path},
                                     &exitCode);
    return exitCode == 0 ? QString::fromUtf8(codec.trimmed()) : QString();
}

} // namespace

TEST_F(AudioLayerTest, AnUpperCaseWAVIsCopiedWithItsDurationAndMarksThePastEndFrames)
{
    const auto layer = layerOnScreen();
    EXPECT_EQ(layer->displayableTypeString(), QStringLiteral("Sound"));
    EXPECT_TRUE(layer->isHidden());
    EXPECT_FALSE(layer->isVisibleInRender());
    EXPECT_FALSE(layer->supportsAudio());
    EXPECT_FALSE(layer->hasAudio());

    const QString source = wav2500ms(folder.filePath(QStringLiteral("Voice.WAV")));
    // A WAV under an upper-case extension is expected to land in the audio folder with its bytes
    // unchanged.
    ASSERT_TRUE(layer->loadAudioFromPath(source));
    EXPECT_TRUE(layer->hasAudio());
    EXPECT_DOUBLE_EQ(layer->audioDurationInSecs(), 2.5);
    EXPECT_EQ(layer->sourcePath(), source);
    EXPECT_EQ(QFileInfo(layer->renderFilePath()).absolutePath(), VivuAudioLayer::audioFolder());
    EXPECT_EQ(fileBytes(layer->renderFilePath()), fileBytes(source));

    // With 60 sounding frames at 24 fps, frames 0 and 59 must report one kind and frames 60 and
    // 500 another.
    for (const auto& [frame, kind] : {std::pair<qint64, quint64>{0, 2}, {59, 2}, {60, 65538}, {500, 65538}})
        EXPECT_EQ(layer->contentTypeAtFrame(frame), kind) << frame;

    // Written anywhere on request; a layer without sound says so.
    const QString target = folder.filePath(QStringLiteral("out.wav"));
    // A null error pointer is allowed, and the written file must match the source bytes.
    ASSERT_TRUE(layer->writeAudioToFile(target, nullptr));
    EXPECT_EQ(fileBytes(target), fileBytes(source));
    ZWError error;
    // A layer that never loaded sound must refuse to write and fill in the error's domain, code
    // and text.
    EXPECT_FALSE(VivuLayer::create<VivuAudioLayer>(QStringLiteral("silent"))
                     ->writeAudioToFile(folder.filePath(QStringLiteral("none.wav")), &error));
    EXPECT_EQ(error.domain, kVivuErrorDomain);
    EXPECT_EQ(error.code, 142400);
    EXPECT_EQ(error.description, QStringLiteral("No audio available from source file"));
}

TEST_F(AudioLayerTest, OtherSoundsAndMoviesBecomeA16BitWAVWorkingCopy)
{
    const QString flac = testMovie(QStringLiteral("tone-3s.flac"),
                                   {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=3", "-c:a", "flac"});
    const QString movie = testMovie(QStringLiteral("tone-movie-2s.mkv"),
                                    {"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=2", "-f", "lavfi", "-i",
                                     "sine=sample_rate=8000:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                                     "-c:a", "pcm_s16le"});
    // A float WAV cannot be taken as it is, and is converted too.
    const QString floatWAV = testMovie(QStringLiteral("tone-float.wav"),
                                       {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-c:a", "pcm_f32le"});
    // Each source gets a fresh layer on the same screen and must come out as a .wav working copy
    // in 16-bit little-endian PCM, within 0.05 s of its length.
    for (const auto& [source, seconds] : {std::pair{flac, 3.0}, {movie, 2.0}, {floatWAV, 1.0}}) {
        const auto layer = layerOnScreen();
        ASSERT_TRUE(layer->loadAudioFromPath(source)) << source.toStdString();
        EXPECT_NEAR(layer->audioDurationInSecs(), seconds, 0.05) << source.toStdString();
        EXPECT_TRUE(layer->renderFilePath().endsWith(QStringLiteral(".wav")));
        EXPECT_EQ(probeCodec(layer->renderFilePath()), QStringLiteral("pcm_s16le")) << source.toStdString();
    }
}

TEST_F(AudioLayerTest, SourcesThatGiveNoSoundLeaveTheLayerSilentAndNoFileBehind)
{
    const auto layer = layerOnScreen();
    // Listed before any load, so a working copy left by a failed attempt shows up in the final
    // comparison.
    const QStringList before = workingCopies();
    QFile text(folder.filePath(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not sounds");
    text.close();
    const QString pipe = folder.filePath(QStringLiteral("pipe.wav"));
    // A named pipe under a .wav name is not a regular file, and reading from it would wait for a
    // writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    ZWLogCapture log;
    // A text file, the pipe, a missing path and an empty path must each fail and leave the layer
    // without audio.
    for (const QString& source : {text.fileName(), pipe, folder.filePath(QStringLiteral("missing.wav")), QString()}) {
        EXPECT_FALSE(layer->loadAudioFromPath(source)) << source.toStdString();
        EXPECT_FALSE(layer->hasAudio());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("can't load audio from")));
    EXPECT_EQ(workingCopies(), before);
}

TEST_F(AudioLayerTest, ACopyLoadsAWorkingCopyOfItsOwn)
{
    const auto layer = layerOnScreen();
    ASSERT_TRUE(layer->loadAudioFromPath(wav2500ms(folder.filePath(QStringLiteral("a.wav")))));
    // A copy keeps the source path but must get its own working copy, equal in bytes to the
    // original's.
    const auto copy = std::dynamic_pointer_cast<VivuAudioLayer>(layer->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->hasAudio());
    EXPECT_EQ(copy->sourcePath(), layer->sourcePath());
    EXPECT_NE(copy->renderFilePath(), layer->renderFilePath());
    EXPECT_EQ(fileBytes(copy->renderFilePath()), fileBytes(layer->renderFilePath()));

    // Loading again replaces the working copy in place.
    const QString workingCopy = layer->renderFilePath();
    // 8000 frames at 8000 Hz is 1.0 s, so the new duration shows the reload took effect while the
    // working-copy path stayed the same.
    ASSERT_TRUE(layer->loadAudioFromPath(writeTestWAV(folder.filePath(QStringLiteral("b.wav")), 8000, 1, 16, 8000)));
    EXPECT_EQ(layer->renderFilePath(), workingCopy);
    EXPECT_DOUBLE_EQ(layer->audioDurationInSecs(), 1.0);
}

TEST_F(AudioLayerTest, DecodingReusesOnlyAWorkingCopyInsideTheAudioFolder)
{
    const auto layer = layerOnScreen();
    const QString source = wav2500ms(folder.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(layer->loadAudioFromPath(source));
    // Archiving a loaded layer must record its source path, its working-copy path and the 2.5 s
    // duration under the keys checked below.
    const QVariantMap archived = PlinthMemoryCoder::archive(layer);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::sourcePath")).toString(), source);
    EXPECT_EQ(archived.value(QStringLiteral("Vivu::tempRenderFilePath")).toString(), layer->renderFilePath());
    EXPECT_DOUBLE_EQ(archived.value(QStringLiteral("Vivu::durationInSeconds")).toDouble(), 2.5);
    // Without sound only the duration is written.
    const QVariantMap silent = PlinthMemoryCoder::archive(VivuLayer::create<VivuAudioLayer>(QStringLiteral("s")));
    EXPECT_FALSE(silent.contains(QStringLiteral("Vivu::sourcePath")));
    EXPECT_FALSE(silent.contains(QStringLiteral("Vivu::tempRenderFilePath")));
    EXPECT_TRUE(silent.contains(QStringLiteral("Vivu::durationInSeconds")));

    // Decodes the archive with a chosen working-copy path; the 7.0 duration survives only if that
    // file is reused, while a reload recomputes 2.5 from the source.
    const auto decode = [&](const QString& renderPath) {
        QVariantMap encoded = archived;
        encoded.insert(QStringLiteral("Vivu::tempRenderFilePath"), renderPath);
        encoded.insert(QStringLiteral("Vivu::durationInSeconds"), 7.0); // tells a reuse from a reload
        return std::dynamic_pointer_cast<VivuAudioLayer>(PlinthMemoryCoder::unarchive(encoded));
    };

    {
        ZWLogCapture log;
        // The layer's own working copy, inside the audio folder, is reused as is: same path, the
        // archived 7.0 s and a log line naming the layer and path.
        const auto reused = decode(layer->renderFilePath());
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->renderFilePath(), layer->renderFilePath());
        EXPECT_DOUBLE_EQ(reused->audioDurationInSecs(), 7.0);
        EXPECT_TRUE(log.contains(QStringLiteral("'sound': reusing rendered audio at path: ") + layer->renderFilePath()));
    }

    // Gone, outside the folder, or a link out of it: the source is loaded again into a new working copy,
    // and the file outside is left alone.
    const QString outside = writeTestWAV(folder.filePath(QStringLiteral("outside.wav")), 8000, 1, 16, 100);
    const QString link = VivuAudioLayer::audioFolder() + QStringLiteral("/link.wav");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString gone = VivuAudioLayer::audioFolder() + QStringLiteral("/gone.wav");
    // Starts in the audio folder but climbs out of it through a parent step.
    const QString climbing = VivuAudioLayer::audioFolder() + QStringLiteral("/../outside.wav");
    for (const QString& renderPath : {gone, outside, link, climbing}) {
        const auto reloaded = decode(renderPath);
        ASSERT_TRUE(reloaded) << renderPath.toStdString();
        EXPECT_TRUE(reloaded->hasAudio());
        EXPECT_DOUBLE_EQ(reloaded->audioDurationInSecs(), 2.5) << renderPath.toStdString();
        // Each reload must land in a fresh path that counts as a working copy, with the 2.5 s read
        // again from the source.
        EXPECT_TRUE(VivuAudioLayer::isWorkingCopyPath(reloaded->renderFilePath()));
        EXPECT_NE(reloaded->renderFilePath(), renderPath);
    }
    // The outside file keeps its 244 bytes, a 44-byte header plus 100 mono 16-bit frames of 2
    // bytes each, so nothing wrote through the link or the climbing path.
    EXPECT_EQ(fileBytes(outside).size(), 44 + 200);

    // A source that is gone: the log line, no sound.
    ZWLogCapture log;
    QVariantMap lost = archived;
    lost.insert(QStringLiteral("Vivu::sourcePath"), folder.filePath(QStringLiteral("lost.wav")));
    lost.insert(QStringLiteral("Vivu::tempRenderFilePath"), gone);
    // With both the source and the working copy gone, decoding must still give a layer, only
    // without sound and with the error logged.
    const auto silentLayer = std::dynamic_pointer_cast<VivuAudioLayer>(PlinthMemoryCoder::unarchive(lost));
    ASSERT_TRUE(silentLayer);
    EXPECT_FALSE(silentLayer->hasAudio());
    EXPECT_TRUE(log.contains(QStringLiteral("** error loading layer 'sound': can't load audio content from path: ") +
                             folder.filePath(QStringLiteral("lost.wav"))));
}

TEST(ZWWAVFile, ReadsPCMPacketsAndRefusesWhatItCannotPlay)
{
    const QString folder = testSoundFolder();
    struct Case {
        int bits;
        ZWWAVFile::SampleType type;
        int bytesPerPacket;
    };
    // 8-bit samples read as unsigned bytes and 16-bit samples as Int16, while 24- and 32-bit
    // samples both widen to Int32, so a stereo packet is 2, 4 or 8 bytes.
    for (const Case& c : {Case{8, ZWWAVFile::SampleType::UInt8, 2}, Case{16, ZWWAVFile::SampleType::Int16, 4},
                          Case{24, ZWWAVFile::SampleType::Int32, 8}, Case{32, ZWWAVFile::SampleType::Int32, 8}}) {
        const QString path = writeTestWAV(folder + QStringLiteral("/pcm%1.wav").arg(c.bits), 1000, 2, c.bits, 1500);
        ZWWAVFile wav;
        ASSERT_TRUE(wav.loadSourceWAVFile(path)) << c.bits;
        EXPECT_DOUBLE_EQ(wav.durationInSecs(), 1.5);
        EXPECT_EQ(wav.format().sampleType, c.type);
        EXPECT_EQ(wav.format().bytesPerPacket(), c.bytesPerPacket);
        QByteArray packets(10 * c.bytesPerPacket, '\0');
        // 1500 frames at 1000 Hz make 1.5 s, so asking for 10 packets from 1495 gives 5 and asking
        // from 1500 gives none.
        EXPECT_EQ(wav.readPackets(1495, 10, packets.data()), 5) << c.bits;
        // Packet 1495 holds its index (as 8-bit samples, modulo 128).
        const auto* bytes = reinterpret_cast<const uchar*>(packets.constData());
        // For 8 bits, 1495 % 128 is 87, and unsigned 8-bit samples are centred on 128, so 215 is
        // expected.
        const qint64 expected = c.bits == 8 ? 1495 % 128 + 128 : 1495;
        qint64 value = 0;
        // The packet's first sample is read little-endian; a 24-bit sample sits in the top three
        // bytes of an Int32, so shifting right by 32 − 24 = 8 restores it, while 32 bits shift by
        // 0.
        if (c.bits == 8)
            value = bytes[0];
        else if (c.bits == 16)
            value = qint16(bytes[0] | bytes[1] << 8);
        else
            value = qint32(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24) >>
                    (32 - c.bits);
        EXPECT_EQ(value, expected) << c.bits;
        EXPECT_EQ(wav.readPackets(1500, 10, packets.data()), 0);
    }

    ZWLogCapture log;
    ZWWAVFile wav;
    // An empty path fails quietly, without the open error that each of the three bad paths below
    // must log.
    EXPECT_FALSE(wav.loadSourceWAVFile(QString()));
    EXPECT_FALSE(log.contains(QStringLiteral("Can't open WAV file")));
    const QString flac = testMovie(QStringLiteral("tone-1s.flac"),
                                   {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1", "-c:a", "flac"});
    // A missing file, a FLAC file and a directory each fail, and the log is cleared before each so
    // the match belongs to that path.
    for (const QString& path : {folder + QStringLiteral("/missing.wav"), flac, folder}) {
        log.clear();
        EXPECT_FALSE(wav.loadSourceWAVFile(path)) << path.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Can't open WAV file at path: ") + path)) << path.toStdString();
    }
}
