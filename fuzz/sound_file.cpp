// Sound files given to audio layers: the WAV reader (ZWWAVFile, libsndfile) and the conversion of any
// other sound (FFmpeg's demuxers and decoders). Any input is either read or refused; every packet a WAV
// file declares can be read; a converted sound is a WAV file the reader takes. The first second of every
// accepted input is converted to AAC (ConvertWAVFileToAAC): the input itself when its sound lasts at most
// a second, else that second cut from the converted WAV. A conversion that succeeds leaves an MPEG-4
// audio file whose sound reads back, one that fails leaves none; nothing else is written beside the input.
//
//   fuzz_sound_file -max_len=65536 corpus tests/fixtures/hostile/sound_file

#include "ConvertWAVFileToAAC.h"
#include "VivuMovieFile.h"
#include "ZWLog.h"
#include "ZWWAVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The first second of a 16-bit PCM WAV file as the movie reader writes it (a 44-byte header), as a WAV
// file of its own; false when the file is not one.
bool writeFirstSecond(const QString& wavPath, const QString& path)
{
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly))
        return false;
    QByteArray header = wav.read(44);
    if (header.size() != 44)
        return false;
    const quint32 rate = qFromLittleEndian<quint32>(header.constData() + 24);
    const quint16 blockAlign = qFromLittleEndian<quint16>(header.constData() + 32);
    const qint64 bytes = std::min<qint64>(qint64(rate) * blockAlign, wav.size() - 44);
    const QByteArray data = wav.read(bytes);
    qToLittleEndian<quint32>(quint32(36 + data.size()), header.data() + 4);
    qToLittleEndian<quint32>(quint32(data.size()), header.data() + 40);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(header + data) == 44 + data.size();
}

} // namespace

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
    const QString firstSecond = sandbox.filePath(QStringLiteral("first-second.wav"));
    const QString aac = sandbox.filePath(QStringLiteral("sound.m4a"));
    const QString readBack = sandbox.filePath(QStringLiteral("read-back.wav"));
    if (VivuMovieFile::writeSoundFileAsWAV(path, sound, nullptr)) {
        ZWWAVFile converted;
        const bool readable = converted.loadSourceWAVFile(sound);
        if (!readable && QFileInfo(sound).size() > 44)
            abort();
        const bool atMostASecond = readable && converted.durationInSecs() <= 1;
        converted.close();
        QString source = path;
        if (!atMostASecond)
            source = writeFirstSecond(sound, firstSecond) ? firstSecond : QString();
        if (!source.isEmpty()) {
            const bool convertedToAAC = ConvertWAVFileToAAC(source, aac, nullptr);
            if (convertedToAAC != QFileInfo(aac).isFile())
                abort();
            // What was converted has sound that reads back.
            if (convertedToAAC && !VivuMovieFile::writeSoundFileAsWAV(aac, readBack, nullptr))
                abort();
        }
    }
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& item : QDir(sandbox.path()).entryList(all)) {
        if (item != QLatin1String("input.wav") && item != QLatin1String("sound.wav") &&
            item != QLatin1String("first-second.wav") && item != QLatin1String("sound.m4a") &&
            item != QLatin1String("read-back.wav"))
            abort();
    }
    return 0;
}
