/*
 * Implements the sequence screen, whose flat track list m_tracks keeps a fixed order: the status
 * bar first, then the navigation-bar button tracks, the optional back-button track, the nav bar,
 * and after them the content tracks and page markers. Index helpers such as statusBarIndexAfter
 * and firstNonProtectedClipContainerIndex rest on that order and on the counts m_numNavBarButtons
 * and m_hasNavBarBackButton, and the paths here that add or remove chrome tracks update those
 * counts with them. Button tracks also go to the front of the first container group, and the list
 * is rebuilt from the groups whenever their contents change. The settings setters rebuild the
 * chrome; copying and decoding recompute it, and decoding also migrates older archive layouts.
 */
#include "QBTSequenceFragment.h"

#include "QBTButtonClip.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTNavBarClip.h"
#include "QBTPluginRegistry.h"
#include "QBTScreenElements.h"
#include "QBTSequenceNavClip.h"
#include "QBTSingleClipContainer.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSequenceFragment, QBTFragment)

namespace {

// Track names; kPageMarkersName is also put back on a decoded page-marker track that carries
// another name.
const QString kStatusBarName = QStringLiteral("status bar");
const QString kNavBarName = QStringLiteral("nav bar");
const QString kNavBarButtonName = QStringLiteral("nav bar button");
const QString kBackButtonName = QStringLiteral("back button");
const QString kPageMarkersName = QStringLiteral("page markers");
const QString kBackgroundShapeName = QStringLiteral("background shape");
const QString kBackgroundGroupName = QStringLiteral("Background");
// Looked up by name in the class registry when the background shape is made; a missing class is
// logged.
const QString kGraphicClipClassName = QStringLiteral("QBTGraphicClip");
// Whether an archive holds this key decides if initWithCoder runs the migration from the layout
// before container groups.
const QString kClipContainerGroupsKey = QStringLiteral("QBT::clipContainerGroups");
// Also marks archives that have the back-navigation setting: without the key, initWithCoder resets
// the title and back flags.
const QString kAllowsBackNavigationKey = QStringLiteral("QBT::allowsBackNavigationInNavBar");
// Both counts are archived but read by hand in initWithCoder, once the track list is migrated, and
// clamped to the room the list has.
const QString kNumNavBarButtonsKey = QStringLiteral("QBT::impl::numNavBarButtons");
const QString kHasNavBarBackButtonKey = QStringLiteral("QBT::impl::hasNavBarBackButton");
// Older key for the pages' sheet; when present it overrides sourceDataSheet and sets the
// autoexpanding flag from whether it decoded.
const QString kOldAutoexpandSheetKey = QStringLiteral("QBT::autoexpandSourceDataSheet");

// Offsets are in points: the navigation-bar button takes Top 12 and Right -5, the back button Top
// 12.5 and Left 0.5.
QBTLayoutRulePtr screenEdgeRule(quint64 edge, double pointOffset)
{
    QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setPointOffsetFromConstrainer(pointOffset);
    return rule;
}

ZWObjectPtr iconTemplateNamed(const QString& name)
{
    // Null when there is no shared plugin registry.
    const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
    return registry ? registry->iconTemplatePluginNamed(name) : nullptr;
}

} // namespace

QBTSequenceFragment::QBTSequenceFragment(const QString& name) : QBTFragment(name)
{
    // Capacity only; the list starts empty and is filled by makeDefaultClipContainers or by
    // decoding.
    m_tracks.reserve(20);
}

QBTSequenceFragment::~QBTSequenceFragment()
{
    // Clears the owner of every track so none keeps pointing at the screen being destroyed.
    _setOwnerOfClipContainers(m_tracks, nullptr);
}

void QBTSequenceFragment::defineProperties(ZWClassInfo& info)
{
    using T = QBTSequenceFragment;
    // Archive order. Decoding writes the fields (setters with effects run in initWithCoder's migration
    // steps); copying goes through the setters in this order, and the track list, the button counts and
    // the timeline events are copied by hand (copyObject).
    info.addProperty("hasNavBar", &T::hasNavBar, &T::setHasNavBar).archived("QBT::hasNavBar").decodedInto(&T::m_hasNavBar);
    info.addProperty("hasTitleInNavBar", &T::hasTitleInNavBar, &T::setHasTitleInNavBar)
        .archived("QBT::hasTitleInNavBar")
        .decodedInto(&T::m_hasTitleInNavBar);
    info.addProperty("hasNavBarButton", &T::hasNavBarButton, &T::setHasNavBarButton)
        .archived("QBT::hasNavBarButton")
        .decodedInto(&T::m_hasNavBarButton);
    info.addProperty("allowsBackNavigationInNavBar", &T::allowsBackNavigationInNavBar, &T::setAllowsBackNavigationInNavBar)
        .archived(kAllowsBackNavigationKey)
        .decodedInto(&T::m_allowsBackNavigationInNavBar);
    info.addProperty("useCustomNavBarBackButton", &T::useCustomNavBarBackButton, &T::setUseCustomNavBarBackButton)
        .archived("QBT::useCustomNavBarBackButton")
        .decodedInto(&T::m_useCustomNavBarBackButton);
    info.addProperty("navBarRendersBelowForegroundGroup", &T::navBarRendersBelowForegroundGroup,
                     &T::setNavBarRendersBelowForegroundGroup)
        .archived("QBT::navBarRendersBelowForegroundGroup")
        .decodedInto(&T::m_navBarRendersBelowForegroundGroup);
    info.addProperty("navBarTitleDataLinkagePath", &T::navBarTitleDataLinkagePath, &T::setNavBarTitleDataLinkagePath)
        .archived("QBT::dataLinkagePath::navBarTitle", ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_navBarTitleDataLinkagePath);
    info.addProperty("pageSwipeGestureDisabled", &T::pageSwipeGestureDisabled, &T::setPageSwipeGestureDisabled)
        .archived("QBT::pageSwipeGestureDisabled");
    // Read after the track list is migrated (initWithCoder).
    info.addProperty("numNavBarButtons", &T::numNavBarButtons, &T::setNumNavBarButtonsFromTable)
        .archived(kNumNavBarButtonsKey, nullptr, &T::decodeAfterTracks)
        .readOnly()
        .notCopied();
    info.addProperty("hasNavBarBackButton", &T::hasNavBarBackButton, &T::setHasNavBarBackButtonFromTable)
        .archived(kHasNavBarBackButtonKey, nullptr, &T::decodeAfterTracks)
        .readOnly()
        .notCopied();
    info.addProperty("clipContainers", &T::clipContainers, &T::setTracksFromTable)
        .archived("QBT::clipContainers", nullptr, &T::decodeTracks)
        .readOnly()
        .notCopied();
    info.addProperty("takeContentsFromDataSheet", &T::takeContentsFromDataSheet, &T::setTakeContentsFromDataSheet)
        .archived("QBT::takeContentsFromDataSheet");
    info.addProperty("makesAutoexpandingSequenceFromDataSheet", &T::makesAutoexpandingSequenceFromDataSheet,
                     &T::setMakesAutoexpandingSequenceFromDataSheet)
        .archived("QBT::makesAutoexpandingSequenceFromDataSheet");
    info.addProperty("sourceDataSheet", &T::sourceDataSheet, &T::setSourceDataSheet)
        .archived("QBT::sourceDataSheet", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet);
    info.addProperty("sourceDataRow", &T::sourceDataRow, &T::setSourceDataRow).archived("QBT::sourceDataRow");
    info.addProperty("sourceDataRowDataSlot", &T::sourceDataRowDataSlot, &T::setSourceDataRowDataSlot)
        .archived("QBT::sourceDataRowDataSlot", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet);
    info.addProperty("sourceDataRowValueTransformerScript", &T::sourceDataRowValueTransformerScript,
                     &T::setSourceDataRowValueTransformerScript)
        .archived("QBT::sourceDataRowValueTransformerScript", ZWArchiveOption::WhenSet);
    info.addProperty("refreshDataSheet", &T::refreshDataSheet, &T::setRefreshDataSheet).archived("QBT::refreshDataSheet");
    info.addProperty("overrideDataSheetQuery", &T::overrideDataSheetQuery, &T::setOverrideDataSheetQuery)
        .archived("QBT::overrideDataSheetQuery");
    info.addProperty("dataSheetQuery", &T::dataSheetQuery, &T::setDataSheetQuery)
        .archived("QBT::dataSheetQuery")
        .whenMissing(QStringLiteral(""));
    info.addProperty("currentPageDataSlot", &T::currentPageDataSlot, &T::setCurrentPageDataSlot)
        .archived("QBT::currentPageDataSlot", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet);
    info.addProperty("currentPageValueTransformerScript", &T::currentPageValueTransformerScript,
                     &T::setCurrentPageValueTransformerScript)
        .archived("QBT::currentPageValueTransformerScript", ZWArchiveOption::WhenSet);
    // Page number → list of events; copied by hand with copies of the events.
    info.addProperty("timelineEvents", &T::timelineEventsByPage)
        .archived("QBT::timelineEvents", nullptr, &T::decodeTimelineEvents)
        .notCopied();
    // Getter only, with no archive key.
    info.addProperty("canNavigateTo", &T::canNavigateTo);
}

const ZWClassInfo& QBTSequenceFragment::sequenceNavClipClass() const
{
    // Class of the page-marker elements; pageMarkersTrack matches any track whose preferred class
    // is this one or a subclass.
    return QBTSequenceNavClip::staticClassInfo();
}

// --- settings

void QBTSequenceFragment::setHasNavBar(bool value)
{
    // The early return on an unchanged value matters: initWithCoder turns the bar off and on to
    // force a rebuild of the buttons.
    if (value == m_hasNavBar)
        return;
    m_hasNavBar = value;
    // The bar's elements are hidden or shown rather than the track removed, so the track keeps its
    // slot in the list.
    if (const QBTClipContainerPtr navBar = navBarClipContainer()) {
        for (const QBTClipBaseElementPtr& entry : navBar->clipsAndGaps()) {
            if (entry)
                entry->setHidden(!m_hasNavBar);
        }
    } else {
        ZWLog(QStringLiteral("** %s: navbarclip missing: %@"), ZW_METHOD_NAME, this);
    }
    // Any change of the bar resets the title, back-navigation and custom-back settings to title
    // shown, back allowed and no custom button, without their setters; the two calls below rebuild
    // the chrome from them.
    m_hasTitleInNavBar = true;
    m_allowsBackNavigationInNavBar = true;
    m_useCustomNavBarBackButton = false;
    // Example: turning the bar on with m_hasNavBarButton set asks for 1 button track; turning it
    // off asks for 0, which removes it.
    _setNavBarButtonCount(m_hasNavBar && m_hasNavBarButton ? 1 : 0);
    // With m_useCustomNavBarBackButton just cleared, this removes any back-button track.
    _updateNavBarBackButton();
}

void QBTSequenceFragment::setHasTitleInNavBar(bool value)
{
    m_hasTitleInNavBar = value;
    // A title change only marks the bar's elements for layout; no tracks change.
    _invalidateNavBarClipsLayout();
}

void QBTSequenceFragment::setHasNavBarButton(bool value)
{
    m_hasNavBarButton = value;
    // The button exists only while the bar is shown, so setting this with the bar off keeps the
    // count at 0.
    _setNavBarButtonCount(m_hasNavBar && m_hasNavBarButton ? 1 : 0);
}

void QBTSequenceFragment::setAllowsBackNavigationInNavBar(bool value)
{
    m_allowsBackNavigationInNavBar = value;
    _updateNavBarBackButton();
}

void QBTSequenceFragment::setUseCustomNavBarBackButton(bool value)
{
    m_useCustomNavBarBackButton = value;
    _updateNavBarBackButton();
}

void QBTSequenceFragment::setNavBarRendersBelowForegroundGroup(bool value)
{
    m_navBarRendersBelowForegroundGroup = value;
    _invalidateNavBarClipsLayout();
    // The index passed is that of the patch's last layer.
    if (const std::shared_ptr<VivuTiledPatch> patch = tiledPatch())
        patch->layerCompositingOrderWasModifiedAtIndex(qint64(patch->layers().size()) - 1);
}

void QBTSequenceFragment::setNavBarTitleDataLinkagePath(const QString& path)
{
    m_navBarTitleDataLinkagePath = path;
    _invalidateNavBarClipsLayout();
}

// --- tracks

qint64 QBTSequenceFragment::firstNonProtectedClipContainerIndex() const
{
    // Tracks before this index are the protected chrome: the 2 stands for the status bar and the
    // nav bar, plus the button and back-button tracks. Example: 1 button and a back button give 1
    // + 1 + 2 = 4, so content starts at index 4.
    return m_numNavBarButtons + (m_hasNavBarBackButton ? 1 : 0) + 2;
}

qint64 QBTSequenceFragment::statusBarIndexAfter() const
{
    // Counts the first track as the status bar whenever the list is non-empty: 1 then, 0 for an
    // empty list.
    return m_tracks.isEmpty() ? 0 : 1;
}

QBTClipContainerPtr QBTSequenceFragment::deviceStatusBarClipContainer() const
{
    // The first track, whatever its class.
    return m_tracks.isEmpty() ? nullptr : m_tracks.first();
}

QBTClipContainerPtr QBTSequenceFragment::navBarClipContainer() const
{
    for (const QBTClipContainerPtr& track : m_tracks) {
        // Matched by exact class identity, unlike pageMarkersTrack, which also accepts subclasses.
        if (track->preferredClipClass() == &QBTNavBarClip::staticClassInfo())
            return track;
    }
    return nullptr;
}

QBTClipContainerPtr QBTSequenceFragment::pageMarkersTrack() const
{
    for (const QBTClipContainerPtr& track : m_tracks) {
        const ZWClassInfo* cls = track->preferredClipClass();
        if (cls && cls->isSubclassOf(QBTSequenceNavClip::staticClassInfo()))
            return track;
    }
    return nullptr;
}

QBTClipContainerPtr QBTSequenceFragment::navBarButtonTrack() const
{
    const qint64 index = statusBarIndexAfter();
    // Only the first button track is returned, the one right after the status bar; null when no
    // buttons are counted or the index lies past the list.
    return m_numNavBarButtons >= 1 && index < m_tracks.size() ? m_tracks[index] : nullptr;
}

QBTClipContainerPtr QBTSequenceFragment::navBarBackButtonTrack() const
{
    const qint64 index = statusBarIndexAfter() + m_numNavBarButtons;
    // The back button follows the button tracks: with a status bar and 1 button it is at index 2.
    return m_hasNavBarBackButton && index < m_tracks.size() ? m_tracks[index] : nullptr;
}

QList<QBTClipContainerPtr> QBTSequenceFragment::navBarButtonClipContainers() const
{
    const qint64 count = m_numNavBarButtons + (m_hasNavBarBackButton ? 1 : 0);
    if (count == 0)
        return {};
    // Takes the tracks from index 1, after the status bar: 1 button and a back button give indexes
    // 1 and 2.
    return m_tracks.mid(1, count);
}

QBTTrackPtr QBTSequenceFragment::makeChromeTrack(const QString& name, const ZWClassInfo* clipClass) const
{
    auto track = QBTClipContainer::create<QBTTrack>(name, clipClass);
    // Chrome tracks are protected from delete and owned by this screen from the start.
    track->setProtectedFromDelete(true);
    track->setOwner(selfObject());
    return track;
}

void QBTSequenceFragment::insertAtFrontOfForeground(const QBTClipContainerPtr& track)
{
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    // With no groups the track is only in m_tracks; the rebuild from groups keeps it anyway when
    // it lies in the protected prefix.
    if (!groups.isEmpty())
        groups.first()->insertClipContainer(track, 0);
}

void QBTSequenceFragment::removeFromForeground(const QBTClipContainerPtr& track)
{
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    if (!groups.isEmpty())
        groups.first()->removeClipContainer(track);
}

QBTClipContainerPtr QBTSequenceFragment::makePageMarkersTrack()
{
    // Appended to the end of the list; no group is touched here.
    QBTTrackPtr track = makeChromeTrack(kPageMarkersName, &sequenceNavClipClass());
    track->setHiddenFromUIEditing(true);
    track->setDisabledFromElementListEditing(true);
    m_tracks.append(track);
    return track;
}

void QBTSequenceFragment::makeDefaultClipContainers()
{
    // With a status bar, this builds the order the index helpers expect: status bar at 0, nav bar
    // inserted at 1, markers appended last, and buttons added later by the setters between status
    // bar and nav bar.
    if (makesDefaultStatusBarTrack()) {
        QBTTrackPtr statusBar = makeChromeTrack(kStatusBarName, &QBTDeviceStatusBarClip::staticClassInfo());
        statusBar->setHiddenFromUIEditing(true);
        m_tracks.append(statusBar);
        if (const QBTClipBaseElementPtr element = QBTElementOfClipContainer(statusBar))
            QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeTop, QBTLayoutEdgeLeft, QBTLayoutEdgeRight});
    }

    // Runs before the markers are appended, so the nav bar lands between the status bar and them.
    _makeNavBarClipContainer();

    const QBTClipContainerPtr markers = makePageMarkersTrack();
    if (const QBTClipBaseElementPtr element = QBTElementOfClipContainer(markers))
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeBottom});
    // Announces the change once, after all three tracks exist, then recomputes the duration from
    // them.
    clipContainersDidChange();
    _recalcTrackDuration();
}

void QBTSequenceFragment::addClipContainer(const QBTClipContainerPtr& container)
{
    // Null and already listed containers are ignored, so adding one twice leaves one entry.
    if (!container || m_tracks.contains(container))
        return;
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    if (!groups.isEmpty()) {
        const QBTClipContainerGroupPtr& front = groups.first();
        // In the group, the new track goes just after the page markers; when the group doesn't
        // hold them indexOf gives -1, so it goes to the front.
        const qint64 markers = front->contents().indexOf(pageMarkersTrack());
        front->insertClipContainer(container, markers + 1);
    }
    // In the list, new content goes right after the protected chrome, ahead of earlier content:
    // with a status bar, 1 button and no back button it lands at index 3.
    m_tracks.insert(std::min<qint64>(firstNonProtectedClipContainerIndex(), m_tracks.size()), container);
    container->setOwner(selfObject());
    clipContainersDidChange();
    _recalcTrackDuration();
}

void QBTSequenceFragment::removeClipContainer(const QBTClipContainerPtr& container)
{
    if (!container || !m_tracks.contains(container))
        return;
    // The page-marker track can't be removed; the call is logged and changes nothing.
    if (container == pageMarkersTrack()) {
        ZWLog(QStringLiteral("** %s, %@: can't delete nav track"), ZW_METHOD_NAME, this);
        return;
    }
    // The local shared pointer keeps the container alive while it leaves the group and the list,
    // which may hold the other references to it.
    const QBTClipContainerPtr held = container;
    if (const QBTClipContainerGroupPtr group = groupForClipContainer(held))
        group->removeClipContainer(held);
    // Each element drops its caches and references into the screen's patch before the track is
    // detached.
    for (const QBTClipBaseElementPtr& entry : held->clipsAndGaps()) {
        if (entry)
            entry->invalidateCachesAndSuperpatchReferences();
    }
    // Clearing the owner also ends the track's observation of the screen.
    held->setOwner(nullptr);
    m_tracks.removeAll(held);
    clipContainersDidChange();
    _recalcTrackDuration();
}

void QBTSequenceFragment::contentsDidChangeForClipContainerGroups()
{
    // The protected prefix is copied as is; the min covers a list shorter than the counts expect.
    const qint64 first = std::min<qint64>(firstNonProtectedClipContainerIndex(), m_tracks.size());
    QList<QBTClipContainerPtr> rebuilt = m_tracks.mid(0, first);
    // The button tracks sit both in the protected prefix and at the front of the Foreground group: the
    // list keeps them once, in the prefix.
    for (const QBTClipContainerGroupPtr& group : clipContainerGroups()) {
        // Tracks follow in group order, then each group's own order; a track outside the prefix
        // that no group lists leaves the list.
        for (const QBTClipContainerPtr& track : group->contents()) {
            if (track && !rebuilt.contains(track))
                rebuilt.append(track);
        }
    }
    m_tracks = rebuilt;
    // Re-owns every track, including ones that just arrived from a group.
    setOwnerOfTracks(this);
    for (const QBTClipContainerGroupPtr& group : clipContainerGroups()) {
        for (const QBTClipContainerPtr& track : group->contents()) {
            for (const QBTClipBaseElementPtr& element : track->clipsAndGaps()) {
                if (element)
                    _toggleLayoutFlowTo(group->placesClipsInLayoutFlow(), *element);
            }
        }
    }
    clipContainersDidChange();
    _recalcTrackDuration();
}

void QBTSequenceFragment::trackContentsDidChange(QBTTrack&)
{
    clipContainersDidChange();
    _recalcTrackDuration();
}

void QBTSequenceFragment::setOwnerOfTracks(QBTFragment* owner)
{
    // A null owner clears the owner of every track.
    _setOwnerOfClipContainers(m_tracks, owner ? owner->weak_from_this().lock() : nullptr);
}

void QBTSequenceFragment::takeTrackOut(const QBTClipContainerPtr& track)
{
    // The track leaves the first group, loses its owner and leaves the list; keeping the chrome
    // counts in step is left to the caller.
    removeFromForeground(track);
    track->setOwner(nullptr);
    m_tracks.removeAll(track);
}

// --- navigation bar

void QBTSequenceFragment::_makeNavBarClipContainer()
{
    // The nav bar's element is pinned to the top, left and right edges and starts hidden;
    // setHasNavBar shows it.
    QBTTrackPtr track = makeChromeTrack(kNavBarName, &QBTNavBarClip::staticClassInfo());
    track->setHiddenFromUIEditing(true);
    // Inserted at the slot after the status bar, index 1, or at 0 in an empty list.
    m_tracks.insert(std::min<qint64>(statusBarIndexAfter(), m_tracks.size()), track);
    if (const QBTClipBaseElementPtr element = QBTElementOfClipContainer(track)) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeTop, QBTLayoutEdgeLeft, QBTLayoutEdgeRight});
        element->setHidden(true);
    }
    clipContainersDidChange();
    // Goes through the setter so the bar's elements are marked for layout with the title on.
    setHasTitleInNavBar(true);
}

void QBTSequenceFragment::_setNavBarButtonCount(qint64 count)
{
    const qint64 current = m_numNavBarButtons;
    const qint64 i0 = statusBarIndexAfter();
    // Removes the surplus one at a time from index count + i0, as each removal shifts the next
    // button down. Example: 2 buttons, count 0, a status bar: index 1 is taken out twice.
    for (qint64 i = 0; i < current - count; ++i) {
        // The removal is skipped when the list is shorter than the counts say.
        if (count + i0 < m_tracks.size())
            takeTrackOut(m_tracks[count + i0]);
    }
    for (qint64 i = current; i < count; ++i) {
        QBTTrackPtr track = makeChromeTrack(kNavBarButtonName, &QBTButtonClip::staticClassInfo());
        // New button tracks go in after the existing ones, at i0 + i, ahead of the back button and
        // the nav bar.
        m_tracks.insert(std::min<qint64>(i0 + i, m_tracks.size()), track);
        if (auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(track))) {
            button->addLayoutRule(screenEdgeRule(QBTLayoutEdgeTop, 12));
            button->addLayoutRule(screenEdgeRule(QBTLayoutEdgeRight, -5));
            button->setButtonStyle(QBTButtonStyleIcon);
            button->setIconTemplatePlugin(iconTemplateNamed(QStringLiteral("Done (checkmark)")));
        }
        // Each new button track is also placed at the front of the first group.
        insertAtFrontOfForeground(track);
    }
    m_numNavBarButtons = count;
    clipContainersDidChange();
    _invalidateNavBarClipsLayout();
    // The thumbnail is cleared so it no longer shows the old chrome.
    setThumbnailImage(QImage());
}

void QBTSequenceFragment::_updateNavBarBackButton()
{
    // The back-button track exists only when the bar is shown, back navigation is allowed and the
    // custom button is chosen.
    const bool wanted = m_hasNavBar && m_allowsBackNavigationInNavBar && m_useCustomNavBarBackButton;
    // Its slot is right after the button tracks: with a status bar and 1 button, index 2.
    const qint64 index = statusBarIndexAfter() + m_numNavBarButtons;
    if (wanted && !m_hasNavBarBackButton) {
        QBTTrackPtr track = makeChromeTrack(kBackButtonName, &QBTButtonClip::staticClassInfo());
        m_tracks.insert(std::min<qint64>(index, m_tracks.size()), track);
        m_hasNavBarBackButton = true;
        const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(track));
        if (button) {
            // Layout rules go on before the track enters the group and the change is announced.
            button->addLayoutRule(screenEdgeRule(QBTLayoutEdgeTop, 12.5));
            button->addLayoutRule(screenEdgeRule(QBTLayoutEdgeLeft, 0.5));
        }
        insertAtFrontOfForeground(track);
        clipContainersDidChange();
        if (button) {
            button->setButtonStyle(QBTButtonStyleTitleAndIcon);
            button->setIconPosition(QBTButtonIconPositionLeft);
            button->setIconTemplatePlugin(iconTemplateNamed(QStringLiteral("Left arrow")));
        }
        // The title's layer exists once the button is in the patch.
        applyCurrentSequencePositionToSublayers(0);
        if (button) {
            if (const auto text = std::dynamic_pointer_cast<VivuTextLayer>(button->textLayer()))
                text->textNode()->setText(QStringLiteral("Back"));
            // A tap runs a sequence of one step, a go-back action; tap is the only interaction
            // enabled on the button.
            auto step = std::make_shared<QBTInteractEventDescriptor>();
            step->setEventAction(QBTInteractEventActionGoBack);
            button->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step}),
                                      qint64(QBTTouchInteractionTap));
            button->setEnabledInteractions(QBTTouchInteractionTap);
        }
    } else if (!wanted && m_hasNavBarBackButton) {
        // Removes the track at the back button's slot; the flag is cleared even when the list is
        // too short to hold it.
        if (index < m_tracks.size())
            takeTrackOut(m_tracks[index]);
        m_hasNavBarBackButton = false;
        clipContainersDidChange();
    }
    // Runs on every call, also when nothing was added or removed.
    _invalidateNavBarClipsLayout();
    setThumbnailImage(QImage());
}

void QBTSequenceFragment::_invalidateNavBarClipsLayout()
{
    if (const QBTClipContainerPtr navBar = navBarClipContainer()) {
        for (const QBTClipBaseElementPtr& entry : navBar->clipsAndGaps()) {
            if (entry)
                entry->setNeedsLayout(true);
        }
    }
}

// --- layout and chrome

void QBTSequenceFragment::performClipLayoutForFormat(QBTMobileScreenFormat format)
{
    // The base layout runs first; the button tracks are then moved over what it placed.
    QBTFragment::performClipLayoutForFormat(format);
    const QSizeF size = QBTMobileScreenFormatResolutionInPixels(format);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const bool android = screenFormatTakesAndroidLayoutAdjustment(format);
    const auto* bar = dynamic_cast<const QBTNavBarHeightProviding*>(QBTElementOfClipContainer(navBarClipContainer()).get());
    // The bar's height comes from its element when that element provides one, rounded to whole
    // pixels; 0 otherwise.
    const double barHeight = bar ? std::round(bar->heightInPixelsForFormat(format)) : 0;
    const double inset = android ? std::round(6 * ppp) : std::round(3 * ppp);
    // Buttons sit 15 points (18 on Android formats) above the bar's lower edge. Example: 2 pixels
    // per point, bar 88 pixels, not Android: y = 88 - 30 = 58 and inset = 6.
    const double y = barHeight - (android ? 18 : 15) * ppp;

    auto place = [&](const QBTClipContainerPtr& track, bool rightAligned) {
        const auto* sequence = dynamic_cast<const QBTTrack*>(track.get());
        // Only the element in effect at position 0 is placed; tracks that aren't QBTTrack, or have
        // no element there, are skipped.
        const QBTClipBaseElementPtr element = sequence ? sequence->clipInEffectAtSequencePosition(0) : nullptr;
        if (!element)
            return;
        const QSizeF frameSize = element->layoutFrame().size();
        // Right-aligned example: screen 750 wide, element 40 wide, inset 6 gives x = 704;
        // left-aligned x is the inset.
        const double x = rightAligned ? size.width() - frameSize.width() - inset : inset;
        element->applyLayoutFrame(QRectF(QPointF(x, y), frameSize));
        if (const auto* text = dynamic_cast<const QBTClipTextLayerAccess*>(element.get())) {
            if (const std::shared_ptr<VivuLayer> layer = text->textLayer())
                layer->setHidden(android);
        }
    };
    // The first button goes to the right edge, the back button to the left.
    if (const QBTClipContainerPtr button = navBarButtonTrack())
        place(button, true);
    if (const QBTClipContainerPtr back = navBarBackButtonTrack())
        place(back, false);
}

ZWObjectPtr QBTSequenceFragment::makeBackgroundShapeWithDefaultColor()
{
    const ZWClassInfo* graphicClass = ZWClassRegistry::shared().classNamed(kGraphicClipClassName);
    // A missing class is logged, but the track is still made, with that null class.
    if (!graphicClass)
        ZWLog(QStringLiteral("** %s: element class %@ is not available, '%@' gets no element"), ZW_METHOD_NAME,
              kGraphicClipClassName, kBackgroundShapeName);
    auto track = QBTClipContainer::create<QBTTrack>(validateClipContainerName(kBackgroundShapeName), graphicClass);
    track->setOwner(selfObject());
    // The track is appended to the end of the list, and to the end of the Background group when
    // that group exists.
    m_tracks.append(track);
    track->setLockedByUser(true);
    if (const QBTClipContainerGroupPtr background = clipContainerGroupNamed(kBackgroundGroupName))
        background->insertClipContainer(track, background->contents().size());
    clipContainersDidChange();
    applyClipsToPatch();
    if (const QBTClipBaseElementPtr element = QBTElementOfClipContainer(track)) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom});
        // The element lasts the screen's whole duration; its rectangle covers the full resolution
        // of the format in editing from 0, 0, black on a dark background and white otherwise.
        element->setDurationInClipPoints(durationInClipPoints());
        const QSizeF resolution = QBTMobileScreenFormatResolutionInPixels(screenFormatInEditing());
        element->addContentLayers({QBTMakeBackgroundShapeLayer(QRectF(QPointF(0, 0), resolution),
                                                               usesDarkBackground() ? ZWColor::black() : ZWColor::white())},
                                  1);
    }
    return track;
}

// --- project graph

bool QBTSequenceFragment::generatesDataSheetMethods() const
{
    // The sheet counts only while contents or pages come from it; with both flags off this
    // screen's sheet adds nothing, though the base may still answer true.
    if (m_sourceDataSheet && (m_takeContentsFromDataSheet || m_makesAutoexpandingSequenceFromDataSheet))
        return true;
    return QBTFragment::generatesDataSheetMethods();
}

QSet<ZWObject*> QBTSequenceFragment::referencedDataSourceProjectNodes() const
{
    QSet<ZWObject*> set = QBTFragment::referencedDataSourceProjectNodes();
    // Same rule as generatesDataSheetMethods, added to the base's nodes.
    if (m_sourceDataSheet && (m_takeContentsFromDataSheet || m_makesAutoexpandingSequenceFromDataSheet))
        set.insert(m_sourceDataSheet.get());
    return set;
}

QSet<ZWObject*> QBTSequenceFragment::referencingDataSourceProjectNodes() const
{
    QSet<ZWObject*> set;
    // Only the takeContentsFromDataSheet flag puts the sheet here; autoexpanding alone doesn't,
    // and nothing from the base is included.
    if (m_sourceDataSheet && m_takeContentsFromDataSheet)
        set.insert(m_sourceDataSheet.get());
    return set;
}

void QBTSequenceFragment::didJoinAppPatch()
{
    QBTFragment::didJoinAppPatch();
    // After joining, the duration is recomputed, sublayers show position 0, and each element
    // places its output filter nodes in the subpatch.
    _recalcTrackDuration();
    applyCurrentSequencePositionToSublayers(0);
    for (const QBTClipContainerPtr& track : std::as_const(m_tracks)) {
        for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps()) {
            if (entry)
                entry->placeOutputFilterNodesInSubpatch();
        }
    }
}

// --- copy

ZWObjectPtr QBTSequenceFragment::copyObject() const
{
    // The base copy runs the navigation-bar setters on the still empty copy; what they build is
    // replaced by the copied tracks.
    auto copy = std::dynamic_pointer_cast<QBTSequenceFragment>(QBTFragment::copyObject());
    if (!copy)
        return nullptr;
    // Maps each original container to its copy, so the copied groups below can refer to the copied
    // tracks.
    QHash<const QBTClipContainer*, QBTClipContainerPtr> mapping;
    copy->_setClipContainers(m_tracks, mapping);
    copy->_copyClipContainerGroups(clipContainerGroups(), mapping);
    copy->_copyScreenGuides(screenGuides());
    TimelineEventMap events;
    for (auto it = m_timelineEvents.cbegin(); it != m_timelineEvents.cend(); ++it) {
        QList<QBTSequenceTimelineEventPtr> list;
        for (const QBTSequenceTimelineEventPtr& event : it.value()) {
            // Each event is copied; null events and copies that aren't timeline events are
            // dropped, but the page keeps its list, possibly empty.
            if (auto eventCopy = event ? std::dynamic_pointer_cast<QBTSequenceTimelineEvent>(event->copyObject()) : nullptr)
                list.append(eventCopy);
        }
        events.insert(it.key(), list);
    }
    copy->_setTimelineEvents(events);
    // Counts come from the settings, not from this screen's counts: bar and button on give 1
    // button track; the back button needs bar, back navigation and the custom button.
    copy->m_numNavBarButtons = m_hasNavBar && m_hasNavBarButton ? 1 : 0;
    copy->m_hasNavBarBackButton = m_hasNavBar && m_allowsBackNavigationInNavBar && m_useCustomNavBarBackButton;
    copy->_recalcTrackDuration();
    return copy;
}

void QBTSequenceFragment::_setClipContainers(const QList<QBTClipContainerPtr>& containers,
                                             QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping)
{
    // The old tracks lose their owner before being replaced, and the copies are owned by this
    // screen.
    setOwnerOfTracks(nullptr);
    m_tracks = _copiesOfClipContainers(containers, mapping);
    setOwnerOfTracks(this);
    clipContainersDidChange();
    _recalcTrackDuration();
}

// --- archive

ZWIntKeyedMap QBTSequenceFragment::timelineEventsByPage() const
{
    // Each page number maps to a variant list of its events, in order; a page with no events keeps
    // an empty list.
    ZWIntKeyedMap map;
    for (auto it = m_timelineEvents.cbegin(); it != m_timelineEvents.cend(); ++it) {
        QVariantList list;
        for (const QBTSequenceTimelineEventPtr& event : it.value())
            list.append(ZWVariant(event));
        map.insert(it.key(), list);
    }
    return map;
}

void QBTSequenceFragment::decodeTimelineEvents(ZWCoder& coder, const QString& key)
{
    // Cleared first, so an archive without the key leaves no events.
    m_timelineEvents.clear();
    if (!coder.containsValueForKey(key))
        return;
    const ZWIntKeyedMap stored = coder.decodeIntKeyedMap(key);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QList<QBTSequenceTimelineEventPtr> list;
        for (const QVariant& value : it.value().toList()) {
            // Values that don't decode to a timeline event are skipped; the page still gets its
            // list.
            if (auto event = ZWObjectFromVariant<QBTSequenceTimelineEvent>(value))
                list.append(event);
        }
        m_timelineEvents.insert(it.key(), list);
    }
}

void QBTSequenceFragment::decodeTracks(ZWCoder& coder, const QString& key)
{
    // Null entries are skipped and a container listed twice is kept once, at its first place.
    m_tracks.clear();
    for (const QBTClipContainerPtr& container : coder.decodeObjectList<QBTClipContainer>(key)) {
        if (!container)
            continue;
        if (m_tracks.contains(container)) {
            ZWLog(QStringLiteral("** %s: %@ is listed more than once; kept once"), ZW_METHOD_NAME, container);
            continue;
        }
        m_tracks.append(container);
    }
}

void QBTSequenceFragment::decodeAfterTracks(ZWCoder&, const QString&)
{
    // Read in initWithCoder, once the track list is migrated.
}

void QBTSequenceFragment::encodeWithCoder(ZWCoder& coder) const
{
    QBTFragment::encodeWithCoder(coder);
    // Properties are written in the order defineProperties declares them.
    encodeProperties(coder, staticClassInfo());
}

void QBTSequenceFragment::replaceSingleClipContainers()
{
    // Nothing happens unless at least one single-element container is listed.
    const auto single = std::find_if(m_tracks.cbegin(), m_tracks.cend(), [](const QBTClipContainerPtr& c) {
        return c->isKindOf<QBTSingleClipContainer>();
    });
    if (single == m_tracks.cend())
        return;
    ZWLog(QStringLiteral("decoding fragment '%@': cc %@, will replace"), name(), *single);
    QHash<const QBTClipContainer*, QBTClipContainerPtr> mapping;
    QList<QBTClipContainerPtr> replaced;
    for (const QBTClipContainerPtr& container : std::as_const(m_tracks)) {
        // Tracks of a list that mixes both kinds stay, with their elements.
        if (container->isKindOf<QBTTrack>()) {
            replaced.append(container);
            mapping.insert(container.get(), container);
            continue;
        }
        // Any other container, and one without an element, is dropped from the list and, having no
        // mapping, from every group.
        auto* holder = dynamic_cast<QBTSingleClipContainer*>(container.get());
        const QBTClipBaseElementPtr element = holder ? holder->clip() : nullptr;
        if (!element) {
            ZWLog(QStringLiteral("** %s, '%@': dropping container %@ without an element"), ZW_METHOD_NAME, name(),
                  container);
            continue;
        }
        auto track = QBTClipContainer::create<QBTTrack>(container->name(), &element->classInfo());
        // The element is taken off its old container before it joins the new track.
        holder->setClip(nullptr);
        // A clip the new track already holds is ripple-deleted, so the moved element is its only
        // clip.
        if (const QBTClipBaseElementPtr made = track->firstActualClip())
            track->rippleDeleteClip(made);
        track->addClip(element);
        replaced.append(track);
        mapping.insert(container.get(), track);
    }
    m_tracks = replaced;
    for (const QBTClipContainerGroupPtr& group : clipContainerGroups()) {
        QList<QBTClipContainerPtr> contents;
        for (const QBTClipContainerPtr& container : group->contents()) {
            // Groups are remapped to the new tracks, each listed once; entries with no mapping
            // disappear.
            if (const QBTClipContainerPtr mapped = mapping.value(container.get()); mapped && !contents.contains(mapped))
                contents.append(mapped);
        }
        group->setContents(contents);
    }
}

bool QBTSequenceFragment::initWithCoder(ZWCoder& coder)
{
    m_tracks.clear();
    if (!QBTFragment::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Counts start at 0 so the setters below rebuild the chrome from scratch when the archive
    // holds no counts.
    m_numNavBarButtons = 0;
    m_hasNavBarBackButton = false;

    // Archives from before the back-navigation setting show a title and go back with the bar's button.
    if (!coder.containsValueForKey(kAllowsBackNavigationKey)) {
        m_hasTitleInNavBar = true;
        m_allowsBackNavigationInNavBar = true;
        m_useCustomNavBarBackButton = false;
    }

    // Archives from before container groups stored the tracks after the status bar back to front. The
    // groups are filled from the tracks after the protected ones, which include the navigation bar: a
    // list without one gets it first, so that the first content track is not taken for it (and left out
    // of every group, to be dropped by the next rebuild of the list).
    bool madeNavBar = false;
    if (!coder.containsValueForKey(kClipContainerGroupsKey)) {
        // Example: [status, c, b, a] becomes [status, a, b, c]; a list of one track is left alone.
        if (m_tracks.size() > 1)
            std::reverse(m_tracks.begin() + 1, m_tracks.end());
        if (!navBarClipContainer()) {
            _makeNavBarClipContainer();
            madeNavBar = true;
        }
        // The list change is announced before the tracks are placed into the default groups.
        clipContainersDidChange();
        _placeClipContainersIntoDefaultGroups();
    }

    // Archives from before tracks held single-element containers.
    replaceSingleClipContainers();
    setOwnerOfTracks(this);
    clipContainersDidChange();

    // Archives without a navigation bar get one; a bar that was shown is rebuilt with its buttons.
    if (madeNavBar || !navBarClipContainer()) {
        if (!madeNavBar)
            _makeNavBarClipContainer();
        // setHasNavBar returns on an unchanged value, so the bar is turned off and on to rebuild
        // its button tracks; this also resets the title and back settings to their defaults.
        if (m_hasNavBar) {
            setHasNavBar(false);
            setHasNavBar(true);
        }
        setThumbnailImage(QImage());
    }

    // The button tracks lie between the status bar and the navigation bar: counts that name more tracks
    // than lie there are not kept.
    const qint64 chromeRoom = std::max<qint64>(0, m_tracks.indexOf(navBarClipContainer()) - 1);
    if (coder.containsValueForKey(kNumNavBarButtonsKey)) {
        const qint64 stored = coder.decodeInt64(kNumNavBarButtonsKey);
        m_numNavBarButtons = std::clamp<qint64>(stored, 0, chromeRoom);
        if (m_numNavBarButtons != stored)
            ZWLog(QStringLiteral("** %s, %@: %ld navigation-bar buttons stored, using %ld"), ZW_METHOD_NAME, this,
                  stored, m_numNavBarButtons);
    } else {
        // Without a stored count, the setter builds the button track from the setting, starting
        // from 0.
        setHasNavBarButton(m_hasNavBarButton);
    }
    // A stored back button is kept only if a slot remains after the buttons: room 2 with 1 button
    // allows it, with 2 buttons it doesn't.
    if (coder.containsValueForKey(kHasNavBarBackButtonKey))
        m_hasNavBarBackButton = coder.decodeBool(kHasNavBarBackButtonKey) && m_numNavBarButtons < chromeRoom;
    else
        setAllowsBackNavigationInNavBar(m_allowsBackNavigationInNavBar);

    // Archives that named the sheet of the pages under an older key.
    if (coder.containsValueForKey(kOldAutoexpandSheetKey)) {
        // Overrides sourceDataSheet; a value that doesn't decode clears it and the autoexpanding
        // flag.
        m_sourceDataSheet = coder.decodeObjectOfClass<QBTDataSheetNode>(kOldAutoexpandSheetKey);
        m_makesAutoexpandingSequenceFromDataSheet = m_sourceDataSheet != nullptr;
    }

    // Archives without page markers get a track of them (the page count puts it into the Foreground
    // group).
    if (!pageMarkersTrack())
        makePageMarkersTrack();
    // Whichever of the three chrome tracks exist are protected from delete and hidden from
    // editing, whatever the archive said.
    for (const QBTClipContainerPtr& track : {pageMarkersTrack(), deviceStatusBarClipContainer(), navBarClipContainer()}) {
        if (!track)
            continue;
        track->setProtectedFromDelete(true);
        track->setHiddenFromUIEditing(true);
    }
    // The marker track takes back its standard name.
    if (const QBTClipContainerPtr markers = pageMarkersTrack(); markers->name() != kPageMarkersName)
        markers->setName(kPageMarkersName);

    // Ownership and the change notice are repeated after all migrations, then the duration is
    // recomputed.
    setOwnerOfTracks(this);
    clipContainersDidChange();
    _recalcTrackDuration();
    return true;
}

// --- pages in export

bool QBTSequenceFragment::exportsAsMultiPageScreen() const
{
    // More than one page always exports as multi-page; a single page does so only with an
    // autoexpanding sheet that updates at runtime.
    if (durationInClipPoints() > 1)
        return true;
    return m_sourceDataSheet && m_makesAutoexpandingSequenceFromDataSheet && m_sourceDataSheet->runtimeUpdatesEnabled();
}

bool QBTSequenceFragment::makesPagesFromDataSheet() const
{
    // Unlike exportsAsMultiPageScreen, the sheet's runtime updates don't matter here.
    return m_sourceDataSheet && m_makesAutoexpandingSequenceFromDataSheet;
}

quint64 QBTSequenceFragment::pageMarkerNavType() const
{
    const auto marker = std::dynamic_pointer_cast<QBTSequenceNavClip>(QBTElementOfClipContainer(pageMarkersTrack()));
    // Dots when there is no marker track or element, or the element isn't a sequence nav clip.
    return marker ? marker->navType() : quint64(QBTSequenceNavClip::NavTypeDots);
}
