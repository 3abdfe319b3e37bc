/*
 * Opens a WAV file through libsndfile after checking it on one file descriptor, and reads its
 * sample frames by index. loadSourceWAVFile runs its checks in order: regular file, RIFF/WAVE
 * header bytes, library open, format, channel and rate limits, then data size. It stores the
 * descriptor, handle, path, format and frame count only when every check passes. close resets all
 * of that state and is called by each load and by the destructor; readPackets needs a successful
 * load.
 */
#include "ZWWAVFile.h"

#include "ZWLog.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

struct ZWWAVFile::Private {
    SNDFILE* file = nullptr;
    int fd = -1; // the library reads it and leaves closing it to us
};

// The handed-out sample size, not the file's: a 24-bit stereo file is read as 32-bit integers, so
// 2 × 4 = 8 bytes per packet.
int ZWWAVFile::Format::bytesPerPacket() const
{
    switch (sampleType) {
    case SampleType::UInt8:
        return channels;
    case SampleType::Int16:
        return channels * 2;
    case SampleType::Int32:
        return channels * 4;
    }
    return 0;
}

ZWWAVFile::ZWWAVFile() : d(std::make_unique<Private>()) {}

ZWWAVFile::~ZWWAVFile()
{
    close();
}

void ZWWAVFile::close()
{
    // The library handle is closed before the descriptor it reads from; both fields are then
    // reset, so a second close does nothing.
    if (d->file)
        sf_close(d->file);
    if (d->fd >= 0)
        ::close(d->fd);
    d->file = nullptr;
    d->fd = -1;
    m_path.clear();
    m_format = Format();
    m_packetCount = 0;
}

bool ZWWAVFile::isOpen() const
{
    return d->file != nullptr;
}

bool ZWWAVFile::loadSourceWAVFile(const QString& path)
{
    close();
    if (path.isEmpty())
        return false;
    const auto refuse = [&path](const QString& why) {
        ZWLog(QStringLiteral("Can't open WAV file at path: %@"), path);
        ZWLog(QStringLiteral("** WAV file refused: %@"), why);
        return false;
    };
    // One descriptor serves the type check, the header and the library, so all three see the same file
    // (not blocking: a FIFO must not hold the open up).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return refuse(QStringLiteral("not an existing regular file"));
    }
    // Only RIFF/WAVE files go to the library: its readers of other formats (Ogg among them) keep memory
    // of a file they fail to open.
    char head[12] = {};
    // pread reads at offset 0 without moving the descriptor's file position; bytes 4 to 7 hold a
    // size and are not checked here.
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        ::close(fd);
        return refuse(QStringLiteral("not a RIFF/WAVE file"));
    }
    SF_INFO info{};
    // With SF_FALSE the library does not close the descriptor, so each failure path below closes
    // it itself.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        ::close(fd);
        // Passing no handle asks the library for the error of the failed open.
        return refuse(QString::fromUtf8(sf_strerror(nullptr)));
    }
    const auto refuseAndClose = [&](const QString& why) {
        sf_close(file);
        ::close(fd);
        return refuse(why);
    };
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        return refuseAndClose(QStringLiteral("not a RIFF/WAVE file"));
    Format format;
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
        format.sampleType = SampleType::UInt8;
        format.bitsPerSampleInFile = 8;
        break;
    case SF_FORMAT_PCM_16:
        format.sampleType = SampleType::Int16;
        format.bitsPerSampleInFile = 16;
        break;
    case SF_FORMAT_PCM_24:
        // 24-bit samples are handed out as 32-bit integers, like 32-bit ones; only
        // bitsPerSampleInFile tells them apart.
        format.sampleType = SampleType::Int32;
        format.bitsPerSampleInFile = 24;
        break;
    case SF_FORMAT_PCM_32:
        format.sampleType = SampleType::Int32;
        format.bitsPerSampleInFile = 32;
        break;
    case SF_FORMAT_PCM_S8:
        return refuseAndClose(QStringLiteral("unsupported sample depth"));
    default:
        return refuseAndClose(QStringLiteral("compressed or floating-point samples"));
    }
    if (info.channels < 1 || info.channels > kMaximumChannels || info.samplerate < 1 ||
        info.samplerate > kMaximumSampleRate)
        return refuseAndClose(QStringLiteral("unsupported channel count or sample rate"));
    // The data the header declares must be in the file.
    const qint64 bytesPerFrameInFile = qint64(info.channels) * format.bitsPerSampleInFile / 8;
    // Divides rather than multiplying frames by the frame size, so a huge declared count cannot
    // overflow: with 2 channels of 16 bits, 4 bytes a frame, a 1,000,000-byte file allows at most
    // 250,000 frames.
    if (info.frames < 0 || (bytesPerFrameInFile > 0 && info.frames > qint64(status.st_size) / bytesPerFrameInFile))
        return refuseAndClose(QStringLiteral("corrupt data size"));

    format.sampleRate = info.samplerate;
    format.channels = info.channels;
    // The object takes the handle and descriptor only here, after every check has passed.
    d->file = file;
    d->fd = fd;
    m_path = path;
    m_format = format;
    m_packetCount = info.frames;
    return true;
}

double ZWWAVFile::durationInSecs() const
{
    return m_format.sampleRate > 0 ? double(m_packetCount) / m_format.sampleRate : 0;
}

qint64 ZWWAVFile::readPackets(qint64 first, qint64 count, char* destination)
{
    if (!d->file || first < 0 || count < 0)
        return -1;
    if (first >= m_packetCount || count == 0)
        return 0;
    // Clamps to the frames left: first 90 and count 20 of 100 frames reads 10.
    count = std::min(count, m_packetCount - first);
    if (sf_seek(d->file, first, SEEK_SET) < 0)
        return -1;
    sf_count_t read = 0;
    switch (m_format.sampleType) {
    case SampleType::UInt8:
        // The file's own unsigned bytes.
        read = sf_read_raw(d->file, destination, count * m_format.channels) / m_format.channels;
        break;
    case SampleType::Int16:
        read = sf_readf_short(d->file, reinterpret_cast<short*>(destination), count);
        break;
    case SampleType::Int32:
        read = sf_readf_int(d->file, reinterpret_cast<int*>(destination), count);
        break;
    }
    // Frames read before an error are still answered; -1 only when nothing was read.
    if (read < 0 || sf_error(d->file) != SF_ERR_NO_ERROR)
        return read > 0 ? read : -1;
    return read;
}
