#pragma once

#include "ZWError.h"

#include <QString>
#include <functional>

// A layer whose sound an audio element can play (the audio layer, the movie layer).
class VivuAudioSourceLayer {
public:
    // Writes the sound as a WAV file at the path; fills the error and answers NO when it cannot.
    using FileWriter = std::function<bool(const QString& path, ZWError* error)>;

    virtual ~VivuAudioSourceLayer();
    virtual double audioDurationInSecs() const = 0;
    // `path` must not exist yet.
    virtual bool writeAudioToFile(const QString& path, ZWError* error) const = 0;
    // A writer of the sound as it is now that holds file paths only and touches no layer, for a
    // background thread.
    virtual FileWriter audioFileWriter() const = 0;
};
