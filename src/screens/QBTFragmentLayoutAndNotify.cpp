/*
 * Marks the given clip elements for layout, lays the screen out for its format in editing, then
 * posts the patch-modified notification whose user info tells listeners who changed what.
 */
#include "QBTFragmentLayoutAndNotify.h"

#include "QBTClipBaseElement.h"
#include "QBTFragment.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"

void QBTPerformClipLayoutAndNotify(QBTFragment& screen, const QVariant& sender,
                                   const std::optional<QVariantList>& elements, const QVariantMap& extraUserInfo)
{
    QVariantMap info;
    if (sender.isValid())
        info.insert(QStringLiteral("sender"), sender);
    // An empty list still counts as given and still adds an empty "layoutModifiedForClips".
    if (elements) {
        for (const QVariant& value : *elements) {
            if (const auto element = ZWObjectFromVariant<QBTClipBaseElement>(value))
                element->setNeedsLayout(true);
        }
        info.insert(QStringLiteral("layoutModifiedForClips"), *elements);
    }
    // Entries of `extraUserInfo` go in last, so they replace "sender" or "layoutModifiedForClips"
    // when they use those keys.
    info.insert(extraUserInfo);
    // Layout runs before the post, so observers see the geometry that results from the edit.
    screen.performClipLayoutForFormat(screen.screenFormatInEditing());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(screen.tiledPatch().get()), info);
}
