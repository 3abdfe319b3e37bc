#pragma once

#include "ZWObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class QBTAppPatch;
class QBTButtonClip;
class QBTDataSheetNode;
class QBTDataSlotNode;
class QBTDocument;
class QBTExpandingTextClip;
class QBTGridContainerClip;
class QBTImageClip;
class QBTMenuFragment;
class QBTMultipartButtonClip;
class QBTNestableFragment;
class QBTNestingContainerClip;
class QBTPickerClip;
class QBTTextFieldClip;
class QBTSwitchClip;
struct ZWError;

// The sample project that ships with the application ("Harbour Guide"): screens that go to one another
// and back through buttons, each with a graphic, a picture and a text, the first screen as launch
// target, and export settings for both targets. The first screen also shows the stencil "Berth Card" in
// a nested block and in a list over the small data sheet "Berths", under the head stencil "Berths Head",
// and a switch and a multipart button kept in data slots. The second screen has a date picker and a list
// picker over the small data sheet "Ports", each keeping its choice in a data slot. Made with the model's
// own classes only; its random numbers come from a fixed seed, so the same call always writes the same
// package.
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
// A stencil named `name`, 280 × 44 points, whose caption (260 × 24 points at (10, 10)) shows `text`,
// placed in the project map as the `index`-th screen.
std::shared_ptr<QBTNestableFragment> QBTAddSampleStencil(QBTAppPatch& graph, const QString& name, const QString& text,
                                                         int index);
// A data sheet named `name` whose rows hold `values` in the text column `column`, placed in the project
// map as the `index`-th screen.
std::shared_ptr<QBTDataSheetNode> QBTAddSampleSheet(QBTAppPatch& graph, const QString& name, const QString& column,
                                                    const QStringList& values, int index);
// A nested block named `name`, 280 × 44 points at (20, `top`), showing `stencil`.
std::shared_ptr<QBTNestingContainerClip> QBTAddSampleNestedBlock(QBTMenuFragment& screen, const QString& name, double top,
                                                                 const std::shared_ptr<QBTNestableFragment>& stencil);
// A list named `name`, 280 × `height` points at (20, `top`), showing `stencil` for every row of `sheet`
// under the head stencil `head` (none: no head).
std::shared_ptr<QBTGridContainerClip> QBTAddSampleList(QBTMenuFragment& screen, const QString& name, double top, double height,
                                                       const std::shared_ptr<QBTNestableFragment>& stencil,
                                                       const std::shared_ptr<QBTNestableFragment>& head,
                                                       const std::shared_ptr<QBTDataSheetNode>& sheet);
// A picker named `name`, 200 × 30 points at (20, `top`): a date picker, or with a sheet a list of the
// sheet's first column. Its "Selection Change" writes the chosen value into `slot` (none: no action).
std::shared_ptr<QBTPickerClip> QBTAddSamplePicker(QBTMenuFragment& screen, const QString& name, double top,
                                                  const std::shared_ptr<QBTDataSheetNode>& sheet,
                                                  const std::shared_ptr<QBTDataSlotNode>& slot);
// A data slot "visitor" (holding "Ahoy!"), a text field "name field" 200 × 32 points at (20, 470) that saves
// what is typed into it, and the text "greeting" 280 × 30 points at (20, 515) that shows the slot. None
// when the elements cannot be made.
std::shared_ptr<QBTTextFieldClip> QBTAddSampleGreeting(QBTAppPatch& graph, QBTMenuFragment& screen);
