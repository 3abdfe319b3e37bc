#pragma once

#include <memory>

class QBTAppPatch;
class QBTButtonClip;
class QBTDocument;
class QBTExpandingTextClip;
class QBTMenuFragment;
class QBTSwitchNode;

// A small project made through the model's own calls, as the editor's edits make it: the screens
// "First" and "Second"; on the first a text button "Next" whose tap goes to the second and the caption
// "Hello"; the switch "Chooser" with one target, "second", that shows the second screen. The first
// screen is the launch target; the document has no undo steps and no changes.
struct EditorSmallProject {
    EditorSmallProject();

    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph = nullptr;
    std::shared_ptr<QBTMenuFragment> first;
    std::shared_ptr<QBTMenuFragment> second;
    std::shared_ptr<QBTButtonClip> button;
    std::shared_ptr<QBTExpandingTextClip> text;
    std::shared_ptr<QBTSwitchNode> chooser;
};
