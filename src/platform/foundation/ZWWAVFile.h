#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// A reader of uncompressed PCM WAV files (RIFF/WAVE, or its extensible form) on libsndfile: the format,
// the duration and the sample frames ("packets": one sample of every channel) by index.
//
// The file is outside data: only an existing regular file is opened, only 8-, 16-, 24- and 32-bit
// integer PCM of 1 … kMaximumChannels channels at 1 … kMaximumSampleRate Hz is taken, and a data size
// the file cannot hold is refused. Each refusal logs its own line after "Can't open WAV file at path: %@".
//
// Frames are handed out in a sample type an audio output can play: 8-bit files as unsigned bytes,
// 16-bit files as 16-bit integers, 24- and 32-bit files as 32-bit integers (24-bit samples in the high
// bytes), interleaved, little-endian. One reader per thread.
class ZWWAVFile {
public:
    static constexpr int kMaximumChannels = 32;
    static constexpr int kMaximumSampleRate = 768000;

    enum class SampleType { UInt8, Int16, Int32 };

    struct Format {
        double sampleRate = 0;
        int channels = 0;
        SampleType sampleType = SampleType::Int16;
        // Bits of each sample in the file (8, 16, 24 or 32).
        int bitsPerSampleInFile = 0;
        // Bytes of one packet as handed out: channels × the sample type's size.
        int bytesPerPacket() const;
    };

    ZWWAVFile();
    ~ZWWAVFile();
    ZWWAVFile(const ZWWAVFile&) = delete;
    ZWWAVFile& operator=(const ZWWAVFile&) = delete;

    // Opens and checks the file (see above); NO for an empty path, or, after the log lines, for a file
    // that is not uncompressed PCM WAV. A file opened before is closed first.
    bool loadSourceWAVFile(const QString& path);
    void close();
    bool isOpen() const;

    QString path() const { return m_path; }
    Format format() const { return m_format; }
    qint64 packetCount() const { return m_packetCount; }
    // Packets / sample rate; 0 when nothing is open.
    double durationInSecs() const;

    // Reads up to `count` packets from `first` on into `destination` (room for count × bytesPerPacket()
    // bytes). Answers the packets read (0 at or after the end), or -1 when the file cannot be read.
    qint64 readPackets(qint64 first, qint64 count, char* destination);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
    Format m_format;
    qint64 m_packetCount = 0;
};
