#pragma once

#include "ZWObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class QBTAppPatch;
class QBTButtonClip;
class QBTDataSlotNode;
class QBTDocument;
class QBTExpandingTextClip;
class QBTImageClip;
class QBTMenuFragment;
class QBTMultipartButtonClip;
class QBTSwitchClip;
struct ZWError;

// The sample project that ships with the application ("Harbour Guide"): screens that go to one another
// and back through buttons, each with a graphic, a picture and a text, the first screen as launch
// target with a switch and a multipart button kept in data slots, and export settings for both targets. Made with the model's own classes only; its random
// numbers come from a fixed seed, so the same call always writes the same package.
//
// `screenCount` screens (at least 3) are made; each one's buttons go to the next screen and back. The
// benchmark of the export makes large projects with the same function.
std::shared_ptr<QBTDocument> QBTMakeSampleProject(int screenCount = 3);

// Writes the sample project as a package at `path` (replacing what is there).
bool QBTWriteSampleProject(const QString& path, ZWError* error, int screenCount = 3);

// The pieces the sample is made of, made with the model's own calls (the ones the editor's edits make),
// for projects of other shapes in tests and benchmarks.

// A new project named `appName`, its random numbers from a fixed seed, without screens, exporting to
// iOS and Android under the identifier `packageId`.
std::shared_ptr<QBTDocument> QBTMakeEmptySampleDocument(const QString& appName, const QString& packageId);
// A single-page screen named `name`, placed in the project map as the `index`-th screen.
std::shared_ptr<QBTMenuFragment> QBTAddSampleScreen(QBTAppPatch& graph, const QString& name, int index);
// A text button 140 × 36 points at (20, `top`) titled `title` (named "<title> button"), whose tap runs one
// step of `action`, to `target` when it goes somewhere. None when the button cannot be made.
std::shared_ptr<QBTButtonClip> QBTAddSampleButton(QBTMenuFragment& screen, const QString& title, double top,
                                                  quint64 action, const ZWObjectPtr& target);
// A switch named `name` at (20, `top`) that follows and saves to `slot`.
std::shared_ptr<QBTSwitchClip> QBTAddSampleSwitch(QBTMenuFragment& screen, const QString& name, double top,
                                                  const std::shared_ptr<QBTDataSlotNode>& slot);
// A multipart button named `name` at (20, `top`) with the titles, whose selected index follows and is saved
// to `slot`.
std::shared_ptr<QBTMultipartButtonClip> QBTAddSampleMultipartButton(QBTMenuFragment& screen, const QString& name,
                                                                    const QStringList& titles, double top,
                                                                    const std::shared_ptr<QBTDataSlotNode>& slot);
// The screen's caption ("caption", 200 × 40 points at (100, 110)) showing `text`.
std::shared_ptr<QBTExpandingTextClip> QBTAddSampleCaption(QBTMenuFragment& screen, const QString& text);
// The 64 × 64 picture "harbour light" at (20, 100): a white disc on dark blue (0x1a4a8a).
std::shared_ptr<QBTImageClip> QBTAddSamplePicture(QBTMenuFragment& screen);
