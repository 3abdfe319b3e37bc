/*
 * Builds the project with the sample-project helpers and the model's own calls, then drops every
 * undo step and clears the change count, so each test starts from an unedited document.
 */
#include "EditorSmallProject.h"

#include "EditorTestSupport.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "QBTSwitchNode.h"
#include "ZWUndoManager.h"

EditorSmallProject::EditorSmallProject()
    : document(QBTMakeEmptySampleDocument(QStringLiteral("Small"), QStringLiteral("com.example.small"))),
      graph(document->appPatch())
{
    first = QBTAddSampleScreen(*graph, QStringLiteral("First"), 0);
    second = QBTAddSampleScreen(*graph, QStringLiteral("Second"), 1);
    button = QBTAddSampleButton(*first, QStringLiteral("Next"), 200, QBTInteractEventActionGoToTarget, second);
    text = QBTAddSampleCaption(*first, QStringLiteral("Hello"));
    chooser = std::make_shared<QBTSwitchNode>(QStringLiteral("Chooser"));
    chooser->addTargetId(QStringLiteral("second"));
    chooser->setFragmentForTargetId(second, QStringLiteral("second"));
    graph->addNode(chooser);
    first->applyClipsToPatch();
    second->applyClipsToPatch();
    // Wiring the root's prime input to the first screen's prime output is what makes "First" the
    // launch target.
    graph->rootNode()->primeInput()->connectToOutput(first->primeOutput());
    // What the calls registered is no step of the user's.
    EditorSettle();
    // Settling first means undo steps registered while pending events are handled are removed here
    // too, not left behind.
    document->undoManager()->removeAllActions();
    document->updateChangeCount(ZWDocumentChangeType::Cleared);
}
