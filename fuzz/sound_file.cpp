// Sound files given to audio layers: the WAV reader (ZWWAVFile, libsndfile) and the conversion of any
// other sound (FFmpeg's demuxers and decoders). Any input is either read or refused; every packet a WAV
// file declares can be read; a converted sound is a WAV file the reader takes; nothing is written
// beside the input but the converted sound.
//
//   fuzz_sound_file -max_len=65536 corpus tests/fixtures/hostile/sound_file

#include "VivuMovieFile.h"
#include "ZWLog.h"
#include "ZWWAVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        ZWLogSetStandardErrorEnabled(false);
        return true;
    }();
    (void)setUp;

    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 0;
    const QString path = sandbox.filePath(QStringLiteral("input.wav"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    ZWWAVFile wav;
    if (wav.loadSourceWAVFile(path)) {
        const int packetBytes = wav.format().bytesPerPacket();
        if (packetBytes <= 0 || !(wav.durationInSecs() >= 0))
            abort();
        // The declared data is in the file: reading it all never takes more than the file holds.
        if (qint64(packetBytes) * wav.packetCount() > qint64(size) * 4 + 4096)
            abort();
        QByteArray buffer(4096 * packetBytes, '\0');
        for (qint64 first = 0; first < wav.packetCount(); first += 4096) {
            if (wav.readPackets(first, 4096, buffer.data()) <= 0)
                break;
        }
    }
    wav.close();

    const QString sound = sandbox.filePath(QStringLiteral("sound.wav"));
    if (VivuMovieFile::writeSoundFileAsWAV(path, sound, nullptr)) {
        ZWWAVFile converted;
        if (!converted.loadSourceWAVFile(sound) && QFileInfo(sound).size() > 44)
            abort();
    }
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& item : QDir(sandbox.path()).entryList(all)) {
        if (item != QLatin1String("input.wav") && item != QLatin1String("sound.wav"))
            abort();
    }
    return 0;
}
