// Project graphs read from project packages: any input decodes to a graph (or to nothing) without
// crashing, reading beyond its data or outside the package folder; a decoded graph answers its lookups
// (screens their orderings, links and actions, and lay out in their format),
// its nodes can be copied and deleted, and it can be written again.
//
//   fuzz_project_archive -max_len=65536 corpus tests/golden/archives/project tests/fixtures/hostile/project_archive

#include "PlinthFuzz.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTFragment.h"
#include "QBTScreenTypes.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir package;
    static const bool ready = [] {
        // Plug-in instances of service blocks read their saved scripts with the script engine, which
        // needs the application object.
        PlinthFuzzInitialize();
        QBTScreensRegisterTypes();
        return true;
    }();
    (void)ready;

    VivuKeyedUnarchiver unarchiver(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                                   nullptr, package.path());
    const auto graph = std::dynamic_pointer_cast<QBTAppPatch>(unarchiver.decodeObject(QStringLiteral("root")));
    if (!graph)
        return 0;

    graph->fragments();
    graph->dataSlotDescriptors();
    graph->customCanvasSize();
    graph->validateNodeName(QStringLiteral("Start"), 0);
    if (QBTAppPatchRootNode* root = graph->rootNode()) {
        root->firstLaunchFragment();
        root->scrollTriggerGuides();
    }
    for (const TBNNodePtr& node : graph->nodeEnumerator()) {
        node->copyObject();
        if (auto* screen = dynamic_cast<QBTFragment*>(node.get())) {
            screen->displayOrderedClipContainers();
            screen->layoutOrderedClips();
            screen->linkedFragments();
            screen->fragmentsWithForwardLinksHere();
            screen->publishedCustomInteractEventActions();
            screen->visibleScreenGuidesIncludingGridForScreenFormat(screen->defaultScreenFormat());
            screen->applyScreenFormat(screen->screenFormatInEditing());
        }
    }
    VivuKeyedArchiver archiver(nullptr, package.path());
    archiver.encodeObject(graph, QStringLiteral("root"));
    archiver.finishEncoding();
    for (const TBNNodePtr& node : graph->nodeEnumerator())
        graph->deleteNode(node);
    return 0;
}
