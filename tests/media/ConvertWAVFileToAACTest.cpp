/*
 * Runs ConvertWAVFileToAAC in a temporary folder and checks its output with ffprobe, or, when it
 * fails, checks the error, the log line and that no output file is left. Sources come from
 * writeTestWAV filled by the noise generator, from testMovie with ffmpeg-style arguments, or from
 * a text file written by hand. Each table row runs under SCOPED_TRACE. kStepFailureText is the
 * expected description when a named step fails.
 */
#include "ConvertWAVFileToAAC.h"
#include "MediaProbe.h"
#include "MovieTestSupport.h"
#include "SoundTestSupport.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Noise, so that the encoder spends the whole bit rate.
qint64 noise(qint64 packet, int channel)
{
    // The packet index and the channel are mixed into one 32-bit word and scrambled by shifts and
    // multiplies, so the samples show no pattern across packets or channels.
    uint32_t x = uint32_t(packet) * 2654435761u + uint32_t(channel) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The low 16 bits read as a signed sample and halved fall between -16384 and 16383.
    return qint64(int16_t(x & 0xffff)) / 2;
}

// %1 to %3 take the failing step's name, its status and the input format spec, which the failure
// cases fill per row.
const QString kStepFailureText = QStringLiteral(
    "An error occurred when converting the source audio to AAC format. The published document will not contain this "
    "audio format, which may limit its compatibility with some browsers.\n\nLocation: %1\nError code: %2\nInput format "
    "spec: %3");

class AACConversionTest : public ::testing::Test {
protected:
    // Every test writes into this folder, so a folder that could not be made stops the test at
    // once.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

TEST_F(AACConversionTest, WritesOneAACStreamOfAtMostTwoChannels)
{
    const struct {
        const char* what;
        QString source;
        int channels;
        int sampleRate;
    } cases[] = {
        // Brought up to 32 kHz, where the encoder can spend the bit rate.
        {"mono 22,050 Hz 16-bit WAV", writeTestWAV(path(QStringLiteral("mono.wav")), 22050, 1, 16, 22050 * 3, noise), 1,
         32000},
        {"6 channels", writeTestWAV(path(QStringLiteral("six.wav")), 44100, 6, 16, 44100 * 2, noise), 2, 44100},
        // A compressed source is decoded first.
        {"FLAC", testMovie(QStringLiteral("tone.flac"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                                         "-ac", "2", "-c:a", "flac"}),
         2, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file name is unique per row: 1 channel at 32000 Hz gives 132000.m4a, and 2 channels
        // at 44100 Hz give 244100.m4a.
        const QString destination = path(QStringLiteral("%1.m4a").arg(c.channels * 100000 + c.sampleRate));
        ZWError error;
        ASSERT_TRUE(ConvertWAVFileToAAC(c.source, destination, &error)) << error.description.toStdString();
        // On success the error object is also left null, besides the true return.
        EXPECT_TRUE(error.isNull());

        const QJsonObject probe = probeMedia(destination);
        const QJsonObject format = probe.value("format").toObject();
        EXPECT_EQ(format.value("format_name").toString(), QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
        EXPECT_EQ(format.value("tags").toObject().value("major_brand").toString(), QStringLiteral("M4A "));
        // Exactly one stream is expected: the audio, with no other track beside it.
        ASSERT_EQ(probe.value("streams").toArray().size(), 1);
        const QJsonObject audio = probedStream(probe, QStringLiteral("audio"));
        EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
        EXPECT_EQ(audio.value("channels").toInt(), c.channels);
        EXPECT_EQ(audio.value("sample_rate").toString().toInt(), c.sampleRate);
        // Only the noise WAVs are held to the bit rate, 131072 within 15%, that is about 111411 to
        // 150733. The FLAC tone is not checked.
        if (c.source.endsWith(QLatin1String(".wav"))) {
            EXPECT_NEAR(audio.value("bit_rate").toString().toDouble(), 131072, 131072 * 0.15);
        }
    }
}

TEST_F(AACConversionTest, FailuresNameTheirStepAndLeaveNoDestination)
{
    const QString mono = writeTestWAV(path(QStringLiteral("mono.wav")), 22050, 1, 16, 2205, noise);
    QFile text(path(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no sound in here\n");
    text.close();
    const QString unspecified = QStringLiteral("Unspecified exception occurred during AAC audio conversion.");
    const struct {
        const char* what;
        QString source;
        QString destination;
        bool destinationExists; // a file is at the destination before
        int code;
        QString description;
        QString logLine;
    } cases[] = {
        {"missing source", path(QStringLiteral("missing.wav")), path(QStringLiteral("a.m4a")), false, 7850,
         kStepFailureText.arg(QStringLiteral("AudioFileOpen"), QStringLiteral("-2"), QStringLiteral("0, 0, 0, 0")),
         QStringLiteral("ConvertWAVFileToAAC - error in: AudioFileOpen\nException thrown: -2")},
        // 'lpcm' = 1819304813; flags 12: signed integer, packed.
        {"destination in a missing folder", mono, path(QStringLiteral("nowhere/a.m4a")), false, 7850,
         kStepFailureText.arg(QStringLiteral("ExtAudioFileCreateWithURL"), QStringLiteral("-2"),
                              QStringLiteral("1819304813, 22050, 12, 1")),
         QStringLiteral("ConvertWAVFileToAAC - error in: ExtAudioFileCreateWithURL\nException thrown: -2")},
        {"text file", text.fileName(), path(QStringLiteral("b.m4a")), true, 7851, unspecified,
         QStringLiteral("** ConvertWAVFileToAAC: unspecified exception")},
        {"movie without sound", testMovie10Seconds(), path(QStringLiteral("c.m4a")), false, 7851, unspecified,
         QStringLiteral("** ConvertWAVFileToAAC: unspecified exception")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A stale file is put at the destination, and the check at the end of the loop expects it
        // gone after the failure too.
        if (c.destinationExists) {
            QFile existing(c.destination);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("an older conversion");
        }
        ZWError error;
        ZWLogCapture log;
        EXPECT_FALSE(ConvertWAVFileToAAC(c.source, c.destination, &error));
        // Code 7850 marks a named step that failed with a status, and 7851 marks an exception
        // without one.
        EXPECT_EQ(error.domain, QStringLiteral("VivuAudioErrorDomain"));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, c.description);
        EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFile::exists(c.destination));
    }
    // Nothing but the sources is left in the folder.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("mono.wav"), QStringLiteral("notes.wav")}));

    // A failed conversion onto its own source leaves the source.
    EXPECT_FALSE(ConvertWAVFileToAAC(text.fileName(), text.fileName(), nullptr));
    // A null error pointer is accepted, and the failed run must not delete its source even though
    // it is also the destination.
    EXPECT_TRUE(QFile::exists(text.fileName()));
}

} // namespace
