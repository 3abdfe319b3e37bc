#pragma once

#include <QString>
#include <memory>

class QBTDocument;
struct ZWError;

// The sample project that ships with the application ("Harbour Guide"): screens that go to one another
// and back through buttons, each with a graphic, a picture and a text, the first screen as launch
// target, and export settings for both targets. Made with the model's own classes only; its random
// numbers come from a fixed seed, so the same call always writes the same package.
//
// `screenCount` screens (at least 3) are made; each one's buttons go to the next screen and back. The
// benchmark of the export makes large projects with the same function.
std::shared_ptr<QBTDocument> QBTMakeSampleProject(int screenCount = 3);

// Writes the sample project as a package at `path` (replacing what is there).
bool QBTWriteSampleProject(const QString& path, ZWError* error, int screenCount = 3);
