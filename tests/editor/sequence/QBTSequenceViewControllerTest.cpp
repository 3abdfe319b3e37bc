// The sequence editor pane driven as a user drives it, on a document of its own: the page buttons, Add
// Page and Ctrl+Z, drags in the grid, the divider and the pane's width, double clicks, Back and the
// commands; checked against the model, the window's calls (recorded), the undo steps and the pixels.

#include "CanvasTestHarness.h"
#include "EditorFakeTime.h"
#include "EditorSmallProject.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTElementContentsPane.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceNavClip.h"
#include "QBTSequenceOutlineView.h"
#include "QBTSequenceRulerView.h"
#include "QBTSequenceViewController.h"
#include "QBTSequenceViewControllerDelegate.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "SequenceGridFixture.h"
#include "VivuDocumentServices.h"
#include "VivuShapeLayer.h"
#include "VivuTiledPatch.h"
#include "VivuShapesNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWSimpleColoredSplitView.h"
#include "ZWSynchronizingScrollView.h"
#include "ZWStyledShape.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSplitterHandle>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Every call of the pane to the window, as text; page changes are allowed.
class RecordingSequenceControllerDelegate : public QBTSequenceViewControllerDelegate {
public:
    // Ordered log of the pane's calls to the window, one short string per call, e.g. "should 1"
    // then "did 1". Tests clear it before a step and compare the whole list, so both the order and
    // the number of calls are checked.
    QStringList calls;
    // Logs the requested page index and returns true, so no page change is ever refused. This is
    // why "should N" is always followed by "did N" in the log.
    bool sequenceViewControllerShouldChangeCurrentStorypoint(qint64 index) override
    {
        calls.append(QStringLiteral("should %1").arg(index));
        return true;
    }
    void sequenceViewControllerDidChangeCurrentStorypoint(qint64 index) override
    {
        calls.append(QStringLiteral("did %1").arg(index));
    }
    // Logs only the first page of the list, or -1 when the list is empty. Returns true, so the
    // selection is accepted.
    bool sequenceViewControllerClipContainerWasSelected(const QList<qint64>& pages) override
    {
        calls.append(QStringLiteral("container %1").arg(pages.value(0, -1)));
        return true;
    }
    // Logs the offset's x and y as QString::arg formats them. A one-point step to the right,
    // offset (1, 0), is logged as "nudge 1 0", the string the arrow-key check expects.
    void sequenceViewControllerMayNudgeCanvasSelectionBy(const QPointF& offset) override
    {
        calls.append(QStringLiteral("nudge %1 %2").arg(offset.x()).arg(offset.y()));
    }
    void trackContentsInSequenceDidChange() override { calls.append(QStringLiteral("tracks")); }
};

// The pane with its command entry points recorded.
class RecordingSequencePane : public QBTSequenceViewController {
public:
    // Names of the command entry points reached, in call order. Each override below logs a name in
    // place of copying, pasting, duplicating or deleting. A test can therefore check which entry
    // point handleAction chose without the clipboard or the model changing.
    QStringList commands;
    void _copySelectedTracksToClipboard() override { commands.append(QStringLiteral("copy")); }
    void _pasteTracksFromClipboard() override { commands.append(QStringLiteral("paste")); }
    void _duplicateSelectedTracks() override { commands.append(QStringLiteral("duplicate")); }
    void deleteClipAction() override { commands.append(QStringLiteral("delete element")); }
    void deleteTrackAction() override { commands.append(QStringLiteral("delete track")); }
};

// An element-contents list that takes every command.
class RecordingElementContents : public QBTElementContentsPane {
public:
    // The view widget has no parent and is held by a QPointer. If Qt destroys the widget first,
    // data() is null and the delete in the destructor does nothing.
    RecordingElementContents() : m_view(new QWidget) {}
    ~RecordingElementContents() override { delete m_view.data(); }
    QWidget* view() const override { return m_view.data(); }
    void setDocument(QBTDocument*) override {}
    // Keeps the element the pane passed in, so a test can check which element is shown.
    void setElement(QBTClipBaseElement* element) override { shown = element; }
    // Logs the selector and returns true, so every command counts as handled here.
    bool handleAction(const QString& selector, QObject*, QWidget*) override
    {
        selectors.append(selector);
        return true;
    }
    QStringList selectors;
    QBTClipBaseElement* shown = nullptr;

private:
    QPointer<QWidget> m_view;
};

// Lists the track's entries in order: a null entry becomes "gap", an element becomes name x length
// in pages. For example, the one-page element T0 moved from page 0 to page 2 gives "gap", "gap",
// "T0x1".
QStringList entriesOf(const QBTClipContainerPtr& track)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps())
        names.append(!entry ? QStringLiteral("gap") : QStringLiteral("%1x%2").arg(entry->name()).arg(entry->durationInClipPoints()));
    return names;
}

// The label drawn from nothing: a label of the same size, font and colours showing `text`.
QImage labelShowing(const QLabel& shown, const QString& text)
{
    // Builds a label with the same font, alignment, size and the Window, WindowText and Text
    // colours of every colour group. Its grab is the expected pixels for `text`, so a test checks
    // what is drawn, not only the text property.
    QLabel label;
    label.setFont(shown.font());
    // Every colour as the shown label resolves it, the pane's background included.
    QPalette palette;
    // Copies only these three roles in the Active, Inactive and Disabled groups; all other roles
    // keep the default palette.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Text})
            palette.setColor(group, role, shown.palette().color(group, role));
    }
    label.setPalette(palette);
    label.setAlignment(shown.alignment());
    label.setText(text);
    label.resize(shown.size());
    // Both helpers convert to ARGB32, so a comparison of two images compares pixels, not pixel
    // formats.
    return label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage shownBy(QWidget* widget)
{
    // The widget as it is drawn at this moment, in the same format as labelShowing.
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Each test gets its own small project, fake time, recording delegate, batch prompter and pane.
// The pane is hosted in an 800 × 320 window.
class SequencePane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The look and layout types are registered before any pane is built. The stored outline
        // width is removed so each test starts from the pane's default width.
        EditorUseTestLook();
        RegisterLayoutTestTypes();
        ZWClassRegistry::shared().registerClass<SequenceTestClip>();
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
        // The batch prompter becomes current, so alerts are recorded and answered from
        // prompter->answerButton. The earlier prompter is kept for TearDown.
        m_previousPrompter = ZWPrompter::setCurrent(prompter);
        pane = std::make_unique<RecordingSequencePane>();
        // The fake scheduler and the recording delegate are set before the document. Delays the
        // pane asks for therefore land in time.delays, and its calls land in delegate.calls.
        pane->setScheduler(time.scheduler());
        pane->setSequenceDelegate(&delegate);
        pane->setDocument(project.document.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(800, 320));
        // The main menu's Undo, as the application has it.
        undoShortcut = new QShortcut(QKeySequence::Undo, window->window());
        undoShortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(undoShortcut, &QShortcut::activated, [this] { undo()->undo(); });
        // Lets layout and queued work finish, so tests start from a settled pane.
        EditorSettle();
    }
    void TearDown() override
    {
        // Removes the width a divider drag may have stored, so it cannot reach later tests, and
        // puts the earlier prompter back.
        pane.reset();
        window.reset();
        ZWPrompter::setCurrent(m_previousPrompter);
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
    }

    // The document's undo manager; tests read step names and canUndo from it, and undo or redo
    // with it.
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    // A multi-page screen of `pages` pages (the page markers that long) with the track "T" of one element
    // "E" on page 0 in its first group.
    std::shared_ptr<QBTSequenceFragment> makePages(qint64 pages)
    {
        // The markers' length is the page count, so makePages(3) shows "Showing page 1 of 3".
        // Track T holds one element, T0, one page long.
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        screen->makeDefaultClipContainers();
        markersOf(*screen)->setDurationInClipPoints(pages);
        addTrack(*screen, QStringLiteral("T"), {1});
        return screen;
    }
    // A track of elements of the given lengths (0: a gap) named after the track and their places.
    static QBTTrackPtr addTrack(QBTSequenceFragment& screen, const QString& name, const QList<qint64>& lengths)
    {
        // The first length reuses the track's first actual clip; each later element is created and
        // appended. Every element is named track name plus index and is at least one page long.
        // Elements given length 0 are lifted out after all are added, so "Only" with {0, 1} reads
        // "gap", "Only1x1".
        auto track = QBTClipContainer::create<QBTTrack>(name, &SequenceTestClip::staticClassInfo());
        QList<QBTClipBaseElementPtr> gaps;
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            QBTClipBaseElementPtr element = i == 0 ? track->firstActualClip() : VivuLayer::create<SequenceTestClip>(name);
            if (i > 0)
                track->addClip(element);
            element->setName(QStringLiteral("%1%2").arg(name).arg(i));
            element->setDurationInClipPoints(std::max<qint64>(1, lengths[i]));
            if (lengths[i] == 0)
                gaps.append(element);
        }
        for (const QBTClipBaseElementPtr& gap : std::as_const(gaps))
            track->liftDeleteClip(gap);
        // After the track is added, the screen is told its groups' contents changed.
        screen.addClipContainer(track);
        screen.contentsDidChangeForClipContainerGroups();
        return track;
    }
    static QBTClipBaseElementPtr markersOf(const QBTSequenceFragment& screen)
    {
        // The last entry of the page-markers track; its length is the screen's page count.
        return screen.pageMarkersTrack()->clipsAndGaps().constLast();
    }
    void show(const QBTFragmentPtr& screen)
    {
        // The pane gets the raw fragment pointer; the test keeps the shared pointer, so the screen
        // outlives the pane's use of it.
        pane->setFragment(screen.get());
        EditorSettle();
    }
    // The middle of page `page` in the row of `container` in the grid.
    QPointF gridPoint(const ZWObjectPtr& container, qint64 page) const
    {
        // Row of the container among the grid's visible groups and tracks. If the container is not
        // shown, indexOf gives -1 and EXPECT_GE fails the test.
        const qint64 row = pane->seqView()->_visibleGroupsAndTracks().indexOf(container);
        EXPECT_GE(row, 0);
        return SequenceGrid::at(page, row);
    }
    void click(QAbstractButton* button)
    {
        // Clicks the middle of the button, then settles, so the effects of the click can be read
        // at once.
        EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
        EditorSettle();
    }

    // Declared before the pane, so these members are built before SetUp uses them. The pane and
    // window are reset explicitly in TearDown.
    EditorSmallProject project;
    EditorFakeTime time;
    RecordingSequenceControllerDelegate delegate;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    std::unique_ptr<EditorTestWindow> window;
    std::unique_ptr<RecordingSequencePane> pane;
    // Owned by the window through its parent.
    QShortcut* undoShortcut = nullptr;

private:
    std::shared_ptr<ZWPrompter> m_previousPrompter;
};

} // namespace

TEST_F(SequencePane, PagesAddedAndElementsMovedAreUndoneWithCtrlZ)
{
    // Three pages; T is the last track added, which the ASSERT below checks.
    const auto screen = makePages(3);
    const QBTClipContainerPtr track = screen->tracks().value(screen->tracks().size() - 1);
    ASSERT_EQ(track->name(), QStringLiteral("T"));
    show(screen);
    // The label counts pages from 1 while currentStorypoint counts from 0, so index 1 is shown as
    // "page 2".
    EXPECT_EQ(pane->storypointInfo()->text(), QStringLiteral("Showing page 1 of 3"));
    EXPECT_FALSE(pane->prevStorypoint()->isEnabled());
    EXPECT_TRUE(pane->nextStorypoint()->isEnabled());
    // Each tool segment has its tip.
    ZWSegmentedControl* tools = pane->toolSeg();
    EXPECT_TRUE(tools->isEnabled());
    // Sends a tooltip help event at each segment's centre and reads the tip Qt shows.
    for (const auto& [segment, tip] : {std::pair{0, "Select Element in Track"}, std::pair{1, "Blade (Cut Element in Track)"}}) {
        const QPoint inside = tools->segmentRect(segment).center().toPoint();
        QHelpEvent help(QEvent::ToolTip, inside, tools->mapToGlobal(inside));
        QApplication::sendEvent(tools, &help);
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(tip)) << segment;
    }
    // Hidden so the tip does not stay up during later steps.
    QToolTip::hideText();

    // Next: the window is asked and told, the page markers show page 1.
    click(pane->nextStorypoint());
    EXPECT_EQ(pane->storypointInfo()->text(), QStringLiteral("Showing page 2 of 3"));
    // The window is asked before it is told, both with the new index 1.
    EXPECT_EQ(delegate.calls, QStringList({"should 1", "did 1"}));
    EXPECT_EQ(std::dynamic_pointer_cast<QBTSequenceNavClip>(markersOf(*screen))->currentStorypoint(), 1);
    // On the last page (index 2), Next is disabled; Back then returns to index 1.
    click(pane->nextStorypoint());
    EXPECT_FALSE(pane->nextStorypoint()->isEnabled());
    click(pane->prevStorypoint());
    EXPECT_EQ(pane->currentStorypoint(), 1);
    const QImage twoOfThree = labelShowing(*pane->storypointInfo(), QStringLiteral("Showing page 2 of 3"));
    EXPECT_EQ(shownBy(pane->storypointInfo()), twoOfThree);

    // Add Page: four pages, one undo step that marks the document changed.
    delegate.calls.clear();
    click(pane->addStateButton());
    EXPECT_EQ(screen->durationInClipPoints(), 4);
    EXPECT_EQ(markersOf(*screen)->durationInClipPoints(), 4);
    EXPECT_EQ(pane->storypointInfo()->text(), QStringLiteral("Showing page 2 of 4"));
    // Add Page reports a track change, then the current page again, with index 1 unchanged.
    EXPECT_EQ(delegate.calls, QStringList({"tracks", "did 1"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Page"));
    EditorSettle();
    EXPECT_TRUE(project.document->isDocumentEdited());

    // Ctrl+Z goes to the grid. It must undo Add Page: three pages, the old label pixels, and the
    // document no longer marked changed.
    EditorInput::keyClick(pane->seqView(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(screen->durationInClipPoints(), 3);
    EXPECT_EQ(pane->numberOfStorypoints(), 3);
    EXPECT_EQ(shownBy(pane->storypointInfo()), twoOfThree);
    EXPECT_FALSE(project.document->isDocumentEdited());
    // Redo adds the page again.
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(screen->durationInClipPoints(), 4);
    ASSERT_TRUE(undo()->undo());

    // A drag of the element from page 0 to page 2, and Ctrl+Z.
    QBTSequenceView* grid = pane->seqView();
    // A strip 20 px high around T's row and 320 px wide, used to compare the row's drawing.
    const QRect rowRect(0, int(gridPoint(track, 0).y()) - 10, 320, 20);
    // The row's cells alone: nothing selected, the pointer on the first row.
    const auto cells = [&] {
        grid->selectRows({}, false);
        grid->setSelectedColumns({});
        EditorInput::move(grid, QPointF(5, 5));
        EditorSettle();
        return EditorGrab(grid).copy(rowRect);
    };
    const QImage before = cells();
    // A drag in four steps moves T0 two pages right, leaving two gaps before it.
    EditorInput::drag(grid, gridPoint(track, 0), gridPoint(track, 2), 4);
    EditorSettle();
    EXPECT_EQ(entriesOf(track), QStringList({"gap", "gap", "T0x1"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Move Element"));
    // The drawing changed after the move and returns to the first grab after Ctrl+Z.
    EXPECT_NE(cells(), before);
    EditorInput::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(entriesOf(track), QStringList({"T0x1"}));
    EXPECT_EQ(cells(), before);

    // A resize of its right edge to page 1 is its own step.
    EditorInput::drag(grid, gridPoint(track, 0) + QPointF(45, 0), gridPoint(track, 1), 4);
    EditorSettle();
    EXPECT_EQ(entriesOf(track), QStringList({"T0x2"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Element Length"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(entriesOf(track), QStringList({"T0x1"}));
}

TEST_F(SequencePane, PlainScreenHasOnePageAndTheSelectTool)
{
    // The blade tool is chosen before any screen is shown. Showing a plain screen must bring back
    // the select tool and disable the segments.
    pane->toolSeg()->setSelectedSegment(1);
    pane->selectToolAction();
    ASSERT_EQ(pane->seqView()->toolID(), QStringLiteral("blade"));
    show(project.first);
    EXPECT_FALSE(pane->toolSeg()->isEnabled());
    EXPECT_EQ(pane->toolSeg()->selectedSegment(), 0);
    EXPECT_EQ(pane->seqView()->toolID(), QStringLiteral("select"));
    EXPECT_EQ(pane->storypointInfo()->text(), QString());
    EXPECT_FALSE(pane->storypointInfo()->isVisible());
    EXPECT_FALSE(pane->prevStorypoint()->isVisible());
    EXPECT_FALSE(pane->nextStorypoint()->isVisible());
    EXPECT_EQ(pane->header()->title(), QStringLiteral("Elements in \"First\""));
    // The tool is read again 0.5 s later, the grid sized again 0.1 s later.
    EXPECT_TRUE(time.delays.contains(0.5));
    EXPECT_TRUE(time.delays.contains(0.1));

    // Narrower than the outline: the grid is one column (and its margin) wide.
    pane->coloredTrackSplit()->setSizes({790, 10});
    pane->_updateSeqViewSize();
    EXPECT_EQ(pane->seqView()->width(), int(pane->seqView()->timelineLayoutManager()->frameWidth()) + 50);

    // The page count does not change on a screen without page markers.
    pane->addStorypointAction();
    pane->_setSeqDuration(5);
    pane->deleteStorypointAction();
    EXPECT_EQ(pane->numberOfStorypoints(), 1);
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_TRUE(prompter->records().isEmpty());
}

TEST_F(SequencePane, ShowingAScreenAgainClampsThePage)
{
    const auto screen = makePages(3);
    show(screen);
    // The last of three pages is index 2. After the markers are cut to two pages, showing the
    // screen again moves to the new last page, index 1.
    pane->setCurrentStorypoint(2);
    markersOf(*screen)->setDurationInClipPoints(2);
    screen->contentsDidChangeForClipContainerGroups();
    show(screen);
    EXPECT_EQ(pane->currentStorypoint(), 1);
    EXPECT_EQ(pane->storypointInfo()->text(), QStringLiteral("Showing page 2 of 2"));

    // A different screen starts at page index 0.
    show(makePages(3));
    EXPECT_EQ(pane->currentStorypoint(), 0);
}

TEST_F(SequencePane, PageCount)
{
    // One page of a multi-page screen: Add Page makes the page markers two long.
    const auto one = makePages(1);
    show(one);
    // With one page, Add Page makes the markers two pages long.
    pane->addStorypointAction();
    EXPECT_EQ(markersOf(*one)->durationInClipPoints(), 2);

    // Below 1 is 1; a first element longer than the count is shortened, later ones are not.
    const auto pages = makePages(3);
    // L0 is three pages long and L1 two, so L0 is longer than the requested count.
    const QBTTrackPtr longer = addTrack(*pages, QStringLiteral("L"), {3, 2});
    show(pages);
    // A request of 0 and one of -4 both give a count of 1. L0 is cut to one page while L1 keeps
    // its two.
    for (qint64 requested : {0, -4}) {
        pane->_setSeqDuration(requested);
        EXPECT_EQ(markersOf(*pages)->durationInClipPoints(), 1) << requested;
        EXPECT_EQ(entriesOf(longer), QStringList({"L0x1", "L1x2"})) << requested;
    }
}

TEST_F(SequencePane, DeletingAPageAfterTheAlert)
{
    const auto screen = makePages(3);
    // "Only" has a gap on page index 0 and its one element on index 1; "Across" covers all three
    // pages.
    const QBTTrackPtr only = addTrack(*screen, QStringLiteral("Only"), {0, 1});
    const QBTTrackPtr across = addTrack(*screen, QStringLiteral("Across"), {3});
    show(screen);
    // Index 1 is the page to delete; the alert calls it 'State 2'.
    pane->setCurrentStorypoint(1);

    // "Don't Delete" keeps everything.
    prompter->answerButton(1);
    pane->handleAction(QStringLiteral("deleteStorypointAction:"), nullptr, nullptr);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Delete this state?"));
    EXPECT_EQ(prompter->records()[0].alert.informativeText,
              QStringLiteral("'State 2' will be deleted.\n\nDelete action cannot be undone."));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"Delete state", "Don't Delete"}));
    EXPECT_EQ(screen->durationInClipPoints(), 3);

    // "Delete state": the track whose only element covered page 2 goes, the others lose the page.
    prompter->answerButton(0);
    pane->deleteStorypointAction();
    EXPECT_EQ(screen->durationInClipPoints(), 2);
    EXPECT_FALSE(screen->tracks().contains(only));
    EXPECT_EQ(entriesOf(across), QStringList({"Across0x2"}));
    EXPECT_EQ(pane->storypointInfo()->text(), QStringLiteral("Showing page 2 of 2"));
    EXPECT_FALSE(pane->seqView()->_visibleGroupsAndTracks().contains(only));
    // Not undoable, as the alert says.
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(SequencePane, SplitViewAndHeaderPlaces)
{
    show(makePages(3));
    ZWSimpleColoredSplitView* split = pane->coloredTrackSplit();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // Stored widths of 150 and 700 both give 330 when the reveal ends; a stored 420 is used as it
    // is.
    for (double stored : {150.0, 700.0}) {
        defaults->setDouble(stored, QBTSequenceViewController::kOutlineWidthKey);
        pane->revealAnimationDidFinish();
        EXPECT_EQ(split->sizes().value(0), 330) << stored;
    }
    defaults->setDouble(420.0, QBTSequenceViewController::kOutlineWidthKey);
    pane->revealAnimationDidFinish();
    EXPECT_EQ(split->sizes().value(0), 420);

    // The divider dragged by the user stays in 250 … 380; where it ends is stored.
    QSplitterHandle* handle = split->handle(1);
    // Dragging the divider to 100 stops at 250 and dragging it to 600 stops at 380. Each stopping
    // place is written to the defaults.
    for (const auto& [to, held] : {std::pair{100, 250}, std::pair{600, 380}}) {
        const QPointF grip(handle->width() / 2.0, handle->height() / 2.0);
        // The target x is given in split coordinates and mapped into the handle's own, since the
        // drag is sent to the handle.
        const QPoint target = handle->mapFrom(split, QPoint(to, handle->y()));
        EditorInput::drag(handle, grip, QPointF(target.x(), grip.y()), 4);
        EditorSettle();
        EXPECT_EQ(split->sizes().value(0), held) << to;
        EXPECT_EQ(defaults->doubleForKey(QBTSequenceViewController::kOutlineWidthKey), held) << to;
    }
    // The ruler stands over the grid.
    EXPECT_EQ(pane->rulerView()->mapTo(pane->view(), QPoint(0, 0)).x(),
              pane->seqScrollView()->mapTo(pane->view(), QPoint(0, 0)).x());

    // Header controls: placed again only when the pane crosses 700 points.
    QWidget* view = pane->view();
    QWidget* toolGroup = pane->toolSeg()->parentWidget();
    view->resize(650, view->height());
    EditorSettle();
    view->resize(750, view->height());
    EditorSettle();
    EXPECT_EQ(QList<int>({toolGroup->x(), pane->addStateButton()->x(), pane->delStateButton()->x()}),
              QList<int>({280, 395, 462}));
    view->resize(790, view->height());
    EditorSettle();
    EXPECT_EQ(toolGroup->x(), 280);
    view->resize(600, view->height());
    EditorSettle();
    EXPECT_EQ(QList<int>({toolGroup->x(), pane->addStateButton()->x(), pane->delStateButton()->x()}),
              QList<int>({210, 325, 392}));
    view->resize(650, view->height());
    EditorSettle();
    EXPECT_EQ(toolGroup->x(), 210);
}

TEST_F(SequencePane, DoubleClicksFocusAndBack)
{
    // An expanding text is edited on the canvas: an alert, and no focus.
    const QRectF block(10, 10, 40, 30);
    // Adds a 40 × 30 graphic with a known fill to the first screen, so the posted shape can be
    // matched by colour.
    const auto graphic = addColourBlock(*project.first, QStringLiteral("Block"), block, ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1.0));
    ASSERT_TRUE(graphic);
    show(project.first);
    QBTSequenceView* grid = pane->seqView();
    // A double click on the text element's row at page 0 raises one "Ok" alert and sets no focus.
    EditorInput::clicks(grid, gridPoint(project.text->clipContainer(), 0), 2);
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText,
              QStringLiteral("To edit a text element, double-click it in the Canvas view."));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"Ok"}));
    EXPECT_EQ(project.document->clipInFocus(), nullptr);

    // A vector graphic takes the focus and its first shape is the sub-object selection.
    QVariantList posted;
    // Keeps the selectedObjects property of the object posted with each sub-object selection
    // change.
    const ZWNotificationToken subObjects = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentSubObjectSelectionDidChangeNotification, {}, [&posted](const ZWNotification& n) {
            if (QObject* selection = n.objectAs<QObject>())
                posted = selection->property("selectedObjects").toList();
        });
    // A double click on the graphic's row focuses it and posts exactly one object, a shape with
    // the block's fill.
    EditorInput::clicks(grid, gridPoint(graphic->clipContainer(), 0), 2);
    EditorSettle();
    EXPECT_EQ(project.document->clipInFocus(), graphic.get());
    ASSERT_EQ(posted.size(), 1);
    auto shape = ZWObjectFromVariant<ZWStyledShape>(posted[0]);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->fillColor(), ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1.0));

    // Focus: the breadcrumb over the element's contents, the track box hidden.
    QWidget* bar = pane->breadcrumb()->view();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(pane->seqBox()->isVisible());
    EXPECT_EQ(pane->breadcrumb()->info()->text(), QStringLiteral("Viewing contents of element \"Block\""));
    // The breadcrumb bar sits at the top of the pane, where the hidden track box was.
    EXPECT_EQ(bar->mapTo(pane->view(), QPoint(0, 0)).y(), 0);

    // Back: no focus, and the element selected in the grid and posted.
    QVariantMap selection;
    // Only selection posts whose object is this document are kept.
    const ZWNotificationToken selections = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
        [&selection](const ZWNotification& n) { selection = n.userInfo(); });
    // Back clears the focus and brings back the track box. The graphic is posted as the selected
    // clip with the pane as sender, and its track is selected in the grid.
    click(pane->breadcrumb()->backButton());
    EXPECT_EQ(project.document->clipInFocus(), nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(pane->seqBox()->isVisible());
    ASSERT_EQ(selection.value(QStringLiteral("selectedClips")).toList().size(), 1);
    EXPECT_EQ(ZWObjectFromVariant(selection.value(QStringLiteral("selectedClips")).toList()[0]).get(), graphic.get());
    EXPECT_EQ(selection.value(QStringLiteral("sender")).value<QObject*>(), pane.get());
    EXPECT_EQ(grid->selectedTracks(), QList<ZWObjectPtr>({graphic->clipContainer()}));
}

TEST_F(SequencePane, SelectionFromOtherPanes)
{
    // B starts at page 3, behind the three pages of A.
    const auto screen = makePages(5);
    // A is three pages long (pages 0 to 2), so B, entry 1, starts on page index 3.
    const QBTTrackPtr track = addTrack(*screen, QStringLiteral("AB"), {3, 1});
    const QBTClipBaseElementPtr b = track->clipsAndGaps().value(1);
    show(screen);
    // Posts B as the selection on behalf of `sender`.
    const auto post = [&](QObject* sender) {
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
            {{QStringLiteral("selectedClips"), QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(b))}},
             {QStringLiteral("sender"), QVariant::fromValue(sender)}});
    };
    // The pane's own post is not read back.
    post(pane.get());
    EXPECT_TRUE(pane->seqView()->selectedTracks().isEmpty());
    QObject canvas;
    // A post from any other sender selects B's track and page index 3, where B starts.
    post(&canvas);
    EXPECT_EQ(pane->seqView()->selectedTracks(), QList<ZWObjectPtr>({track}));
    EXPECT_EQ(pane->seqView()->selectedColumns(), std::set<qint64>({3}));

    // A click in the grid posts the element in effect there and tells the window the page.
    delegate.calls.clear();
    QVariantMap selection;
    const ZWNotificationToken selections = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
        [&selection](const ZWNotification& n) { selection = n.userInfo(); });
    // Clicking page 1 of the row reports "container 1" to the window. It posts A, entry 0, because
    // A covers pages 0 to 2.
    EditorInput::click(pane->seqView(), gridPoint(track, 1));
    EditorSettle();
    EXPECT_EQ(delegate.calls, QStringList({"container 1"}));
    ASSERT_EQ(selection.value(QStringLiteral("selectedClips")).toList().size(), 1);
    EXPECT_EQ(ZWObjectFromVariant(selection.value(QStringLiteral("selectedClips")).toList()[0]), track->clipsAndGaps().value(0));

    // An arrow key while the pointer is outside the grid nudges the canvas selection.
    delegate.calls.clear();
    // The pointer is moved onto the header, so the Right arrow sent to the grid becomes a
    // one-point nudge of the canvas selection.
    EditorInput::move(pane->header(), QPointF(5, 5));
    EditorInput::keyClick(pane->seqView(), Qt::Key_Right);
    EXPECT_EQ(delegate.calls, QStringList({"nudge 1 0"}));
}

TEST_F(SequencePane, ChangesOfOtherPanesRefreshTheRows)
{
    const auto screen = makePages(3);
    show(screen);
    const QBTClipContainerGroupPtr group = screen->clipContainerGroups().constFirst();
    const auto added = QBTClipContainer::create<QBTTrack>(QStringLiteral("Added"), &SequenceTestClip::staticClassInfo());
    // The track is inserted straight into the group, with no notification, so only the posts below
    // can refresh the rows.
    group->insertClipContainer(added, group->contents().size());
    const auto post = [&](QObject* sender) {
        ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification,
                                                   ZWObjectRef(screen.get()),
                                                   {{QStringLiteral("sender"), QVariant::fromValue(sender)}});
    };
    // A post from the pane itself leaves the rows as they were; one from another sender shows the
    // new track.
    post(pane.get());
    EXPECT_FALSE(pane->seqView()->_visibleGroupsAndTracks().contains(added));
    QObject canvas;
    post(&canvas);
    EXPECT_TRUE(pane->seqView()->_visibleGroupsAndTracks().contains(added));

    // A change of the screen's patch refreshes the rows only when it changed layers or the layout flow.
    const auto later = QBTClipContainer::create<QBTTrack>(QStringLiteral("Later"), &SequenceTestClip::staticClassInfo());
    group->insertClipContainer(later, group->contents().size());
    ASSERT_TRUE(screen->tiledPatch());
    // A patch change without "layersWereModified" leaves the rows as they are; with the flag set
    // to true the new track appears.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(screen->tiledPatch().get()),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(&canvas)}});
    EXPECT_FALSE(pane->seqView()->_visibleGroupsAndTracks().contains(later));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(screen->tiledPatch().get()),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(&canvas)},
                                                {QStringLiteral("layersWereModified"), true}});
    EXPECT_TRUE(pane->seqView()->_visibleGroupsAndTracks().contains(later));
}

TEST_F(SequencePane, CommandsGoToTheEntryPointsOrToTheFocusedElement)
{
    show(makePages(2));
    // Copy, paste, duplicate and delete are claimed and reach the four entry points in this order;
    // "cut:" is not handled.
    for (const QString& selector : {QStringLiteral("copy:"), QStringLiteral("paste:"), QStringLiteral("duplicateSelected:"),
                                    QStringLiteral("delete:")})
        EXPECT_TRUE(pane->handleAction(selector, nullptr, window->window())) << selector.toStdString();
    EXPECT_FALSE(pane->handleAction(QStringLiteral("cut:"), nullptr, window->window()));
    EXPECT_EQ(pane->commands, QStringList({"copy", "paste", "duplicate", "delete element"}));
    // With the track outline focused, "delete:" reaches the track delete instead of the element
    // delete.
    pane->trackOutline()->setFocus();
    EditorSettle();
    pane->handleAction(QStringLiteral("delete:"), nullptr, window->window());
    EXPECT_EQ(pane->commands.value(4), QStringLiteral("delete track"));

    // With an element in focus every command goes to the element's contents.
    pane->commands.clear();
    auto contents = std::make_unique<RecordingElementContents>();
    RecordingElementContents* recorded = contents.get();
    // The pane takes ownership; the raw pointer is kept only to read what was recorded.
    pane->setElementContents(std::move(contents));
    project.document->setClipInFocus(project.button.get());
    // Focus is set first, then its notification is posted. The pane then shows the focused button
    // in the contents list and makes its view visible.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentFocusElementDidChangeNotification,
                                               ZWObjectRef(project.document.get()));
    EXPECT_EQ(recorded->shown, project.button.get());
    EXPECT_TRUE(recorded->view()->isVisible());
    // While the element is in focus, both commands are logged by the contents list and none reach
    // the pane's entry points.
    EXPECT_TRUE(pane->handleAction(QStringLiteral("copy:"), nullptr, window->window()));
    EXPECT_TRUE(pane->handleAction(QStringLiteral("delete:"), nullptr, window->window()));
    EXPECT_EQ(recorded->selectors, QStringList({"copy:", "delete:"}));
    EXPECT_TRUE(pane->commands.isEmpty());
    project.document->setClipInFocus(nullptr);
}
