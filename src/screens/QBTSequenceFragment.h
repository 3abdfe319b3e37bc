#pragma once

#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTSequenceTimelineEvent.h"
#include "QBTTimelineViewing.h"
#include "QBTTrack.h"
#include "QBTTrackOwnerTraits.h"

#include <QMap>

class QBTSequenceFragment;
using QBTSequenceFragmentPtr = std::shared_ptr<QBTSequenceFragment>;

// The screen kind whose content runs over several pages. Its containers are tracks (QBTTrack): a page
// number, counted from 0, picks from every track the element in effect there. Pages come from the
// tracks (the longest sets the count) or, with makesAutoexpandingSequenceFromDataSheet, from the rows of
// the source data sheet, each track's first element then being the template that a page's row fills.
//
// Track list. It always starts with the protected chrome tracks, in this order: the status bar (index
// 0), the navigation-bar button tracks (numNavBarButtons of them), the back-button track (when
// hasNavBarBackButton) and the navigation bar; firstNonProtectedClipContainerIndex is their count. Every
// other track follows in the order of the groups' contents. The button and back-button tracks are also
// at the front of the Foreground group, but the list holds each track once: rebuilding the list from
// the groups skips tracks of the protected prefix, and the orderings skip the button tracks in the
// groups, so every track is laid out, drawn, archived and exported once. The page-markers track is an
// ordinary member of the Foreground group that cannot be removed.
//
// Orderings (QBTSequenceFragmentOrdering.cpp): displayOrderedClipContainers gives the tracks back to
// front; layoutOrderedClipsForAllTracksAtPosition the elements of a page in layout order, with a null
// entry for a track that has a gap there; exportOrderedClipsForAllTracksAtPosition the elements of a page
// in export order. applyCurrentSequencePositionToSublayers puts a page into the patch.
//
// Ownership: the screen owns its tracks (it is their owner while it holds them), its timeline events
// and its strings; the data sheet and data slots are shared references to nodes of the project graph.
//
// Main thread only.
class QBTSequenceFragment : public QBTFragment,
                            public QBTTrackOwnerTraits,
                            public QBTTimelineViewing,
                            public QBTMultiPageScreenExporting {
    ZW_OBJECT(QBTSequenceFragment, QBTFragment)
public:
    using TimelineEventMap = QMap<qint64, QList<QBTSequenceTimelineEventPtr>>;

    // initWithName: the base's initialisation, an empty track list and no timeline events. The creator
    // then calls makeDefaultClipContainers.
    explicit QBTSequenceFragment(const QString& name = QString());
    ~QBTSequenceFragment() override;
    static void defineProperties(ZWClassInfo& info);

    static QString displayNameOfKind() { return QStringLiteral("Screen"); }
    const ZWClassInfo* clipContainerClass() const override { return &QBTTrack::staticClassInfo(); }
    // The class of the page-markers element; kinds with other markers override it.
    virtual const ZWClassInfo& sequenceNavClipClass() const;
    bool canNavigateTo() const { return true; }

    // --- settings
    bool hasNavBar() const override { return m_hasNavBar; }
    // Only on a change: the bar's entries are shown or hidden, the title and back-navigation flags reset
    // (title and back navigation on, custom back button off) and the button tracks rebuilt.
    void setHasNavBar(bool value);
    bool hasTitleInNavBar() const { return m_hasTitleInNavBar; }
    void setHasTitleInNavBar(bool value);
    bool hasNavBarButton() const { return m_hasNavBarButton; }
    void setHasNavBarButton(bool value);
    bool allowsBackNavigationInNavBar() const override { return m_allowsBackNavigationInNavBar; }
    void setAllowsBackNavigationInNavBar(bool value);
    bool useCustomNavBarBackButton() const { return m_useCustomNavBarBackButton; }
    bool chromeHasTitleInNavBar() const override { return m_hasTitleInNavBar; }
    bool chromeAllowsBackNavigationInNavBar() const override { return m_allowsBackNavigationInNavBar; }
    bool chromeUsesCustomNavBarBackButton() const override { return m_useCustomNavBarBackButton; }
    void setUseCustomNavBarBackButton(bool value);
    bool navBarRendersBelowForegroundGroup() const { return m_navBarRendersBelowForegroundGroup; }
    void setNavBarRendersBelowForegroundGroup(bool value);
    QString navBarTitleDataLinkagePath() const { return m_navBarTitleDataLinkagePath; }
    void setNavBarTitleDataLinkagePath(const QString& path);
    bool pageSwipeGestureDisabled() const { return m_pageSwipeGestureDisabled; }
    void setPageSwipeGestureDisabled(bool value) { m_pageSwipeGestureDisabled = value; }
    bool takeContentsFromDataSheet() const { return m_takeContentsFromDataSheet; }
    void setTakeContentsFromDataSheet(bool value) { m_takeContentsFromDataSheet = value; }
    bool refreshDataSheet() const { return m_refreshDataSheet; }
    void setRefreshDataSheet(bool value) { m_refreshDataSheet = value; }
    bool overrideDataSheetQuery() const { return m_overrideDataSheetQuery; }
    void setOverrideDataSheetQuery(bool value) { m_overrideDataSheetQuery = value; }
    bool makesAutoexpandingSequenceFromDataSheet() const override { return m_makesAutoexpandingSequenceFromDataSheet; }
    void setMakesAutoexpandingSequenceFromDataSheet(bool value) { m_makesAutoexpandingSequenceFromDataSheet = value; }
    QBTDataSheetNodePtr sourceDataSheet() const { return m_sourceDataSheet; }
    void setSourceDataSheet(const QBTDataSheetNodePtr& sheet) { m_sourceDataSheet = sheet; }
    qint64 sourceDataRow() const { return m_sourceDataRow; }
    void setSourceDataRow(qint64 row) { m_sourceDataRow = row; }
    QBTDataSlotNodePtr sourceDataRowDataSlot() const { return m_sourceDataRowDataSlot; }
    void setSourceDataRowDataSlot(const QBTDataSlotNodePtr& slot) { m_sourceDataRowDataSlot = slot; }
    QString sourceDataRowValueTransformerScript() const { return m_sourceDataRowValueTransformerScript; }
    void setSourceDataRowValueTransformerScript(const QString& script) { m_sourceDataRowValueTransformerScript = script; }
    // None on a new screen, the empty string after decoding an archive without it.
    QString dataSheetQuery() const { return m_dataSheetQuery; }
    void setDataSheetQuery(const QString& query) { m_dataSheetQuery = query; }
    QBTDataSlotNodePtr currentPageDataSlot() const { return m_currentPageDataSlot; }
    void setCurrentPageDataSlot(const QBTDataSlotNodePtr& slot) { m_currentPageDataSlot = slot; }
    QString currentPageValueTransformerScript() const { return m_currentPageValueTransformerScript; }
    void setCurrentPageValueTransformerScript(const QString& script) { m_currentPageValueTransformerScript = script; }
    const TimelineEventMap& timelineEvents() const { return m_timelineEvents; }
    // Replaces the table (the lists are taken as given).
    void _setTimelineEvents(const TimelineEventMap& events) { m_timelineEvents = events; }
    qint64 numNavBarButtons() const { return m_numNavBarButtons; }
    bool hasNavBarBackButton() const { return m_hasNavBarBackButton; }
    // The page last put into the patch.
    qint64 lastAppliedSequencePosition() const { return m_lastPos; }

    // --- tracks
    QList<QBTClipContainerPtr> tracks() const { return m_tracks; }
    QList<QBTClipContainerPtr> clipContainers() const override { return m_tracks; }
    qint64 firstNonProtectedClipContainerIndex() const override;
    // A new screen: status bar (for kinds that make one), navigation bar (hidden) and page markers.
    void makeDefaultClipContainers() override;
    // Into the Foreground group right after the page markers and into the list right after the
    // protected tracks; nothing for none or a track already held.
    void addClipContainer(const QBTClipContainerPtr& container) override;
    // Nothing for none or a track not held; the page-markers track is refused with a log line.
    void removeClipContainer(const QBTClipContainerPtr& container) override;
    // Rebuilds the list as the protected tracks followed by the groups' contents (tracks of the
    // protected prefix are not listed again) and moves elements into or out of the flow.
    void contentsDidChangeForClipContainerGroups() override;
    void trackContentsDidChange(QBTTrack& track) override;

    // The first track, whatever it holds; none on an empty list.
    QBTClipContainerPtr deviceStatusBarClipContainer() const override;
    // The first track whose preferred element class is exactly the navigation bar's.
    QBTClipContainerPtr navBarClipContainer() const override;
    // The first track whose preferred element class is the page markers' or a subclass.
    QBTClipContainerPtr pageMarkersTrack() const;
    QBTClipContainerPtr navBarButtonTrack() const;
    QBTClipContainerPtr navBarBackButtonTrack() const;
    // The button tracks, then the back-button track; empty when there are none.
    QList<QBTClipContainerPtr> navBarButtonClipContainers() const;

    // --- navigation bar
    // Makes the "nav bar" track at i0 with its hidden element.
    void _makeNavBarClipContainer();
    // Adds or removes button tracks until there are `count`.
    void _setNavBarButtonCount(qint64 count);
    // Makes or removes the back-button track as hasNavBar, allowsBackNavigationInNavBar and
    // useCustomNavBarBackButton together want it.
    void _updateNavBarBackButton();
    void _invalidateNavBarClipsLayout();

    // --- pages (QBTSequenceFragmentOrdering.cpp)
    // The page count; first recomputed while the pages come from a data sheet.
    qint64 durationInClipPoints() const override;
    // Recomputes the page count, the page markers' visibility and the spanning elements' durations.
    void _recalcTrackDuration();
    void _setPageMarkersTrackVisible(bool visible);
    // Puts the elements of the page (clamped to the pages there are) into the patch and remembers it;
    // nothing while there are no pages.
    void applyCurrentSequencePositionToSublayers(qint64 position);
    void applyClipsToPatch() override { applyCurrentSequencePositionToSublayers(m_lastPos); }
    QList<QBTClipContainerPtr> displayOrderedClipContainers() const override;
    bool keepsLayoutTable() const override { return false; }
    QList<QBTClipBaseElementPtr> layoutOrderedClips() const override
    {
        return layoutOrderedClipsForAllTracksAtPosition(m_lastPos);
    }
    // Elements in layout order; a null entry stands for a track with a gap at the page. Sets the
    // elements' layout parents and the boxes' children.
    QList<QBTClipBaseElementPtr> layoutOrderedClipsForAllTracksAtPosition(qint64 position) const;
    QList<QBTClipBaseElementPtr> exportOrderedClipsForAllTracksAtPosition(qint64 position) const;

    // --- QBTTimelineViewing
    qint64 durationInFrames() const override { return durationInClipPoints(); }
    double widthScaleAtTimelineFrame(qint64 frame) const override;
    // The stored events of the page, or else one page marker made for it: never empty.
    QList<QBTTimelineControlEventPtr> controlEventsAtTimelineFrame(qint64 frame) const override;

    // --- layout and chrome
    // The base layout, then the navigation-bar buttons over the laid-out bar.
    void performClipLayoutForFormat(QBTMobileScreenFormat format) override;
    // A locked "background shape" track at the back of "Background", spanning every page.
    ZWObjectPtr makeBackgroundShapeWithDefaultColor() override;

    // --- project graph
    bool canBeNavigatedBackTo() const override { return m_hasNavBar; }
    bool canBeFilledOutByDataSheet() const override { return true; }
    bool generatesDataSheetMethods() const override;
    QSet<ZWObject*> referencedDataSourceProjectNodes() const override;
    QSet<ZWObject*> referencingDataSourceProjectNodes() const;
    // The base join, the page count, page 0 into the patch and every element's output filters placed.
    // --- pages in export
    // More than one page, or pages made from a sheet whose rows change at run time.
    bool exportsAsMultiPageScreen() const override;
    // The pages come from the rows of the source data sheet (one page class for all).
    bool makesPagesFromDataSheet() const;
    // The navType of the page markers (dots when there are none).
    quint64 pageMarkerNavType() const;

    void didJoinAppPatch() override;

    // --- copy and archive
    ZWObjectPtr copyObject() const override;
    // Replaces the list by copies of `containers`, recording source -> copy in `mapping`.
    void _setClipContainers(const QList<QBTClipContainerPtr>& containers,
                            QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping);
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Whether makeDefaultClipContainers starts the list with a status-bar track (kinds shown without a
    // device status bar make none).
    virtual bool makesDefaultStatusBarTrack() const { return true; }

private:
    ZWObjectPtr selfObject() const { return std::const_pointer_cast<ZWObject>(weak_from_this().lock()); }
    qint64 statusBarIndexAfter() const;
    // The status bar, the back button, the action buttons in reverse and the navigation bar: what the
    // layout and export orders start with.
    QList<QBTClipBaseElementPtr> chromeClipsInLayoutOrder() const;
    QBTTrackPtr makeChromeTrack(const QString& name, const ZWClassInfo* clipClass) const;
    QBTClipContainerPtr makePageMarkersTrack();
    void insertAtFrontOfForeground(const QBTClipContainerPtr& track);
    void removeFromForeground(const QBTClipContainerPtr& track);
    void takeTrackOut(const QBTClipContainerPtr& track);
    void setOwnerOfTracks(QBTFragment* owner);
    // Fills the page's elements from the row (none: what a missing row gives) and reports an error to
    // the user, or to the export's warnings while the screen is in export.
    void applyRowToPage(const QBTSheetRowPtr& row, const QList<QBTClipBaseElementPtr>& elements);

    void setNumNavBarButtonsFromTable(qint64 count) { m_numNavBarButtons = count; }
    void setHasNavBarBackButtonFromTable(bool value) { m_hasNavBarBackButton = value; }
    void setTracksFromTable(const QList<QBTClipContainerPtr>& tracks) { m_tracks = tracks; }
    void decodeTracks(ZWCoder& coder, const QString& key);
    void decodeAfterTracks(ZWCoder& coder, const QString& key);
    void decodeTimelineEvents(ZWCoder& coder, const QString& key);
    ZWIntKeyedMap timelineEventsByPage() const;
    // Decoding steps after the table (see initWithCoder).
    void replaceSingleClipContainers();

    QList<QBTClipContainerPtr> m_tracks;
    qint64 m_trackDur = 0;
    bool m_recalculatingTrackDuration = false;
    qint64 m_lastPos = 0;
    qint64 m_numNavBarButtons = 0;
    bool m_hasNavBarBackButton = false;
    TimelineEventMap m_timelineEvents;
    bool m_hasNavBar = false;
    bool m_hasTitleInNavBar = false;
    bool m_hasNavBarButton = false;
    bool m_allowsBackNavigationInNavBar = false;
    bool m_useCustomNavBarBackButton = false;
    bool m_navBarRendersBelowForegroundGroup = false;
    bool m_pageSwipeGestureDisabled = false;
    bool m_takeContentsFromDataSheet = false;
    bool m_refreshDataSheet = false;
    bool m_overrideDataSheetQuery = false;
    bool m_makesAutoexpandingSequenceFromDataSheet = false;
    QString m_navBarTitleDataLinkagePath;
    QBTDataSheetNodePtr m_sourceDataSheet;
    qint64 m_sourceDataRow = 0;
    QBTDataSlotNodePtr m_sourceDataRowDataSlot;
    QString m_sourceDataRowValueTransformerScript;
    QString m_dataSheetQuery;
    QBTDataSlotNodePtr m_currentPageDataSlot;
    QString m_currentPageValueTransformerScript;
};
