#pragma once

#include <QString>

// Writes a movie of `frames` frames of `width` × `height` pixels at 10 frames a second into an MPEG-4 file
// at `path`, with MPEG-4 part 2 video (not H.264, so the publishing rules refuse it). False, with the
// reason in `why`, when it cannot be written.
bool writeTinyMPEG4PartTwoMovie(const QString& path, int width, int height, int frames, QString* why);
