// The track outline of the sequence editor driven as a user drives it: the flag cells clicked, names
// edited in place, rows selected; checked against the model, the posts, the pixels and Ctrl+Z.

#include "CanvasTestHarness.h"
#include "EditorFakeTime.h"
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorUserActions.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTHighlightingTableRowView.h"
#include "QBTLayoutRule.h"
#include "QBTSequenceFragment.h"
#include "QBTTrack.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceOutlineModel.h"
#include "QBTSequenceOutlineView.h"
#include "QBTSequenceViewController.h"
#include "QBTTrackFlagsTableCellView.h"
#include "QBTTrackNameCellDelegate.h"
#include "SequenceGridFixture.h"
#include "VivuDocumentServices.h"
#include "ZWAltEditTextField.h"
#include "ZWClassRegistry.h"
#include "ZWImageNamed.h"
#include "ZWImageView.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture shared by every outline test: a screen named Pages with its default containers and two
// colour tracks A and B, a sequence pane bound to the small project's document and shown in an 800
// x 400 test window, and an application-wide undo shortcut. The screen is not handed to the pane
// here; each test calls show() once it has arranged the screen, and again after changing it.
class TrackOutline : public ::testing::Test {
protected:
    // The look, the layout types and SequenceTestClip are registered before anything is built,
    // because several tests create tracks whose class info is SequenceTestClip's.
    void SetUp() override
    {
        EditorUseTestLook();
        RegisterLayoutTestTypes();
        ZWClassRegistry::shared().registerClass<SequenceTestClip>();
        // Removes any stored outline width before the pane is made; TearDown removes it again so
        // no test leaves one behind for the next.
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
        screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        screen->makeDefaultClipContainers();
        // A is added before B, yet the screen lists B in front of A; the drop tests assert that
        // order before relying on it.
        a = addColourTrack(*screen, QStringLiteral("A"), QRectF(10, 10, 40, 40), ZWColor::colorWithWhite(0.5, 1));
        b = addColourTrack(*screen, QStringLiteral("B"), QRectF(60, 10, 40, 40), ZWColor::colorWithWhite(0.5, 1));
        // The pane gets the fixture's fake-time scheduler before it gets the document, so the work
        // it schedules is driven by the test's fake time.
        pane = std::make_unique<QBTSequenceViewController>();
        pane->setScheduler(time.scheduler());
        pane->setDocument(project.document.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(800, 400));
        // ApplicationShortcut context lets Ctrl+Z reach this shortcut whichever widget has focus,
        // so a Ctrl+Z key click sent to the outline undoes through the document's undo manager.
        undoShortcut = new QShortcut(QKeySequence::Undo, window->window());
        undoShortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(undoShortcut, &QShortcut::activated, [this] { undo()->undo(); });
        EditorSettle();
    }
    // The pane is reset before the window that shows its view.
    void TearDown() override
    {
        pane.reset();
        window.reset();
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
    }

    // Every undo, redo and action-name check in the tests goes through this document's undo
    // manager.
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // Read from the pane on each call rather than cached, so they stay current after show() hands
    // the pane a screen again.
    QBTSequenceOutlineView* outline() const { return pane->trackOutline(); }
    QBTSequenceOutlineModel* model() const { return pane->trackOutlineModel(); }
    // The pane receives only a raw pointer; the fixture's shared pointer keeps the screen alive.
    void show()
    {
        pane->setFragment(screen.get());
        EditorSettle();
    }
    // An item without a row yields an invalid index, which the hidden-track test checks for
    // directly.
    QModelIndex indexOf(const ZWObjectPtr& item, int column) const
    {
        return model()->indexForItem(item.get(), column);
    }
    // visualRect is in viewport coordinates, so the clicks go to the outline's viewport and not to
    // the outline itself.
    QPointF centre(const QModelIndex& index) const { return QRectF(outline()->visualRect(index)).center(); }
    // The flag cells are index widgets; the cast yields null when the index has no widget or one
    // of another class, which callers assert against.
    QBTTrackFlagsTableCellView* cell(const ZWObjectPtr& item, int column) const
    {
        return qobject_cast<QBTTrackFlagsTableCellView*>(outline()->indexWidget(indexOf(item, column)));
    }
    // An ASSERT inside this helper returns only from the helper, so a missing row skips the click
    // while the calling test carries on.
    void clickFlag(const ZWObjectPtr& item, int column)
    {
        const QModelIndex index = indexOf(item, column);
        ASSERT_TRUE(index.isValid());
        EditorInput::click(outline()->viewport(), centre(index));
        EditorSettle();
    }
    // Returns null when the element's container is not a QBTClipContainer.
    static QBTClipContainerPtr containerOf(const QBTClipBaseElementPtr& element)
    {
        return std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer());
    }
    // The first group that places its clips in the layout flow, or null if there is none; callers
    // assert that one exists.
    QBTClipContainerGroupPtr flowGroup() const
    {
        for (const QBTClipContainerGroupPtr& group : screen->clipContainerGroups()) {
            if (group->placesClipsInLayoutFlow())
                return group;
        }
        return nullptr;
    }
    // Moves `container` to the back of the scroll-flow group.
    void moveToFlow(const QBTClipContainerPtr& container)
    {
        // The group is looked up and left first, so the container ends up in the flow group only.
        screen->groupForClipContainer(container)->removeClipContainer(container);
        // Inserting at the group's current size puts the container at the back.
        flowGroup()->insertClipContainer(container, flowGroup()->contents().size());
        // The screen is told once, after both group edits.
        screen->contentsDidChangeForClipContainerGroups();
    }

    // Declared first, so it is built before the pane that SetUp binds to its document, and
    // destroyed last.
    EditorSmallProject project;
    EditorFakeTime time;
    std::shared_ptr<QBTSequenceFragment> screen;
    std::shared_ptr<QBTGraphicClip> a;
    std::shared_ptr<QBTGraphicClip> b;
    std::unique_ptr<EditorTestWindow> window;
    std::unique_ptr<QBTSequenceViewController> pane;
    // Parented to the test window, so Qt owns it; the fixture keeps only a raw pointer and never
    // deletes it.
    QShortcut* undoShortcut = nullptr;
};

using Model = QBTSequenceOutlineModel;

} // namespace

// The eye flag cycles visible, visible but exported as invisible, hidden, and back to visible;
// each click is one undo step, and Ctrl+Z walks back through the same states.
TEST_F(TrackOutline, EyeStepsThroughThreeStatesAndCtrlZStepsBack)
{
    show();
    const QBTClipContainerPtr track = containerOf(a);
    // hidden is isHiddenByUser and exported is exportsAsInvisible; image names the picture the eye
    // cell should show in that state.
    struct State {
        bool hidden;
        bool exported;
        const char* image;
    };
    // Four entries for three clicks: the last entry equals the first, so the cycle closes on its
    // starting state.
    const State states[] = {
        {false, false, "ui_previeweye_square_white"},
        {false, true, "ui_previeweye_disabled_square_white"},
        {true, false, "NSStatusUnavailable"},
        {false, false, "ui_previeweye_square_white"},
    };
    // Checks the state in three places: the container's flags, the element on the canvas, and the
    // image set on the cell's image view.
    const auto expectState = [&](const State& state, int step) {
        EXPECT_EQ(track->isHiddenByUser(), state.hidden) << step;
        EXPECT_EQ(track->exportsAsInvisible(), state.exported) << step;
        // The element on the canvas patch is hidden in the two hidden states.
        EXPECT_EQ(a->isHidden(), state.hidden || state.exported) << step;
        QBTTrackFlagsTableCellView* eye = cell(track, Model::VisibleColumn);
        ASSERT_TRUE(eye) << step;
        EXPECT_EQ(eye->imageView()->image(), ZWImageNamed(QString::fromLatin1(state.image))) << step;
    };
    // What the outline shows of the eye cell.
    const auto eyeShown = [&] {
        // A grab of the painted cell, so the checks below compare what was drawn on screen and not
        // only the image name.
        return outline()->viewport()->grab(outline()->visualRect(indexOf(track, Model::VisibleColumn))).toImage();
    };
    QList<QImage> grabs;
    expectState(states[0], 0);
    grabs.append(eyeShown());
    // Collects patch-modified notifications posted from here on; exactly one is expected per
    // click, three in all.
    Posted posts(kQBTDocumentPatchWasModifiedNotification);
    for (int step = 1; step <= 3; ++step) {
        clickFlag(track, Model::VisibleColumn);
        expectState(states[step], step);
        grabs.append(eyeShown());
        EXPECT_EQ(undo()->undoActionName(), QBTSequenceViewController::kTrackVisibilityActionName);
    }
    // Each state shows a picture of its own; the last is the first again.
    EXPECT_NE(grabs[0], grabs[1]);
    EXPECT_NE(grabs[1], grabs[2]);
    EXPECT_NE(grabs[0], grabs[2]);
    EXPECT_EQ(grabs[0], grabs[3]);
    ASSERT_EQ(posts.list.size(), 3);
    // Only the first post is checked for the layout key.
    EXPECT_TRUE(posts.list[0].userInfo().contains(QStringLiteral("layoutModifiedForClips")));
    EXPECT_TRUE(project.document->isDocumentEdited());

    // Steps 2, 1, 0: each Ctrl+Z goes through the fixture's application shortcut and undoes one
    // click.
    for (int step = 2; step >= 0; --step) {
        EditorInput::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
        expectState(states[step], step);
    }
}

TEST_F(TrackOutline, NonVisualTrackAlternatesBetweenTwoImages)
{
    // The new track's first clip is made non-visual before the track joins the screen, so the
    // outline sees it that way from its first row.
    auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("N"), &SequenceTestClip::staticClassInfo());
    std::dynamic_pointer_cast<SequenceTestClip>(track->firstActualClip())->nonVisual = true;
    screen->addClipContainer(track);
    show();
    // A non-visual track has no exported-invisible middle state: its clicks alternate between two
    // images, and exportsAsInvisible stays false throughout.
    for (const char* image : {"NSStatusUnavailable", "NSStatusAvailable", "NSStatusUnavailable"}) {
        clickFlag(track, Model::VisibleColumn);
        EXPECT_EQ(cell(track, Model::VisibleColumn)->imageView()->image(), ZWImageNamed(QString::fromLatin1(image))) << image;
        EXPECT_FALSE(track->exportsAsInvisible());
    }
    // After the third click the track is hidden, which is the state this tooltip describes.
    EXPECT_EQ(cell(track, Model::VisibleColumn)->toolTip(),
              QStringLiteral("Element is hidden and not included in export.\nClick to show"));
}

TEST_F(TrackOutline, LockIsOneUndoStep)
{
    show();
    const QBTClipContainerPtr track = containerOf(b);
    // A single click locks the track and registers one undo action under the lock name.
    clickFlag(track, Model::LockedColumn);
    EXPECT_TRUE(track->isLockedByUser());
    EXPECT_EQ(cell(track, Model::LockedColumn)->imageView()->image(), ZWImageNamed(QStringLiteral("ui_lock_white_small")));
    EXPECT_EQ(cell(track, Model::LockedColumn)->toolTip(), QStringLiteral("Element is locked (cannot be moved).\nClick to unlock"));
    EXPECT_EQ(undo()->undoActionName(), QBTSequenceViewController::kLockTrackActionName);
    EXPECT_TRUE(project.document->isDocumentEdited());
    undo()->undo();
    EditorSettle();
    EXPECT_FALSE(track->isLockedByUser());
    // Unlocked, the lock cell shows no image at all.
    EXPECT_TRUE(cell(track, Model::LockedColumn)->imageView()->image().isNull());
    // Redo is checked on the model only, so no settle is needed first.
    undo()->redo();
    EXPECT_TRUE(track->isLockedByUser());
}

TEST_F(TrackOutline, DoubleClickEditsTheBareNameAndStoresAUniqueOne)
{
    show();
    const QBTClipContainerPtr track = containerOf(b);
    const QModelIndex name = indexOf(track, Model::NameColumn);
    // The shown label is the name, two spaces and the element's type string, while the editor
    // below gets the bare name.
    EXPECT_EQ(name.data().toString(), QStringLiteral("B  ") + b->displayableTypeString());
    // A already exists, so asking for "A" returns some other unique name; the assertion makes sure
    // the case actually tests that.
    const QString unique = screen->validateClipContainerName(QStringLiteral("A"));
    ASSERT_NE(unique, QStringLiteral("A"));

    EditorInput::clicks(outline()->viewport(), centre(name), 2);
    EditorSettle();
    auto* field = outline()->findChild<ZWAltEditTextField*>(QStringLiteral("nameField"));
    ASSERT_TRUE(field);
    // Focus can arrive only after later events, so the test waits for it rather than checking at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(field->hasFocus()); }));
    EXPECT_EQ(field->text(), QStringLiteral("B"));

    Posted posts(kQBTDocumentPatchWasModifiedNotification);
    // Ctrl+A selects the whole text, so the typed "A" replaces B instead of being appended.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("A"));
    QTest::keyClick(field, Qt::Key_Return);
    EditorSettle();
    // The stored name is the validated unique one, not the "A" that was typed.
    EXPECT_EQ(track->name(), unique);
    ASSERT_EQ(posts.list.size(), 1);
    EXPECT_TRUE(posts.list[0].userInfo().contains(QStringLiteral("metadataModifiedForClips")));
    EXPECT_EQ(undo()->undoActionName(), QBTSequenceViewController::kRenameTrackActionName);

    // Undo restores both the bare name and the label built from it.
    EditorInput::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(track->name(), QStringLiteral("B"));
    EXPECT_EQ(indexOf(track, Model::NameColumn).data().toString(), QStringLiteral("B  ") + b->displayableTypeString());
}

TEST_F(TrackOutline, GroupsPageMarkersAndHiddenTracksAreNotEditable)
{
    const QBTClipContainerPtr hidden = containerOf(b);
    // The container is hidden before show(), so the outline never gives it a row.
    hidden->setHiddenFromUIEditing(true);
    show();
    // Hidden containers get no row at all; the page markers have a row without rename.
    EXPECT_FALSE(indexOf(hidden, 0).isValid());
    EXPECT_FALSE(model()->itemNameIsEditable(hidden.get()));
    const QModelIndex markers = indexOf(screen->pageMarkersTrack(), Model::NameColumn);
    // The page markers track may have no row; the checks run only when it has one.
    if (markers.isValid()) {
        EXPECT_FALSE(markers.flags() & Qt::ItemIsEditable);
        // Selected and repainted so that a row view exists to be asked about its help text.
        outline()->selectionModel()->select(markers, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        outline()->viewport()->repaint();
        ASSERT_TRUE(outline()->rowViewForIndex(markers));
        EXPECT_FALSE(outline()->rowViewForIndex(markers)->displaysHelpTextWhenEmphasized());
    }
    const QModelIndex track = indexOf(containerOf(a), Model::NameColumn);
    outline()->selectionModel()->select(track, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    outline()->viewport()->repaint();
    ASSERT_TRUE(outline()->rowViewForIndex(track));
    // By contrast, a plain track's row shows help text when emphasized.
    EXPECT_TRUE(outline()->rowViewForIndex(track)->displaysHelpTextWhenEmphasized());

    const QBTClipContainerGroupPtr group = screen->clipContainerGroups().constFirst();
    const QModelIndex groupName = indexOf(group, Model::NameColumn);
    // A group's label is its name followed by two spaces and "Element Group".
    EXPECT_EQ(groupName.data().toString(), group->name() + QStringLiteral("  Element Group"));
    EXPECT_FALSE(groupName.flags() & Qt::ItemIsEditable);
    // A group has all three flag cells, each showing no image and having no target, so a click on
    // them does nothing.
    for (int column : {Model::VisibleColumn, Model::LockedColumn, Model::FlowColumn}) {
        QBTTrackFlagsTableCellView* flag = cell(group, column);
        ASSERT_TRUE(flag) << column;
        EXPECT_TRUE(flag->imageView()->image().isNull()) << column;
        EXPECT_FALSE(flag->imageView()->target()) << column;
    }
    // A double click on the group's name opens no editor.
    EditorInput::clicks(outline()->viewport(), centre(groupName), 2);
    EditorSettle();
    EXPECT_FALSE(outline()->findChild<ZWAltEditTextField*>(QStringLiteral("nameField")));
    EXPECT_EQ(group->name(), screen->clipContainerGroups().constFirst()->name());
}

// Flow flag for tracks in the scroll-flow group: an empty track, a track whose clips disagree, and
// a track outside the group.
TEST_F(TrackOutline, ScrollFlowToggleForEmptyAndMixedTracks)
{
    ASSERT_TRUE(flowGroup());
    // A track with no elements shows the down arrow; a click changes nothing but still lays out and posts.
    auto empty = QBTClipContainer::create<QBTTrack>(QStringLiteral("Empty"), &SequenceTestClip::staticClassInfo());
    screen->addClipContainer(empty);
    // Deleting the only clip leaves the track empty; this is asserted once the outline is shown.
    empty->liftDeleteClip(empty->firstActualClip());
    moveToFlow(empty);
    // A track of two elements, one contributing.
    auto mixed = QBTClipContainer::create<QBTTrack>(QStringLiteral("Mixed"), &SequenceTestClip::staticClassInfo());
    auto second = VivuLayer::create<SequenceTestClip>(QStringLiteral("M2"));
    mixed->addClip(second);
    screen->addClipContainer(mixed);
    moveToFlow(mixed);
    // One clip contributes and the other does not, so the track's flow state is mixed.
    mixed->clips()[0]->setContributesToLayoutFlow(true);
    mixed->clips()[1]->setContributesToLayoutFlow(false);
    show();

    ASSERT_TRUE(empty->clips().isEmpty());
    EXPECT_EQ(cell(empty, Model::FlowColumn)->imageView()->image(), ZWImageNamed(QStringLiteral("ui_downarrow_white_small")));
    {
        Posted posts(kQBTDocumentPatchWasModifiedNotification);
        // Even with no clips to change, the click lays out and posts once, with
        // didChangeLayoutFlowProperties set.
        clickFlag(empty, Model::FlowColumn);
        ASSERT_EQ(posts.list.size(), 1);
        EXPECT_EQ(posts.list[0].userInfo().value(QStringLiteral("didChangeLayoutFlowProperties")), QVariant(true));
    }
    // Tracks outside the flow group have no flow image and no action.
    EXPECT_TRUE(cell(containerOf(a), Model::FlowColumn)->imageView()->image().isNull());
    EXPECT_FALSE(cell(containerOf(a), Model::FlowColumn)->imageView()->target());

    const auto flags = [&] { return QList<bool>{mixed->clips()[0]->contributesToLayoutFlow(), mixed->clips()[1]->contributesToLayoutFlow()}; };
    // A mixed track shows neither an image nor a tooltip.
    EXPECT_TRUE(cell(mixed, Model::FlowColumn)->imageView()->image().isNull());
    EXPECT_TRUE(cell(mixed, Model::FlowColumn)->toolTip().isEmpty());
    // From mixed, the first click clears both clips and shows the minus image; the second sets
    // both. Two undos return first to all clear and then to the original mix.
    clickFlag(mixed, Model::FlowColumn);
    EXPECT_EQ(flags(), QList<bool>({false, false}));
    EXPECT_EQ(cell(mixed, Model::FlowColumn)->imageView()->image(), ZWImageNamed(QStringLiteral("ui_minus_white_small")));
    clickFlag(mixed, Model::FlowColumn);
    EXPECT_EQ(flags(), QList<bool>({true, true}));
    EXPECT_EQ(undo()->undoActionName(), QBTSequenceViewController::kScrollFlowActionName);
    undo()->undo();
    EXPECT_EQ(flags(), QList<bool>({false, false}));
    undo()->undo();
    EXPECT_EQ(flags(), QList<bool>({true, false}));
}

TEST_F(TrackOutline, SelectingTwoRowsPostsBothContainers)
{
    show();
    // Collects the project-level selection notifications posted by the two clicks.
    Posted posts(kQBTDocumentProjectLevelSelectionDidChangeNotification);
    const QBTClipContainerPtr first = containerOf(a);
    const QBTClipContainerPtr second = containerOf(b);
    EditorInput::click(outline()->viewport(), centre(indexOf(first, Model::NameColumn)));
    // Ctrl adds B to the selection instead of replacing A.
    EditorInput::click(outline()->viewport(), centre(indexOf(second, Model::NameColumn)), Qt::LeftButton, Qt::ControlModifier);
    EditorSettle();
    ASSERT_FALSE(posts.list.isEmpty());
    const ZWNotification& last = posts.list.constLast();
    // The pane names itself as the notification's sender.
    EXPECT_EQ(last.userInfo().value(QStringLiteral("sender")).value<QObject*>(), pane.get());
    QList<ZWObject*> chosen;
    // The posted list holds variants; each is turned back into its object so it can be compared by
    // pointer.
    for (const QVariant& value : last.userInfo().value(QStringLiteral("selectedClipContainersOrGroups")).toList())
        chosen.append(ZWObjectFromVariant<ZWObject>(value).get());
    // In row order: the screen lists B in front of A (each new track goes right after the protected ones).
    const qint64 rowA = pane->seqView()->_visibleGroupsAndTracks().indexOf(first);
    const qint64 rowB = pane->seqView()->_visibleGroupsAndTracks().indexOf(second);
    EXPECT_EQ(chosen, rowA < rowB ? QList<ZWObject*>({first.get(), second.get()}) : QList<ZWObject*>({second.get(), first.get()}));
    // Row i of the outline is row i of the grid.
    int row = 0;
    // Walks the outline with indexBelow, so only shown rows count; each must match the grid's row
    // at the same position, and the totals must agree.
    for (QModelIndex index = model()->index(0, 0); index.isValid(); index = outline()->indexBelow(index), ++row)
        EXPECT_EQ(model()->itemForIndex(index), pane->seqView()->groupOrTrackAtRow(row)) << row;
    EXPECT_EQ(row, pane->seqView()->_visibleGroupsAndTracks().size());
}

TEST_F(TrackOutline, DroppedTracksLandByTheTargetRulesAndUndoRestoresThem)
{
    const QBTClipContainerPtr trackA = containerOf(a);
    const QBTClipContainerPtr trackB = containerOf(b);
    // A's group is taken as the foreground and the last group as the background; the assertion
    // makes sure they differ.
    const QBTClipContainerGroupPtr foreground = screen->groupForClipContainer(trackA);
    const QBTClipContainerGroupPtr background = screen->clipContainerGroups().constLast();
    ASSERT_NE(foreground, background);
    const auto names = [](const QBTClipContainerGroupPtr& group) {
        QStringList list;
        for (const QBTClipContainerPtr& container : group->contents())
            list.append(container->name());
        return list;
    };
    // The offset of the rule on edge 1, or -1 when the element has no rule there; a negative
    // starting value skips the offset check in the box case.
    const auto leftOffset = [](const QBTClipBaseElementPtr& element) {
        const QBTLayoutRulePtr rule = element->priorityRuleForEdge(1);
        return rule ? rule->pointOffsetFromConstrainer() : -1.0;
    };
    show();
    const QStringList foregroundBefore = names(foreground);
    const QStringList backgroundBefore = names(background);
    const double aLeft = leftOffset(a);
    // B is listed in front of A before any drop.
    ASSERT_LT(foregroundBefore.indexOf("B"), foregroundBefore.indexOf("A"));

    // The drag data as the outline writes it for A, dropped on the middle of a row.
    const auto dropAOn = [&](const ZWObjectPtr& target) {
        std::unique_ptr<QMimeData> data(model()->mimeData({indexOf(trackA, 0)}));
        EXPECT_TRUE(data);
        const QPointF at = centre(indexOf(target, Model::NameColumn));
        EditorInput::dragEnter(outline()->viewport(), *data, at);
        EditorInput::dragMove(outline()->viewport(), *data, at);
        const bool accepted = EditorInput::drop(outline()->viewport(), *data, at);
        EditorSettle();
        return accepted;
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        ZWObjectPtr target;
        std::function<void()> check;
    };
    // Three targets: a plain track, a group row, and a track made a box.
    const QList<Case> cases = {
        {"in front of a plain track",
         [] {},
         trackB,
         [&] {
             const QStringList now = names(foreground);
             EXPECT_EQ(now.indexOf("A") + 1, now.indexOf("B"));
             EXPECT_FALSE(trackA->containingBox());
         }},
        {"onto a group row, after its protected tracks",
         [] {},
         background,
         [&] {
             // Dropped on a group row, A leaves its own group and goes straight after the group's
             // leading run of protected tracks; with no protected tracks it goes first.
             EXPECT_FALSE(names(foreground).contains("A"));
             const QList<QBTClipContainerPtr> contents = background->contents();
             qsizetype protectedCount = 0;
             while (protectedCount < contents.size() && contents[protectedCount]->isProtectedFromDelete())
                 ++protectedCount;
             EXPECT_EQ(contents.indexOf(trackA), protectedCount);
         }},
        {"onto a box: its child, behind it, offsets from 0",
         [&] { trackB->setIsBoxContainer(true); },
         trackB,
         [&] {
             const QStringList now = names(foreground);
             EXPECT_EQ(now.indexOf("B") + 1, now.indexOf("A"));
             EXPECT_EQ(trackA->containingBox(), trackB);
             if (aLeft >= 0) {
                 EXPECT_EQ(leftOffset(a), 0.0);
             }
         }},
    };
    // For each case: arrange, give the screen to the pane again, drop, check; then undo must
    // restore both groups, the box and the offset, redo must reproduce the drop, and a final undo
    // plus clearing B's box flag leaves the next case a clean start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        show();
        EXPECT_TRUE(dropAOn(c.target));
        c.check();
        EXPECT_TRUE(undo()->canUndo());
        undo()->undo();
        EditorSettle();
        EXPECT_EQ(names(foreground), foregroundBefore);
        EXPECT_EQ(names(background), backgroundBefore);
        EXPECT_FALSE(trackA->containingBox());
        EXPECT_EQ(leftOffset(a), aLeft);
        undo()->redo();
        EditorSettle();
        c.check();
        undo()->undo();
        EditorSettle();
        // The box flag was set directly rather than through an action, so undo does not clear it.
        trackB->setIsBoxContainer(false);
    }

    // Drag data of another outline of the same screen changes nothing and registers nothing.
    QBTSequenceOutlineModel other;
    other.setFragment(screen);
    std::unique_ptr<QMimeData> foreign(other.mimeData({other.indexForItem(trackA.get(), 0)}));
    ASSERT_TRUE(foreign);
    // The undo state is remembered so the test can show that the foreign drop registered nothing.
    const bool couldUndo = undo()->canUndo();
    const QString undoName = undo()->undoActionName();
    show();
    const QPointF onB = centre(indexOf(trackB, Model::NameColumn));
    EditorInput::dragEnter(outline()->viewport(), *foreign, onB);
    EditorInput::dragMove(outline()->viewport(), *foreign, onB);
    EditorInput::drop(outline()->viewport(), *foreign, onB);
    EditorSettle();
    EXPECT_EQ(names(foreground), foregroundBefore);
    EXPECT_EQ(undo()->canUndo(), couldUndo);
    EXPECT_EQ(undo()->undoActionName(), undoName);
}

// More drops, each delivered where a user lets go (on a row, or on the line just above one), and undone
// and redone. Tracks: the first group lists C, B, A after its protected tracks; D is in the last group.
TEST_F(TrackOutline, MoreDropsLandWhereShownAndUndoRestoresTheFlowFlags)
{
    const QBTClipContainerGroupPtr first = screen->clipContainerGroups().constFirst();
    const QBTClipContainerGroupPtr last = screen->clipContainerGroups().constLast();
    // C is added after B and D into the last group by name; the assertion on the first group's
    // order below relies on this.
    auto c = addColourTrack(*screen, QStringLiteral("C"), QRectF(110, 10, 40, 40), ZWColor::colorWithWhite(0.5, 1));
    auto d = addColourTrack(*screen, QStringLiteral("D"), QRectF(10, 60, 40, 40), ZWColor::colorWithWhite(0.5, 1),
                            last->name());
    const QBTClipContainerPtr trackA = containerOf(a), trackB = containerOf(b), trackC = containerOf(c), trackD = containerOf(d);
    ASSERT_NE(first, last);
    ASSERT_EQ(screen->groupForClipContainer(trackA), first);
    ASSERT_TRUE(flowGroup());
    ASSERT_NE(flowGroup(), first);
    const auto names = [](const QBTClipContainerGroupPtr& group) {
        QStringList list;
        for (const QBTClipContainerPtr& container : group->contents())
            list.append(container->name());
        return list;
    };
    const auto allNames = [&] {
        QStringList list;
        for (const QBTClipContainerGroupPtr& group : screen->clipContainerGroups())
            list.append(group->name() + QStringLiteral(": ") + names(group).join(' '));
        return list;
    };
    // Where each element sits and how it takes part in the flow.
    const auto layoutOf = [&] {
        QStringList list;
        for (const QBTClipBaseElementPtr& element : {QBTClipBaseElementPtr(a), QBTClipBaseElementPtr(b), QBTClipBaseElementPtr(c),
                                                      QBTClipBaseElementPtr(d)}) {
            QString entry = QStringLiteral("%1 %2 %3").arg(int(element->followsLayoutFlow())).arg(int(element->contributesToLayoutFlow())).arg(
                QString::number(quintptr(std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer())->containingBox().get())));
            for (quint64 edge = 1; edge <= 4; ++edge) {
                const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge);
                entry += rule ? QStringLiteral(" %1:%2@%3").arg(edge).arg(rule->constrainer()).arg(rule->pointOffsetFromConstrainer())
                              : QStringLiteral(" %1:-").arg(edge);
            }
            list.append(entry);
        }
        return list;
    };
    const auto rowRect = [&](const ZWObjectPtr& item) { return outline()->visualRect(indexOf(item, Model::NameColumn)); };
    const auto onRow = [&](const ZWObjectPtr& item) { return QPointF(rowRect(item).center()); };
    // One point below a row's top counts as the line just above that row, not the row itself.
    const auto aboveRow = [&](const ZWObjectPtr& item) { return QPointF(rowRect(item).center().x(), rowRect(item).top() + 1); };
    // Builds the model's drag data for every dragged container's column-0 index and drops it at
    // the given point; returns false when no data was made.
    const auto drop = [&](const QList<QBTClipContainerPtr>& dragged, QPointF at) {
        QModelIndexList indexes;
        for (const QBTClipContainerPtr& container : dragged)
            indexes.append(indexOf(container, 0));
        std::unique_ptr<QMimeData> data(model()->mimeData(indexes));
        EXPECT_TRUE(data);
        if (!data)
            return false;
        EditorInput::dragEnter(outline()->viewport(), *data, at);
        EditorInput::dragMove(outline()->viewport(), *data, at);
        const bool accepted = EditorInput::drop(outline()->viewport(), *data, at);
        EditorSettle();
        return accepted;
    };
    // Length of the leading run of protected tracks in a group.
    const auto protectedCount = [](const QBTClipContainerGroupPtr& group) {
        qsizetype count = 0;
        while (count < group->contents().size() && group->contents()[count]->isProtectedFromDelete())
            ++count;
        return count;
    };
    const qsizetype firstProtected = protectedCount(first);
    const auto tail = [&](const QBTClipContainerGroupPtr& group, qsizetype from) { return names(group).mid(from); };
    // After its protected tracks the first group holds C, B, A, newest first.
    ASSERT_EQ(tail(first, firstProtected), QStringList({"C", "B", "A"}));

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<bool()> act;
        std::function<void()> check;
    };
    const QList<Case> cases = {
        {"a box moves with its children behind it",
         [&] {
             trackC->setIsBoxContainer(true);
             trackB->setContainingBox(trackC);
         },
         [&] { return drop({trackC}, onRow(last)); },
         [&] {
             EXPECT_EQ(tail(first, firstProtected), QStringList({"A"}));
             EXPECT_EQ(tail(last, protectedCount(last)).mid(0, 3), QStringList({"C", "B", "D"}));
             EXPECT_EQ(trackB->containingBox(), trackC) << "the child stays in its box";
             EXPECT_FALSE(trackC->containingBox());
         }},
        {"on the line between the first and second group: appended to the first",
         [] {},
         [&] { return drop({trackD}, aboveRow(screen->clipContainerGroups().at(1))); },
         [&] {
             EXPECT_EQ(names(first).constLast(), QStringLiteral("D"));
             EXPECT_FALSE(names(last).contains("D"));
         }},
        {"down within a group: in front of the track dropped on",
         [] {},
         [&] { return drop({trackC}, onRow(trackA)); },
         [&] { EXPECT_EQ(tail(first, firstProtected), QStringList({"B", "C", "A"})); }},
        {"a hidden track before the drop point: where shown",
         [&] { trackB->setHiddenFromUIEditing(true); },
         [&] { return drop({trackD}, aboveRow(trackA)); },
         [&] { EXPECT_EQ(tail(first, firstProtected), QStringList({"C", "B", "D", "A"})); }},
        {"into the scroll flow: the elements follow it",
         [] {},
         [&] { return drop({trackA}, onRow(flowGroup())); },
         [&] {
             EXPECT_EQ(screen->groupForClipContainer(trackA), flowGroup());
             EXPECT_TRUE(a->followsLayoutFlow());
             EXPECT_TRUE(a->contributesToLayoutFlow());
         }},
    };
    // Order and layout are captured after the arrangement and show(), so undo must return to the
    // arranged state rather than the fixture's.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        show();
        const QStringList orderBefore = allNames();
        const QStringList layoutBefore = layoutOf();
        // A drop that is refused stops the case here, because the checks below would be
        // meaningless without it.
        ASSERT_TRUE(k.act());
        k.check();
        const QStringList layoutAfter = layoutOf();
        ASSERT_TRUE(undo()->canUndo());
        undo()->undo();
        EditorSettle();
        EXPECT_EQ(allNames(), orderBefore);
        EXPECT_EQ(layoutOf(), layoutBefore) << "boxes, flow flags and rules come back";
        undo()->redo();
        EditorSettle();
        k.check();
        // Redo must reproduce the layout of the first drop exactly, not just an equivalent order.
        EXPECT_EQ(layoutOf(), layoutAfter);
        undo()->undo();
        EditorSettle();
        // These flags were set directly and are not undone, so they are cleared by hand; removing
        // every action then leaves an empty undo stack for the next case and for the final check.
        trackB->setHiddenFromUIEditing(false);
        trackB->setContainingBox(nullptr);
        trackC->setIsBoxContainer(false);
        undo()->removeAllActions();
    }

    // On the line above the first group there is no group: nothing changes and nothing is registered.
    show();
    const QStringList orderBefore = allNames();
    // Drops on the line above the first group, where there is no group to append to.
    drop({trackA}, aboveRow(first));
    EXPECT_EQ(allNames(), orderBefore);
    // Holds only because the loop ended by removing every undo action.
    EXPECT_FALSE(undo()->canUndo());
}

// A box's row opens from the outline: its children get rows in the outline and in the grid, row for row;
// closing it takes them away.
TEST_F(TrackOutline, ABoxOpensAndClosesFromTheOutline)
{
    const QBTClipContainerPtr box = containerOf(b);
    const QBTClipContainerPtr child = containerOf(a);
    box->setIsBoxContainer(true);
    child->setContainingBox(box);
    // Collapsed before show(), so the child has no row in either view at the start.
    box->setContainerIsExpandedInUI(false);
    show();
    const QModelIndex boxIndex = indexOf(box, Model::NameColumn);
    ASSERT_TRUE(boxIndex.isValid());
    // The model reports the box as having children even while it is collapsed.
    EXPECT_TRUE(model()->hasChildren(indexOf(box, 0)));
    EXPECT_FALSE(outline()->isExpanded(indexOf(box, 0)));
    const qsizetype rowsBefore = pane->seqView()->_visibleGroupsAndTracks().size();
    EXPECT_FALSE(pane->seqView()->_visibleGroupsAndTracks().contains(child));

    // The branch mark sits left of the name, in the indentation.
    const QRect rect = outline()->visualRect(boxIndex);
    // Half the indentation left of the name cell lands on the branch mark.
    const QPointF mark(rect.left() - outline()->indentation() / 2.0, rect.center().y());
    // The first click opens the box and the second closes it; each click must also update the
    // box's expanded flag.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "close");
        EditorInput::click(outline()->viewport(), mark);
        EditorSettle();
        EXPECT_EQ(outline()->isExpanded(indexOf(box, 0)), open);
        EXPECT_EQ(box->containerIsExpandedInUI(), open);
        const QList<ZWObjectPtr> rows = pane->seqView()->_visibleGroupsAndTracks();
        // One child, so opening adds exactly one row to the grid.
        EXPECT_EQ(rows.size(), rowsBefore + (open ? 1 : 0));
        EXPECT_EQ(rows.contains(child), open);
        int row = 0;
        for (QModelIndex index = model()->index(0, 0); index.isValid(); index = outline()->indexBelow(index), ++row)
            EXPECT_EQ(model()->itemForIndex(index), pane->seqView()->groupOrTrackAtRow(row)) << row;
        EXPECT_EQ(row, rows.size());
    }
}

// The outline's rows lie beside the grid's: cells 2 points lower than a grid row, one row every grid row.
// A track's or box's name sits on a line at least 0.65 × the row height tall, with the extra height
// above the text, so on tall rows it sits lower in its row than a group's name.
TEST_F(TrackOutline, RowsLieBesideTheGridsAndNamesHaveAMinimumLineHeight)
{
    show();
    const double gridRow = pane->seqView()->rowHeight();
    // Each cell is two points lower than the grid row, yet the visual rect spans the full grid
    // row, so the outline keeps the grid's pitch.
    EXPECT_DOUBLE_EQ(outline()->rowHeight(), gridRow - 2);
    int row = 0;
    for (QModelIndex index = model()->index(0, 0); index.isValid(); index = outline()->indexBelow(index), ++row) {
        const QRect rect = outline()->visualRect(index.siblingAtColumn(Model::NameColumn));
        // Row i starts at i × the grid's row height, rounded; for a 24-point row, row 3 starts at
        // 72.
        EXPECT_EQ(rect.top(), int(std::lround(row * gridRow))) << row;
        EXPECT_EQ(rect.height(), int(std::lround(gridRow))) << row;
    }
    EXPECT_GT(row, 2);

    // Tall rows: a group's name on its natural line, a track's on a line of 0.65 × 60 = 39 points.
    outline()->setRowHeight(60);
    EditorSettle();
    const QFontMetricsF metrics(QBTTrackNameCellDelegate::nameFont());
    ASSERT_LT(metrics.height(), 39) << "the case needs a line taller than the font's";
    // Half of the line's extra height is the expected drop of a track's text relative to a
    // group's; for example, a font 15 points high gives (39 − 15) / 2 = 12.
    const double lower = (39 - metrics.height()) / 2.0;
    // The lowest row of bright pixels under the first letter of the name, from the row's top.
    const auto textBottom = [&](const ZWObjectPtr& item, const QString& name) {
        const QRect rect = outline()->visualRect(indexOf(item, Model::NameColumn));
        const QImage image = outline()->viewport()->grab(rect).toImage();
        const double ratio = image.devicePixelRatio();
        const int letter = int(metrics.horizontalAdvance(name.left(1)) * ratio);
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(2 * ratio); x < int(2 * ratio) + letter && x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() > 160)
                    bottom = y;
        return bottom / ratio;
    };
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(containerOf(a));
    const double groupBottom = textBottom(group, group->name());
    const double trackBottom = textBottom(containerOf(a), QStringLiteral("A"));
    ASSERT_GT(groupBottom, 0);
    // Allows 1.5 points for antialiasing and rounding between the two grabs.
    EXPECT_NEAR(trackBottom - groupBottom, lower, 1.5);
}

// A track row dragged as a user drags it (pressed, moved past the drag distance with the button held)
// starts a drag carrying that track's own drag data; let go on another track's row, the track lands in
// front of it in one undo step. Offscreen a drag ends at once, so the drop is delivered with the data of
// the drag the outline started.
TEST_F(TrackOutline, DraggingARowStartsADragWhoseDropReordersInOneUndoStep)
{
    const QBTClipContainerPtr trackA = containerOf(a);
    const QBTClipContainerPtr trackB = containerOf(b);
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(trackA);
    const auto names = [&] {
        QStringList list;
        for (const QBTClipContainerPtr& container : group->contents())
            list.append(container->name());
        return list;
    };
    show();
    // Starts from an empty undo stack, so the canUndo check after the drag alone means something.
    undo()->removeAllActions();
    const QStringList before = names();
    ASSERT_EQ(before.indexOf("B") + 1, before.indexOf("A")) << "B's row is right above A's";

    // The outline hands its drags the view as parent: catch each child as it is made (it is not yet
    // fully made then, so which of them are drags is asked later).
    struct DragCatcher : QObject {
        QList<QPointer<QObject>> children;
        // Records every child added to the outline and passes every event on unchanged.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded)
                children.append(static_cast<QChildEvent*>(event)->child());
            return false;
        }
        // Deleted children read as null through their QPointer and are skipped, since the cast of
        // null is null.
        QList<QPointer<QDrag>> drags() const
        {
            QList<QPointer<QDrag>> found;
            for (const QPointer<QObject>& child : children)
                if (auto* drag = qobject_cast<QDrag*>(child.data()))
                    found.append(drag);
            return found;
        }
    } catcher;
    // The filter goes on the outline itself, because that is the parent the drags are given.
    outline()->installEventFilter(&catcher);

    const QPoint from = outline()->visualRect(indexOf(trackA, Model::NameColumn)).center();
    const QPoint to = outline()->visualRect(indexOf(trackB, Model::NameColumn)).center();
    const int distance = QApplication::startDragDistance();
    // A's row lies below B's, so the drag moves upward by more than the drag distance.
    ASSERT_GT(from.y() - to.y(), distance) << "the rows lie further apart than the drag distance";
    QWidget* viewport = outline()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The button is let go whatever happens, so no later test starts with it held.
    bool released = false;
    // Releases the button on every exit, including a failed ASSERT that returns early.
    const auto letGo = qScopeGuard([&] {
        if (!released)
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    });
    // Within the drag distance nothing starts.
    QTest::mouseMove(viewport, from - QPoint(0, 1));
    QTest::mouseMove(viewport, from - QPoint(0, distance / 2));
    EXPECT_TRUE(catcher.drags().isEmpty());
    QTest::mouseMove(viewport, from - QPoint(0, distance + 1));
    ASSERT_EQ(catcher.drags().size(), 1) << "moving past the drag distance starts one drag";
    const QPointer<QDrag> drag = catcher.drags().constFirst();
    // The drag has ended (offscreen at once) but is deleted only later, from the event loop.
    ASSERT_TRUE(drag);
    ASSERT_TRUE(drag->mimeData());
    EXPECT_EQ(drag->mimeData()->formats(), QStringList({Model::kDragDataType}));
    // Decodes the drag data into positions in the screen's container list; only A's must be there.
    const std::optional<QList<qint64>> positions = model()->draggedPositions(*drag->mimeData());
    ASSERT_TRUE(positions);
    EXPECT_EQ(*positions, QList<qint64>({screen->clipContainers().indexOf(trackA)})) << "A's position, and only A's";
    // The bytes are copied into new data owned by the test, because the drag and its data are
    // deleted from the event loop during the settle below.
    std::unique_ptr<QMimeData> carried(new QMimeData);
    carried->setData(Model::kDragDataType, drag->mimeData()->data(Model::kDragDataType));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // Tells the scope guard the button has already been let go.
    released = true;
    // The filter is removed before settling, while the catcher is still in scope.
    outline()->removeEventFilter(&catcher);
    EditorSettle();
    EXPECT_EQ(names(), before) << "a drag alone changes nothing";
    EXPECT_FALSE(undo()->canUndo());

    // Let go on B's row: A lands in front of B, in one step that undo takes back whole.
    EditorInput::dragEnter(viewport, *carried, to);
    EditorInput::dragMove(viewport, *carried, to);
    EXPECT_TRUE(EditorInput::drop(viewport, *carried, to));
    EditorSettle();
    const QStringList after = names();
    EXPECT_EQ(after.indexOf("A") + 1, after.indexOf("B"));
    ASSERT_TRUE(undo()->canUndo());
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(names(), before);
    // After a single undo the stack is empty again, which shows the drop was recorded as one step.
    EXPECT_FALSE(undo()->canUndo()) << "the drop was one undo step";
    undo()->redo();
    EditorSettle();
    EXPECT_EQ(names(), after);
}
