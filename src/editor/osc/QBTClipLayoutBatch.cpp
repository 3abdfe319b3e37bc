/*
 * Defers clip layout requests while one or more batches are alive, using a file-wide nesting
 * counter and a static list of held requests. Each batch constructed raises the depth.
 * performClipLayoutAndNotify runs QBTPerformClipLayoutAndNotify at once when the depth is zero,
 * and otherwise appends the request. When the outermost batch is destroyed it drains the list in
 * two passes: first it flags the elements and lays out each distinct surviving screen, then it
 * posts one notification per request.
 */
#include "QBTClipLayoutBatch.h"

#include "QBTClipBaseElement.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"

#include <memory>
#include <vector>

namespace {

struct HeldRequest {
    // Weak, so a screen destroyed while the batch is open is skipped at the flush instead of being
    // kept alive.
    std::weak_ptr<ZWObject> screen;
    QVariant sender;
    QVariantList elements;
};

// Depth of the batches alive. Only the destructor that brings it back to zero flushes the list.
int g_depth = 0;
std::vector<HeldRequest>& held()
{
    static std::vector<HeldRequest> requests;
    return requests;
}

} // namespace

QBTClipLayoutBatch::QBTClipLayoutBatch()
{
    ++g_depth;
}

QBTClipLayoutBatch::~QBTClipLayoutBatch()
{
    if (--g_depth > 0)
        return;
    // The list is moved out and then cleared, because a moved-from vector's contents are
    // unspecified. This leaves the static list empty before any layout or notification runs.
    const std::vector<HeldRequest> requests = std::move(held());
    held().clear();
    // Each screen once, in the order first asked for.
    std::vector<std::shared_ptr<QBTFragment>> screens;
    for (const HeldRequest& request : requests) {
        const auto screen = std::dynamic_pointer_cast<QBTFragment>(request.screen.lock());
        if (!screen)
            continue;
        // Every held element is flagged before any screen is laid out, so each screen's single
        // layout covers all elements asked for on it.
        for (const QVariant& value : request.elements) {
            if (const auto element = ZWObjectFromVariant<QBTClipBaseElement>(value))
                element->setNeedsLayout(true);
        }
        if (std::find(screens.begin(), screens.end(), screen) == screens.end())
            screens.push_back(screen);
    }
    for (const std::shared_ptr<QBTFragment>& screen : screens)
        screen->performClipLayoutForFormat(screen->screenFormatInEditing());
    // Notifications go out only after all layouts are done, one per request with its own sender. A
    // screen asked for twice is laid out once but is announced twice.
    for (const HeldRequest& request : requests) {
        const auto screen = std::dynamic_pointer_cast<QBTFragment>(request.screen.lock());
        if (!screen)
            continue;
        QVariantMap info;
        if (request.sender.isValid())
            info.insert(QStringLiteral("sender"), request.sender);
        info.insert(QStringLiteral("layoutModifiedForClips"), request.elements);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                                   ZWObjectRef(screen->tiledPatch().get()), info);
    }
}

bool QBTClipLayoutBatch::isOpen()
{
    return g_depth > 0;
}

void QBTClipLayoutBatch::performClipLayoutAndNotify(QBTFragment& screen, const QVariant& sender,
                                                    const QVariantList& elements)
{
    if (g_depth <= 0) {
        QBTPerformClipLayoutAndNotify(screen, sender, elements);
        return;
    }
    held().push_back(HeldRequest{screen.weak_from_this(), sender, elements});
}
