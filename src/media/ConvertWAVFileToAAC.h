#pragma once

#include "ZWError.h"

#include <QString>

// Error codes of "VivuAudioErrorDomain" from the AAC conversion.
enum : int {
    // A step of the conversion failed: the description names it, its status and the source's format.
    kConvertWAVFileToAACError = 7850,
    // Anything else, a source without audio that can be decoded among them.
    kConvertWAVFileToAACUnspecifiedError = 7851,
};

// Converts the first audio stream of a sound or movie file (WAV, AIFF, FLAC, MP3, Ogg, CAF, the movie
// containers: what FFmpeg reads of them) into AAC at 131,072 bits per second in an MPEG-4 audio file
// (".m4a"): decoded, resampled to the encoder's sample format and to at most two channels; the encoder's
// rate is the source's where it takes it and can spend the bit rate there (32 kHz and above). Runs on the caller's thread; the source is read as it goes, never
// whole.
//
// The file is written beside the destination and renamed into place, so nothing half-written is ever
// seen there. On failure the destination is removed (the published document then has no AAC form of the
// sound, as the error says), unless it is the source itself, and the error is logged.
bool ConvertWAVFileToAAC(const QString& sourcePath, const QString& destinationPath, ZWError* error);
