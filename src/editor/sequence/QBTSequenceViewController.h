#pragma once

#include "QBTBreadcrumbViewController.h"
#include "QBTClipContainerGroup.h"
#include "QBTFragment.h"
#include "QBTSequenceDragRecord.h"
#include "QBTSequencePasteboard.h"
#include "QBTSequencePane.h"
#include "QBTSequenceViewDelegate.h"
#include "ZWAltEditTextFieldDelegate.h"
#include "ZWNotificationToken.h"

#include <QList>
#include <QSet>
#include <QSizeF>
#include <QVariantMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QAbstractButton;
class QBTGraphicClip;
class QBTTrack;
class ZWStyledShape;
class QBTDocument;
class QBTElementContentsPane;
class QBTSequenceOutlineModel;
class QBTSequenceOutlineView;
class QBTSequenceRulerView;
class QBTSequenceView;
class QBTSequenceViewControllerDelegate;
class QBTTopLevelPanelHeaderView;
class QEvent;
class QLabel;
class QTreeView;
class ZWNotification;
class ZWSegmentedControl;
class ZWSimpleColoredSplitView;
class ZWSynchronizingScrollView;
class ZWUndoManager;

// The sequence editor: the pane under the canvas that shows the screen being edited as its container
// groups and tracks (the outline on the left) beside a grid of its pages under a page ruler, with page
// navigation ("Showing page 2 of 5", previous, next, "Add Page") and the select/blade tool. It
// exchanges the element selection with the canvas and the map through the document's project-level
// selection, and while an element is in focus it covers the track editor with the breadcrumb bar and
// the element's contents.
//
// Its view comes from the interface file "Sequence" (outlets header, seqBox, seqView, seqScrollView,
// rulerView, trackOutline, outlineScrollView, storypointInfo, nextStorypoint, prevStorypoint,
// addStateButton, delStateButton, toolSeg, toolGroup, trackSplit; the page label and the page buttons
// have tags from 872, which are drawn in light text).
//
// Moves and resizes in the grid and added pages are undo steps ("Move Element", "Change Element
// Length", "Add Page"); deleting a page is not (its alert says so).
// A container taken out of or put into a screen by a track command: its group there and its index in the
// group's contents.
struct QBTSequenceContainerRecordEntry {
    QBTClipContainerPtr clipContainer;
    QBTClipContainerGroupPtr group;
    qint64 index = 0;
};

// An element lifted out of its track by a delete: the track and the element's index in the entries
// before the delete (where the delete left a one-page gap).
struct QBTSequenceElementRecordEntry {
    QBTClipBaseElementPtr clip;
    std::shared_ptr<QBTTrack> track;
    qint64 index = 0;
};

// A graphic that received a merge: its shapes, content size and left and top rule offsets (points), as
// they were before the merge or as the merge left them.
struct QBTSequenceMergeTargetState {
    std::shared_ptr<QBTGraphicClip> target;
    QList<std::shared_ptr<ZWStyledShape>> shapes;
    QSizeF contentSize;
    double left = 0;
    double top = 0;
};

// A merge as one undo step: the source containers it removed (their groups and indexes), and each
// target's state before and after.
struct QBTSequenceMergeRecord {
    QList<QBTSequenceContainerRecordEntry> removed;
    QList<QBTSequenceMergeTargetState> before;
    QList<QBTSequenceMergeTargetState> after;
};

class QBTSequenceViewController : public QObject,
                                  public QBTSequencePane,
                                  public QBTSequenceViewDelegate,
                                  public QBTBreadcrumbViewControllerDelegate,
                                  public ZWAltEditTextFieldDelegate {
    Q_OBJECT
public:
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

    static const QString kInterfaceFileName;  // "Sequence"
    static const QString kOutlineWidthKey;    // "QBT::Sequence::trackSplitOutlineWidth"
    static const QString kMoveActionName;     // "Move Element"
    static const QString kResizeActionName;   // "Change Element Length"
    static const QString kAddPageActionName;  // "Add Page"
    static const QString kRenameTrackActionName;      // "Rename Track"
    static const QString kLockTrackActionName;        // "Lock Track"
    static const QString kTrackVisibilityActionName;  // "Change Track Visibility"
    static const QString kScrollFlowActionName;       // "Change Scroll Flow"
    static constexpr int kFirstLightTextTag = 872;
    static constexpr double kDefaultOutlineWidth = 330.0;
    static constexpr double kMinDividerPosition = 250.0;
    static constexpr double kMaxDividerPosition = 380.0;

    static void registerInterfaceFile();
    // The tip of the tool control's segment 0 (select) and 1 (blade); empty elsewhere.
    static QString toolTipForToolSegment(int segment);

    QBTSequenceViewController();
    ~QBTSequenceViewController() override;

    // --- the pane
    void setDocument(QBTDocument* document) override;
    void setDelegate(QBTDocumentWindowController* delegate) override;
    // The window's calls go here (the window controller, or a test's recorder).
    void setSequenceDelegate(QBTSequenceViewControllerDelegate* delegate) { m_delegate = delegate; }
    QBTSequenceViewControllerDelegate* sequenceDelegate() const { return m_delegate; }
    bool handleAction(const QString& selector, QObject* sender, QWidget* window) override;
    void viewWillHide() override { m_viewVisible = false; }
    void revealAnimationDidFinish() override;
    QBTFragment* fragment() const override { return m_fragment.get(); }
    void setFragment(QBTFragment* fragment) override;
    void setCurrentStorypoint(qint64 index) override;
    QSplitter* trackSplit() const override;
    void splitViewDidResizeSubviews() override;

    QBTDocument* document() const { return m_document; }
    qint64 currentStorypoint() const { return m_currentStorypoint; }
    qint64 numberOfStorypoints() const { return m_numberOfStorypoints; }
    void setNumberOfStorypoints(qint64 count) { m_numberOfStorypoints = count; }
    // Delayed work (the tool's re-selection, the second sizing of the grid); by default the main queue.
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    // The list of an element's contents, shown while an element is in focus (a stand-in until then);
    // set while no element is in focus.
    void setElementContents(std::unique_ptr<QBTElementContentsPane> contents);
    QBTElementContentsPane* elementContents() const { return m_elementContents.get(); }
    QBTBreadcrumbViewController* breadcrumb() const { return m_breadcrumb.get(); }

    // --- outlets
    QBTTopLevelPanelHeaderView* header() const { return m_header; }
    QWidget* seqBox() const { return m_seqBox; }
    QBTSequenceView* seqView() const { return m_seqView; }
    ZWSynchronizingScrollView* seqScrollView() const { return m_seqScroll; }
    QBTSequenceRulerView* rulerView() const { return m_ruler; }
    QBTSequenceOutlineView* trackOutline() const { return m_outline; }
    QBTSequenceOutlineModel* trackOutlineModel() const { return m_outlineModel; }
    QLabel* storypointInfo() const { return m_storypointInfo; }
    QAbstractButton* nextStorypoint() const { return m_next; }
    QAbstractButton* prevStorypoint() const { return m_prev; }
    QAbstractButton* addStateButton() const { return m_add; }
    QAbstractButton* delStateButton() const { return m_delete; }
    ZWSegmentedControl* toolSeg() const { return m_toolSeg; }
    ZWSimpleColoredSplitView* coloredTrackSplit() const { return m_split; }

    // --- actions
    void selectToolAction();
    // From the previous or next button (any other sender keeps the page).
    void setStorypointAction(QObject* sender);
    void addStorypointAction();
    void deleteStorypointAction();

    // --- the track outline (each edit is one undo step, named, that lays out and posts as the edit did)
    // Gives the container the screen's unique variant of `name`; an empty name or the current one
    // changes nothing. Reloads and posts the names' change in every case.
    void renameClipContainer(const QBTClipContainerPtr& container, const QString& name);
    void toggleClipContainerLocked(const QBTClipContainerPtr& container);
    // Visible → hidden but exported → hidden and not exported → visible; a non-visual container
    // alternates between hidden and shown.
    void toggleClipContainerHidden(const QBTClipContainerPtr& container);
    // In a group that places its elements in the scroll flow: every element contributes when none did,
    // else none does.
    void toggleClipContainerContributesToLayoutFlow(const QBTClipContainerPtr& container);
    void outlineSelectionDidChange();
    // A drop of the containers at `positions` of the screen's container list on `item` (none: between
    // groups) at `childIndex`: decided first, then one undo step that also restores boxes and offsets.
    // False, with nothing changed and nothing registered, when no target group is found.
    bool acceptTrackDrop(const QList<qint64>& positions, const ZWObjectPtr& item, int childIndex);
    void textFieldDidBecomeFirstResponder(ZWAltEditTextField* field) override;
    // The rows a group shows: its containers not hidden from editing, those inside a box only while the
    // box is expanded; handed to the grid, which then shows the screen again.
    void _updateSeqViewVisibleTracksForGroup(const QBTClipContainerGroupPtr& group);

    // --- the grid's messages
    void sequenceViewSelectionDidChange(QBTSequenceView* view) override;
    void doubleClickInSequenceView(QBTSequenceView* view) override;
    void nudgeKeyboardActionOutsideSequenceView(QBTSequenceView* view, const QPointF& amount) override;
    void didDragTrackContentsInSequenceView(QBTSequenceView* view) override;
    void didResizeTracksInSequenceView(QBTSequenceView* view) override;
    void sequenceViewExtendedRow(QBTSequenceView*, qint64, qint64) override {}
    // The blade's cut before page `position` of the row's track: the element there ends before it and a
    // copy of it takes the rest ("Split Element").
    void sequenceViewBladeAtRow(QBTSequenceView* view, qint64 row, qint64 position) override;

    // --- the breadcrumb's Back
    void breadcrumbControllerReturnByNumberOfLevels(QBTBreadcrumbViewController* controller, qint64 levels) override;

    // --- what the document and the screen tell
    void projectLevelSelectionDidChange(const ZWNotification& notification);
    void documentFocusElementDidChange();
    void appPatchWasModified(const ZWNotification& notification);
    void patchWasModified(const ZWNotification& notification);
    void clipContainersWereModified(const ZWNotification& notification);

    // --- the divider of outline and grid (QSplitter has no constrain callbacks: applied after moves)
    static double constrainMinCoordinate(double proposed);
    static double constrainMaxCoordinate(double proposed);
    void _restoreOutlineSize();

    // --- shared with the track commands
    void _updateSequenceDisplay();
    void _updateSeqViewSize();
    void _updateStorypointDisplay();
    // The outline's selected rows first, then the grid's selected tracks not already among them.
    QList<ZWObjectPtr> _selectedTracks() const;
    // The outline's selected groups and tracks, from top to bottom.
    QList<ZWObjectPtr> _selectedOutlineItems() const;
    void _setSeqDuration(qint64 count);
    void _postSelectionDidChangeNotif();
    // After tracks were added or removed: the rows again, the screen at the current page, laid out, and
    // the focus notification so the other panes read the screen again.
    void _didModifyTracks();
    void _selectClipsInSequenceView(const QList<QBTClipBaseElementPtr>& elements);
    // The rows of a group as the outline lists them: the containers not hidden from editing, those
    // inside a box only while the box is expanded.
    static QList<QBTClipContainerPtr> _groupContentsIncludingExpandedBoxes(const QBTClipContainerGroup& group);

    // --- the track commands (QBTSequenceViewControllerTrackCommands.cpp)
    static const QString kSequenceTrackReferencePasteboardDataType; // "com.tavrin.sequenceTrackRef"
    static constexpr qint64 kMaxPasteboardBytes = 1 << 20;
    // The copied tracks' pasteboard; by default the system clipboard.
    void setPasteboard(std::shared_ptr<QBTSequencePasteboard> pasteboard) { m_pasteboard = std::move(pasteboard); }
    QBTSequencePasteboard* pasteboard() const { return m_pasteboard.get(); }

    virtual void _copySelectedTracksToClipboard();
    virtual void _pasteTracksFromClipboard();
    virtual void _duplicateSelectedTracks();
    virtual void deleteClipAction();
    virtual void deleteTrackAction();
    void makeDefaultBackgroundShape();
    // Merges the vector graphics of the selected containers into the bottom-most one ("Merge Elements"),
    // after the refusals and, where pages could be lost, the question.
    void mergeSelectedElements();
    // Moves copies of the sources' shapes into the target's base shape layer, carried from each source
    // layer's parent space into the target's, and grows the target's box over the sources. Answers the
    // target's state after the merge; none (logged, nothing changed) when the target has no base shape
    // layer or its parent transform cannot be inverted.
    std::optional<QBTSequenceMergeTargetState> _mergeShapeClips(const QList<std::shared_ptr<QBTGraphicClip>>& sources,
                                                                const std::shared_ptr<QBTGraphicClip>& target);

    // The undo records' replays; each registers its reverse.
    void addTracksFromUndo(const QList<QBTSequenceContainerRecordEntry>& entries);
    void deleteTracksFromUndo(const QList<QBTSequenceContainerRecordEntry>& entries);
    void addClipsFromUndo(const QList<QBTSequenceElementRecordEntry>& entries);
    void deleteClipsFromUndo(const QList<QBTSequenceElementRecordEntry>& entries);
    // The merge's way back (sources and targets as before) and way forward (as the merge left them).
    void unmergeFromUndo(const QBTSequenceMergeRecord& record);
    void mergeFromUndo(const QBTSequenceMergeRecord& record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- track command helpers
    void _copyTrack(const QBTClipContainerPtr& source, QList<QBTClipContainerPtr>& copies,
                    QHash<const QBTClipContainer*, QBTClipContainerPtr>& copyMap, QList<QBTClipContainerPtr>& order,
                    QSet<const QBTClipContainer*>& consumed);
    // The container's record entries, or none (with the alert) when it or a box child is protected.
    std::optional<QList<QBTSequenceContainerRecordEntry>> _removeClipContainerAndChildrenIfAllowedOrWarn(
        const QBTClipContainerPtr& container);
    void _removeClipContainerAndChildren(const QBTClipContainerPtr& container,
                                         QList<QBTSequenceContainerRecordEntry>& entries);
    void postContainerChange();
    // Adds the recorded containers to the screen again, each in its recorded group at its index (last
    // entry first).
    void putContainersBack(const QList<QBTSequenceContainerRecordEntry>& entries);
    void registerContainerRecord(const QList<QBTSequenceContainerRecordEntry>& entries, bool asAdd);
    QList<QBTSequenceContainerRecordEntry> recordOfMembers(const QList<QBTClipContainerPtr>& containers) const;
    void selectLater(const QList<QBTClipContainerPtr>& containers);
    // Restores the entries of a track split by the blade, or splits it again (the way back of a split).
    // Sets a merge target's shapes, size and offsets, and tells that its sub-patch changed.
    void applyMergeTargetState(const QBTSequenceMergeTargetState& state);
    void registerSplitUndo(const std::shared_ptr<QBTTrack>& track, const QList<QBTClipBaseElementPtr>& entries,
                           const QList<qint64>& durations);

    void viewFrameDidChange();
    void unbindDocument();
    void unbindFragment();
    void postProjectLevelSelection(const QVariantList& clips);
    // After a move in the grid: the rows again and the page to the window.
    void finishTrackMove();
    // After lengths changed (a resize in the grid, the page count): the screen's groups, the window, the
    // screen shown again (the page count read back, the page clamped) and the page to the window.
    void finishTrackResize();
    // Registers the way back of a grid move or resize (`resize`) to `record`.
    void registerDragUndo(const QBTSequenceDragRecord& record, bool resize);
    // Registers the way back of a page count change to the page-markers element's length `length`.
    void registerPageCountUndo(qint64 length);
    void applyPageCountFromUndo(qint64 length);
    QBTClipBaseElementPtr pageMarkersElement() const;
    ZWUndoManager* undoManager() const;
    void placeRuler();
    // What an outline edit does after the model changed.
    enum class OutlineFollowUp { Metadata, Layout, LayoutFlow, Lock };
    struct KeyEdit {
        ZWObjectPtr object;
        QString key;
        QVariant value;
    };
    // Sets each value by key through the property table as one undo step named `actionName` whose
    // replay sets the previous values (and registers the edit again), then runs the follow-up for
    // `containers` (layout and the post, or the post of the names).
    void applyKeyEdits(const QList<KeyEdit>& edits, const QString& actionName, OutlineFollowUp followUp,
                       const QList<QBTClipContainerPtr>& containers);
    void outlineEditDidFinish(OutlineFollowUp followUp, const QList<QBTClipContainerPtr>& containers);
    void postPatchModified(const QVariantMap& info);
    // The outline's rows again: the model re-read, the groups and expanded boxes expanded, flag cells.
    void reloadOutline();
    void installFlagCells(const QModelIndex& parent);
    void outlineItemExpansionChanged(const QModelIndex& index, bool expanded);
    // The screen's track order, boxes, element rules and flow flags now, as an undo step that restores them.
    void registerChangeTrackOrderUndo();

    QPointer<QWidget> m_root;
    QBTTopLevelPanelHeaderView* m_header = nullptr;
    QWidget* m_seqBox = nullptr;
    QBTSequenceView* m_seqView = nullptr;
    ZWSynchronizingScrollView* m_seqScroll = nullptr;
    QBTSequenceRulerView* m_ruler = nullptr;
    QBTSequenceOutlineView* m_outline = nullptr;
    QBTSequenceOutlineModel* m_outlineModel = nullptr;
    // Groups the user collapsed in the outline (view state, forgotten with the screen).
    QSet<const QBTClipContainerGroup*> m_collapsedGroups;
    bool m_reloadingOutline = false;
    ZWSynchronizingScrollView* m_outlineScroll = nullptr;
    QLabel* m_storypointInfo = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_prev = nullptr;
    QAbstractButton* m_add = nullptr;
    QAbstractButton* m_delete = nullptr;
    ZWSegmentedControl* m_toolSeg = nullptr;
    QWidget* m_toolGroup = nullptr;
    ZWSimpleColoredSplitView* m_split = nullptr;

    std::unique_ptr<QBTBreadcrumbViewController> m_breadcrumb;
    std::unique_ptr<QBTElementContentsPane> m_elementContents;
    QBTDocument* m_document = nullptr;
    QBTSequenceViewControllerDelegate* m_delegate = nullptr;
    QBTFragmentPtr m_fragment;
    qint64 m_numberOfStorypoints = 1;
    qint64 m_currentStorypoint = 0;
    bool m_showsWideStateInfo = false;
    bool m_viewVisible = false;
    bool m_inFocusMode = false;
    Scheduler m_schedule;
    std::shared_ptr<QBTSequencePasteboard> m_pasteboard;
    std::vector<ZWNotificationToken> m_documentObservations;
    std::vector<ZWNotificationToken> m_fragmentObservations;
};
