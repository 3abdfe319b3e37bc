/*
 * Configures the wearable widget screen kind. Its constructor applies the widget formats again
 * once this class's overrides answer. Default containers come from the base class, and then the
 * last page-marker entry is re-anchored from the bottom edge to the top.
 */
#include "QBTTizenWearableWidgetFragment.h"

#include "QBTLayoutRule.h"
#include "QBTSequenceNavClip.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTizenWearableWidgetFragment, QBTWidgetFragment)

QBTTizenWearableWidgetFragment::QBTTizenWearableWidgetFragment(const QString& name) : QBTWidgetFragment(name)
{
    // During the base constructor, virtual calls resolved to the base class's versions; calling
    // again here makes kRoundScreenFormat the format in editing.
    adoptWidgetFormats();
}

QBTTizenWearableWidgetFragment::~QBTTizenWearableWidgetFragment() = default;

const ZWClassInfo& QBTTizenWearableWidgetFragment::sequenceNavClipClass() const
{
    return QBTRoundScreenSequenceNavClip::staticClassInfo();
}

QVariant QBTTizenWearableWidgetFragment::customTextColorUsedAsDefault() const
{
    return whiteTextColor();
}

void QBTTizenWearableWidgetFragment::makeDefaultClipContainers()
{
    QBTWidgetFragment::makeDefaultClipContainers();
    _setupSequenceNavForRoundScreen();
}

void QBTTizenWearableWidgetFragment::_setupSequenceNavForRoundScreen()
{
    const QBTClipContainerPtr track = pageMarkersTrack();
    const QList<QBTClipBaseElementPtr> entries = track ? track->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    // Only the last entry of the page-markers track is moved. A missing or empty track leaves the
    // layout untouched.
    const QBTClipBaseElementPtr markers = entries.isEmpty() ? nullptr : entries.last();
    if (!markers)
        return;
    // Any bottom rule is removed before the top rule is added, so the entry ends up anchored to
    // the top instead of the bottom.
    if (const QBTLayoutRulePtr bottom = markers->priorityRuleForEdge(QBTLayoutEdgeBottom))
        markers->removeLayoutRule(bottom);
    markers->addLayoutRule(QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop));
}
