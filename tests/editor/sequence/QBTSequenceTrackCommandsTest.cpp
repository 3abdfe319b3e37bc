// The sequence editor's track and element commands driven as a user drives them: clicks in the grid and
// the outline, the command keys (routed as the main menu routes them), Ctrl+Z and redo; checked against
// the model, the undo steps, the pasteboard and the rows shown.

#include "CanvasTestHarness.h"
#include "EditorFakeTime.h"
#include "EditorSmallProject.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMemoryPasteboard.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTExpandingTextClip.h"
#include "EditorPostedNotifications.h"
#include "TBNOutput.h"
#include "TBNInput.h"
#include "QBTSequenceView.h"
#include "QBTSequenceViewController.h"
#include "QBTSingleClipContainer.h"
#include "PixelTestSupport.h"
#include "SequenceGridFixture.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "KMTransform3D.h"
#include "ZWKMPixelBuffer.h"
#include "ZWStyledRect.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QApplication>
#include <QShortcut>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Builds one string per slot of the track, in track order. An element is shown as its name, "x"
// and its length in pages; a null slot is shown as "gap". For example, addTrack with lengths {1,
// 0, 1} reads back as "B0x1", "gap", "B2x1".
QStringList entriesOf(const QBTClipContainerPtr& track)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps())
        names.append(!entry ? QStringLiteral("gap") : QStringLiteral("%1x%2").arg(entry->name()).arg(entry->durationInClipPoints()));
    return names;
}

// Lists the group's container names in group order, so a test can check both which containers are
// there and where they stand, for example after an undo.
QStringList namesIn(const QBTClipContainerGroupPtr& group)
{
    QStringList names;
    for (const QBTClipContainerPtr& container : group->contents())
        names.append(container->name());
    return names;
}

// Each test gets a fresh small project, fake time, an in-memory pasteboard and a batch prompter.
// The prompter records every alert and answers it without showing a window. The sequence
// controller edits the project's document, so every command lands on that document's undo stack.
class TrackCommands : public ::testing::Test {
protected:
    // The test look and the test clip class are registered before the controller is made and given
    // a document. The view built for the document can then draw and create SequenceTestClip
    // elements.
    void SetUp() override
    {
        EditorUseTestLook();
        RegisterLayoutTestTypes();
        ZWClassRegistry::shared().registerClass<SequenceTestClip>();
        // The prompter that was current is kept so TearDown can put it back. Until then, every
        // alert a command raises goes to the batch prompter, where the tests read its text and
        // buttons.
        m_previousPrompter = ZWPrompter::setCurrent(prompter);
        pane = std::make_unique<QBTSequenceViewController>();
        // With the fake scheduler, work the controller schedules for later, such as selecting a
        // pasted track, runs only when a test calls time.advanceTo.
        pane->setScheduler(time.scheduler());
        pane->setPasteboard(pasteboard);
        pane->setDocument(project.document.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(800, 320));
        // The main menu's Copy, Paste, Duplicate, Undo and Redo (Delete is the grid's own key), as the application routes them.
        const std::pair<QKeySequence, QString> routes[] = {{QKeySequence::Copy, QStringLiteral("copy:")},
                                                          {QKeySequence::Paste, QStringLiteral("paste:")},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("duplicateSelected:")},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_M), QStringLiteral("mergeSelectedElements:")}};
        // Each route becomes an application-wide shortcut on the test window. The shortcut calls
        // handleAction with the selector string, a null sender and the window, so key presses
        // reach the controller the same way menu commands do.
        for (const auto& [keys, selector] : routes) {
            auto* shortcut = new QShortcut(keys, window->window());
            shortcut->setContext(Qt::ApplicationShortcut);
            QObject::connect(shortcut, &QShortcut::activated,
                             [this, selector] { pane->handleAction(selector, nullptr, window->window()); });
        }
        // Undo and redo skip the controller and act on the document's undo manager. Every command
        // checked here must therefore have put its step on that manager.
        auto* undoKey = new QShortcut(QKeySequence::Undo, window->window());
        undoKey->setContext(Qt::ApplicationShortcut);
        QObject::connect(undoKey, &QShortcut::activated, [this] { undo()->undo(); });
        auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), window->window());
        redoKey->setContext(Qt::ApplicationShortcut);
        QObject::connect(redoKey, &QShortcut::activated, [this] { undo()->redo(); });
        EditorSettle();
    }
    // The controller is released before the window that shows its view. The saved outline width is
    // removed so that a width stored during one test does not carry into the next.
    void TearDown() override
    {
        pane.reset();
        window.reset();
        ZWPrompter::setCurrent(m_previousPrompter);
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // The modifier defaults to Control, because most commands here are Control-key combinations.
    // The Delete presses pass Qt::NoModifier explicitly.
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // To the widget with the focus, as typing goes.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : pane->seqView();
        EditorInput::keyClick(target, Qt::Key(keyCode), modifiers);
        EditorSettle();
    }
    // Settling after the fragment changes lets the grid and outline rebuild their rows. rowOf and
    // the clicks that follow depend on those rows being there.
    void show(const QBTFragmentPtr& screen)
    {
        pane->setFragment(screen.get());
        EditorSettle();
    }
    // Returns the container's position among the visible groups and tracks, or -1 when it is not
    // shown. A deleted track therefore reports -1.
    qint64 rowOf(const ZWObjectPtr& container) const { return pane->seqView()->_visibleGroupsAndTracks().indexOf(container); }
    // SequenceGrid::at turns a page and a row into a point in the grid, so the click lands on that
    // page's cell. The assert stops the test when the container has no visible row.
    void clickGrid(const ZWObjectPtr& container, qint64 page)
    {
        const qint64 row = rowOf(container);
        ASSERT_GE(row, 0);
        EditorInput::click(pane->seqView(), SequenceGrid::at(page, row));
        EditorSettle();
    }
    // Selects the grid rows of the containers at page 0 (as Ctrl-clicks on their rows leave them).
    void selectRows(const QList<QBTClipContainerPtr>& containers)
    {
        // The grid takes the focus first so that the following key presses go to it, and then rows
        // and column 0 are set directly instead of being clicked.
        pane->seqView()->setFocus();
        pane->seqView()->selectTracks(QList<ZWObjectPtr>(containers.begin(), containers.end()), false);
        pane->seqView()->setSelectedColumns({0});
        EditorSettle();
    }
    // Returns the first container with that name, or nullptr. Tests use the null result to check
    // that a container is gone or was never pasted.
    QBTClipContainerPtr named(const QBTFragmentPtr& screen, const QString& name) const
    {
        for (const QBTClipContainerPtr& container : screen->clipContainers())
            if (container->name() == name)
                return container;
        return nullptr;
    }
    // The screen's length in pages comes from the last element of the page-marker track.
    // makePages(6) gives a six-page screen.
    std::shared_ptr<QBTSequenceFragment> makePages(qint64 pages)
    {
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        screen->makeDefaultClipContainers();
        screen->pageMarkersTrack()->clipsAndGaps().constLast()->setDurationInClipPoints(pages);
        return screen;
    }
    // The first length reuses the clip the track starts with, and each later length adds a new
    // SequenceTestClip. Every element is named track name plus index and gets a length of at least
    // 1. A length of 0 is first made one page long and then lift-deleted, which leaves a gap. Gaps
    // are removed only after the loop so the names and indices stay in step: {1, 0, 1} gives B0,
    // gap, B2.
    static QBTTrackPtr addTrack(QBTSequenceFragment& screen, const QString& name, const QList<qint64>& lengths)
    {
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
        screen.addClipContainer(track);
        // Tells the screen its groups changed, so the new track is included when the view lists
        // groups and tracks.
        screen.contentsDidChangeForClipContainerGroups();
        return track;
    }

    // The screen's patch rendered from nothing over `region` (points from the top left).
    static QImage renderFromNothing(QBTFragment& screen, const QRectF& region)
    {
        // Layout runs first so every graphic is placed for the editing format. The caches are then
        // invalidated so the render does not reuse earlier tiles, and the result depends only on
        // the model as it stands now.
        screen.performClipLayoutForFormat(screen.screenFormatInEditing());
        VivuTiledPatch& patch = *screen.tiledPatch();
        patch.invalidateCaches();
        const std::shared_ptr<ZWKMPixelBuffer> pixels = renderRegion(patch, region);
        // The pixel buffer is copied one pixel at a time into a premultiplied ARGB image, so two
        // renders can be compared with QImage equality.
        QImage image(int(pixels->size().width()), int(pixels->size().height()), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, pixelAt(*pixels, x, y));
        return image;
    }

    EditorSmallProject project;
    EditorFakeTime time;
    std::shared_ptr<QBTMemoryPasteboard> pasteboard = std::make_shared<QBTMemoryPasteboard>();
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    std::unique_ptr<EditorTestWindow> window;
    std::unique_ptr<QBTSequenceViewController> pane;

private:
    std::shared_ptr<ZWPrompter> m_previousPrompter;
};

// The shapes of a graphic's base shape layer.
QList<ZWStyledShapePtr> baseShapes(const QBTGraphicClipPtr& graphic)
{
    // Returns an empty list when the graphic has no base shape layer or that layer has no shapes
    // node.
    const auto base = graphic->baseShapeLayer();
    return base && base->shapesNode() ? base->shapesNode()->shapes() : QList<ZWStyledShapePtr>();
}

QRectF rectOf(const ZWStyledShapePtr& shape)
{
    // Only ZWStyledRect shapes have a rectangle; any other shape gives an empty QRectF.
    const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape);
    return rect ? QRectF(rect->kmRect().x, rect->kmRect().y, rect->kmRect().w, rect->kmRect().h) : QRectF();
}

// Left and top offsets and the content size: the graphic's box.
QRectF boxOf(const QBTGraphicClipPtr& graphic)
{
    // Edge 1's rule gives the left offset and edge 3's rule gives the top. A merge check, for
    // instance, expects (10, 10, 40, 30) to grow to (10, 10, 80, 40).
    return QRectF(QPointF(graphic->priorityRuleForEdge(1)->pointOffsetFromConstrainer(),
                          graphic->priorityRuleForEdge(3)->pointOffsetFromConstrainer()),
                  graphic->contentSizeInPoints());
}

// The graphic's root layer made to move by `offset` and scale by `scale`, and made the parent of the
// graphic's content layers (their shapes are drawn through it).
VivuLayerPtr parentContentLayersThrough(const QBTGraphicClipPtr& graphic, const QPointF& offset, double scale = 1)
{
    // With no root null layer there is nothing to parent through, so the function returns nullptr.
    const VivuLayerPtr holder = graphic->rootNullLayer();
    if (!holder)
        return nullptr;
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(holder->transformNode().get());
    // A zero anchor makes the scale act about the layer's origin. The center point carries the
    // move, so a point (x, y) is drawn at offset + scale × (x, y). A scale of 0 collapses
    // everything to a single point, which is the transform the merge refusal case relies on.
    transform->setAnchorPoint(QPointF(0, 0));
    transform->setCenterPoint(offset);
    transform->setScaleSize(QSizeF(scale, scale));
    for (const VivuLayerPtr& layer : graphic->contentShapeLayers())
        layer->setParentLayer(holder);
    return holder;
}

// The pixels where two renders differ by more than a rounding step, leaving out the edges of what the
// first shows (a shape drawn again from other numbers may cover an edge pixel a little differently).
int differencesAwayFromEdges(const QImage& first, const QImage& second)
{
    // Two pixels count as near when each of the four channels, alpha included, differs by at most
    // 3.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3 && std::abs(qAlpha(a) - qAlpha(b)) <= 3;
    };
    int count = 0;
    // The one-pixel border is skipped so that every 3 × 3 neighbourhood read below stays inside
    // the image.
    for (int y = 1; y + 1 < first.height(); ++y) {
        for (int x = 1; x + 1 < first.width(); ++x) {
            const QRgb here = first.pixel(x, y);
            if (near(here, second.pixel(x, y)))
                continue;
            // A differing pixel is counted only when all nine pixels around it in the first render
            // share its colour, that is, when it lies inside a flat area. A difference on a
            // shape's outline is left out.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge = edge || !near(here, first.pixel(x + dx, y + dy));
            count += edge ? 0 : 1;
        }
    }
    return count;
}

bool showsColour(const QImage& image, QRgb colour)
{
    // Requires an exact ARGB match, so a blended edge pixel does not count as the colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(TrackCommands, CopiedTrackIsPastedIntoTheOtherScreenAndAgainAsCopies)
{
    // The colour block gets its own container on the first screen. Its name, "Hero", is how the
    // test finds the track in each screen.
    const auto hero = addColourBlock(*project.first, QStringLiteral("Hero"), QRectF(10, 10, 40, 30), ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1.0));
    const QBTClipContainerPtr heroTrack = named(project.first, QStringLiteral("Hero"));
    ASSERT_TRUE(heroTrack);
    const QString groupName = project.first->groupForClipContainer(heroTrack)->name();
    show(project.first);
    clickGrid(heroTrack, 0);
    key(Qt::Key_C);
    // The pasteboard holds a property list of references, each naming a fragment and a container,
    // and not the track itself. Paste looks the track up again by those names.
    const QVariant copied = ZWPropertyList::propertyListFromData(
        pasteboard->dataForType(QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType));
    EXPECT_EQ(copied, QVariant(QVariantList{QVariantMap{{"fragmentName", "First"}, {"clipContainerName", "Hero"}}}));

    // Into the other screen: a row more, the track in the group of the same name, selected 5 ms later.
    show(project.second);
    // Clearing the selection first lets the test see it empty right after the paste and filled
    // only when the scheduled selection runs.
    pane->seqView()->selectRows({}, false);
    const qsizetype rowsBefore = pane->seqView()->_visibleGroupsAndTracks().size();
    const QImage before = EditorGrab(pane->seqView());
    key(Qt::Key_V);
    const QBTClipContainerPtr pasted = named(project.second, QStringLiteral("Hero"));
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted, heroTrack);
    EXPECT_EQ(project.second->groupForClipContainer(pasted)->name(), groupName);
    EXPECT_EQ(pane->seqView()->_visibleGroupsAndTracks().size(), rowsBefore + 1);
    EXPECT_NE(EditorGrab(pane->seqView()), before);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Track Paste From Clipboard"));
    EXPECT_TRUE(pane->seqView()->selectedTracks().isEmpty());
    time.advanceTo(time.now + 0.005);
    // Only after the fake clock moves on does the scheduled selection run, and the pasted track
    // becomes the only selected one.
    EXPECT_EQ(pane->seqView()->selectedTracks(), QList<ZWObjectPtr>({pasted}));

    // Undo takes it away, redo brings it back.
    key(Qt::Key_Z);
    EXPECT_FALSE(named(project.second, QStringLiteral("Hero")));
    EXPECT_EQ(pane->seqView()->_visibleGroupsAndTracks().size(), rowsBefore);
    // Ctrl+Shift+Z is the redo shortcut. Redo brings back the very same container object that was
    // pasted, not a new one.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(named(project.second, QStringLiteral("Hero")), pasted);
    EXPECT_EQ(pane->seqView()->_visibleGroupsAndTracks().size(), rowsBefore + 1);

    // Into its own screen: a copy, then a second copy.
    show(project.first);
    // Pasting into the screen the reference names makes a renamed copy each time, "Hero copy" and
    // then "Hero copy 2", and the original keeps its name.
    key(Qt::Key_V);
    key(Qt::Key_V);
    EXPECT_TRUE(named(project.first, QStringLiteral("Hero copy")));
    EXPECT_TRUE(named(project.first, QStringLiteral("Hero copy 2")));
    EXPECT_TRUE(named(project.first, QStringLiteral("Hero")));
    EXPECT_TRUE(hero);
}

TEST_F(TrackCommands, NothingCopiedOrPastedFromEmptyForeignOrMalformedPasteboards)
{
    const QString type = QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType;
    addColourBlock(*project.first, QStringLiteral("Hero"), QRectF(10, 10, 40, 30), ZWColor::colorWithWhite(0.5, 1));
    show(project.first);
    // Copy with nothing selected leaves the pasteboard as it was.
    pasteboard->setItems({{QStringLiteral("text/plain"), QByteArray("kept")}});
    // With no row selected, Copy leaves the pasteboard untouched, so the plain-text item stays.
    key(Qt::Key_C);
    EXPECT_EQ(pasteboard->items(), (QMap<QString, QByteArray>{{QStringLiteral("text/plain"), QByteArray("kept")}}));

    const auto plist = [](const QVariant& value) { return ZWPropertyList::dataFromPropertyList(value, ZWPropertyListFormat::XML); };
    // A reference to a container the screen does not have, which stands for a track that was
    // renamed after it was copied.
    const QVariantMap renamed{{"fragmentName", "First"}, {"clipContainerName", "Gone"}};
    const struct {
        const char* what;
        QMap<QString, QByteArray> items;
    } cases[] = {
        {"empty", {}},
        {"foreign", {{QStringLiteral("text/plain"), QByteArray("Hero")}}},
        {"not a property list", {{type, QByteArray("\x01\x02garbage", 9)}}},
        {"a dictionary", {{type, plist(QVariantMap{{"fragmentName", "First"}})}}},
        {"a number for a name", {{type, plist(QVariantList{QVariantMap{{"fragmentName", "First"}, {"clipContainerName", 3}}})}}},
        {"too large", {{type, QByteArray(QBTSequenceViewController::kMaxPasteboardBytes + 1, ' ')}}},
        {"an empty list", {{type, plist(QVariantList{})}}},
        {"a renamed track", {{type, plist(QVariantList{renamed})}}},
    };
    // Every case must leave the number of containers and the undo stack as they were. Each case
    // therefore starts from the same state as the one before.
    const qsizetype containers = project.first->clipContainers().size();
    for (const auto& c : cases) {
        pasteboard->setItems(c.items);
        // A new log capture for each case, so the message checked below comes only from that
        // case's paste.
        ZWLogCapture log;
        key(Qt::Key_V);
        EXPECT_EQ(project.first->clipContainers().size(), containers) << c.what;
        EXPECT_FALSE(undo()->canUndo()) << c.what;
        // Only this case is expected to log something: the container and fragment names it could
        // not resolve.
        if (QLatin1String(c.what) == QLatin1String("a renamed track")) {
            EXPECT_TRUE(log.contains(QStringLiteral("could not paste 'Gone' from fragment 'First'")));
        }
    }
}

TEST_F(TrackCommands, DeletedElementsLeaveGapsOrTakeTheirTrackAndComeBackOnTheirPages)
{
    // Six pages. Track A holds elements of 1, 2 and 1 pages, and track B holds 1 page, a gap, then
    // 1 page.
    const auto screen = makePages(6);
    const QBTTrackPtr three = addTrack(*screen, QStringLiteral("A"), {1, 2, 1});
    const QBTTrackPtr two = addTrack(*screen, QStringLiteral("B"), {1, 0, 1});
    show(screen);
    const QStringList threeBefore = entriesOf(three);

    // A page on a gap only clears the selection.
    clickGrid(two, 1);
    // Delete with a gap cell selected changes nothing and adds no undo step.
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(entriesOf(two), QStringList({"B0x1", "gap", "B2x1"}));
    EXPECT_FALSE(undo()->canUndo());

    // One of several: a one-page gap, later elements move up; undo puts them back on their pages.
    clickGrid(three, 1);
    key(Qt::Key_Delete, Qt::NoModifier);
    // Deleting page 1 of A1, which is two pages long, leaves a one-page gap, and A2 moves up
    // behind it.
    EXPECT_EQ(entriesOf(three), QStringList({"A0x1", "gap", "A2x1"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Element(s)"));
    key(Qt::Key_Z);
    EXPECT_EQ(entriesOf(three), threeBefore);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(entriesOf(three), QStringList({"A0x1", "gap", "A2x1"}));
    key(Qt::Key_Z);
    EXPECT_EQ(entriesOf(three), threeBefore);

    // Both elements of a two-element track: the first is lifted, the second takes the track; one undo
    // restores both, redo deletes again, undo restores again.
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(two);
    // The track's place in its group is saved so the test can check that undo puts it back at the
    // same index.
    const qint64 index = group->contents().indexOf(two);
    clickGrid(two, 0);
    // Pages 0 to 2 selected (as the ruler's run selection leaves them).
    pane->seqView()->setSelectedColumns({0, 2});
    // Setting columns {0, 2} selects the whole run from 0 to 2, which covers every page of track
    // B.
    ASSERT_EQ(pane->seqView()->selectedColumns(), std::set<qint64>({0, 1, 2}));
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_FALSE(screen->clipContainers().contains(two));
    // Two undo rounds with a redo between them, so both the undo and the redo of the track removal
    // are checked.
    for (int round = 0; round < 2; ++round) {
        key(Qt::Key_Z);
        EXPECT_EQ(group->contents().indexOf(two), index) << round;
        EXPECT_EQ(entriesOf(two), QStringList({"B0x1", "gap", "B2x1"})) << round;
        if (round == 0) {
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_FALSE(screen->clipContainers().contains(two));
        }
    }
}

TEST_F(TrackCommands, DeletingTracksRefusesProtectedOnesAndBoxesGoChildrenFirst)
{
    const auto screen = makePages(2);
    const QBTTrackPtr box = addTrack(*screen, QStringLiteral("Box"), {1});
    const QBTTrackPtr child = addTrack(*screen, QStringLiteral("Child"), {1});
    const QBTTrackPtr locked = addTrack(*screen, QStringLiteral("Locked"), {1});
    // Box is made a box container and expanded in the outline. Child is placed in it, and Locked
    // cannot be deleted.
    box->setIsBoxContainer(true);
    box->setContainerIsExpandedInUI(true);
    child->setContainingBox(box);
    locked->setProtectedFromDelete(true);
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(box);
    // The child right after its box.
    group->removeClipContainer(child);
    group->insertClipContainer(child, group->contents().indexOf(box) + 1);
    screen->contentsDidChangeForClipContainerGroups();
    show(screen);
    const QStringList before = namesIn(group);

    // Delete on the only elements of their tracks takes the tracks.
    selectRows({box, locked});
    // The delete goes ahead for what it may remove. A single alert with one "Ok" button reports
    // the protected track, which stays, while the box takes its child with it.
    key(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Can't delete track"));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"Ok"}));
    EXPECT_TRUE(screen->clipContainers().contains(locked));
    EXPECT_FALSE(screen->clipContainers().contains(box));
    EXPECT_FALSE(screen->clipContainers().contains(child));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Element(s)"));
    // One undo step restores the group's order and puts the child back in its box.
    key(Qt::Key_Z);
    EXPECT_EQ(namesIn(group), before);
    EXPECT_EQ(child->containingBox(), box);

    // A box holding a protected container is refused whole.
    child->setProtectedFromDelete(true);
    selectRows({box});
    key(Qt::Key_Delete, Qt::NoModifier);
    // A second alert is recorded and the group is unchanged. The box is refused because of its
    // protected child, even though the box itself is not protected.
    EXPECT_EQ(prompter->records().size(), 2);
    EXPECT_EQ(namesIn(group), before);
}

TEST_F(TrackCommands, DuplicateCopiesBoxesWithTheirChildrenInOneStep)
{
    const auto screen = makePages(2);
    const QBTTrackPtr box = addTrack(*screen, QStringLiteral("Box"), {1});
    const QBTTrackPtr first = addTrack(*screen, QStringLiteral("One"), {1});
    const QBTTrackPtr second = addTrack(*screen, QStringLiteral("Two"), {1});
    const QBTTrackPtr locked = addTrack(*screen, QStringLiteral("Locked"), {1});
    locked->setProtectedFromDelete(true);
    box->setIsBoxContainer(true);
    box->setContainerIsExpandedInUI(true);
    const QBTClipContainerGroupPtr group = screen->groupForClipContainer(box);
    // Both children are inserted right after the box, Two first and then One. Each later insert
    // goes in front of the earlier one, so the group reads Box, One, Two.
    for (const QBTTrackPtr& child : {second, first}) {
        child->setContainingBox(box);
        group->removeClipContainer(child);
        group->insertClipContainer(child, group->contents().indexOf(box) + 1);
    }
    screen->contentsDidChangeForClipContainerGroups();
    show(screen);
    const QStringList before = namesIn(group);

    // Only protected containers: nothing.
    selectRows({locked});
    // With only protected containers selected, Duplicate makes no copy and adds no undo step.
    key(Qt::Key_D);
    EXPECT_EQ(namesIn(group), before);
    EXPECT_FALSE(undo()->canUndo());

    // The box and one child: each copied once, the children's copies after the box copy, in order.
    selectRows({box, first});
    // One is selected on its own and also inside the selected box, yet it is copied only once. The
    // box copy takes copies of both children, Two included.
    key(Qt::Key_D);
    const QBTClipContainerPtr boxCopy = named(screen, QStringLiteral("Box copy"));
    ASSERT_TRUE(boxCopy);
    EXPECT_EQ(namesIn(group).count(QStringLiteral("One copy")), 1);
    EXPECT_FALSE(named(screen, QStringLiteral("One copy 2")));
    const qint64 at = namesIn(group).indexOf(QStringLiteral("Box copy"));
    EXPECT_EQ(namesIn(group).mid(at, 3), QStringList({"Box copy", "One copy", "Two copy"}));
    // The child copies belong to the box copy and not to the original box.
    EXPECT_EQ(named(screen, QStringLiteral("One copy"))->containingBox(), boxCopy);
    EXPECT_EQ(named(screen, QStringLiteral("Two copy"))->containingBox(), boxCopy);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Track Duplicate"));
    time.advanceTo(time.now + 0.005);
    // The box copy and its two child copies are selected once the scheduled selection runs.
    EXPECT_EQ(pane->seqView()->selectedTracks().size(), 3);
    key(Qt::Key_Z);
    EXPECT_EQ(namesIn(group), before);
}

TEST_F(TrackCommands, BladeSplitsAnElementAndBackgroundShapeIsAddedUndoably)
{
    const auto screen = makePages(4);
    const QBTTrackPtr track = addTrack(*screen, QStringLiteral("A"), {3});
    show(screen);
    const qint64 row = rowOf(track);
    // Cutting at page 0, the element's first page, splits nothing and adds no undo step.
    pane->sequenceViewBladeAtRow(pane->seqView(), row, 0);
    EXPECT_EQ(entriesOf(track), QStringList({"A0x3"}));
    EXPECT_FALSE(undo()->canUndo());
    // Cutting at page 1 splits the three-page element into one page and two pages. Both pieces
    // keep the name A0.
    pane->sequenceViewBladeAtRow(pane->seqView(), row, 1);
    EXPECT_EQ(entriesOf(track), QStringList({"A0x1", "A0x2"}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Split Element"));
    key(Qt::Key_Z);
    EXPECT_EQ(entriesOf(track), QStringList({"A0x3"}));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(entriesOf(track), QStringList({"A0x1", "A0x2"}));

    // The default background goes last into "Background"; undo takes it away.
    show(project.first);
    const QBTClipContainerGroupPtr background = project.first->clipContainerGroupNamed(QStringLiteral("Background"));
    ASSERT_TRUE(background);
    const QStringList before = namesIn(background);
    // handleAction returns true when the controller handled the selector.
    EXPECT_TRUE(pane->handleAction(QStringLiteral("makeDefaultBackgroundShape:"), nullptr, window->window()));
    ASSERT_EQ(background->contents().size(), before.size() + 1);
    // The added shape is locked by the user.
    EXPECT_TRUE(background->contents().constLast()->isLockedByUser());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Background Shape"));
    key(Qt::Key_Z);
    EXPECT_EQ(namesIn(background), before);
    // handleAction returns false for this selector in the state the test leaves.
    EXPECT_FALSE(pane->handleAction(QStringLiteral("nestSelectedElements:"), nullptr, window->window()));
}

TEST_F(TrackCommands, PastedElementsFollowTheLayoutFlowOfTheirGroup)
{
    // In "First": "Flowing" in the flow group with its top measured from the screen, "Pinned" outside it
    // with its top measured from the flow; both pasted into "Second" keep their groups.
    const struct {
        QString name;
        QString group;
        quint64 constrainer;
        bool flowAfter;
        quint64 constrainerAfter;
    } cases[] = {
        {QStringLiteral("Flowing"), QStringLiteral("Scroll Flow"), 0, true, 1},
        {QStringLiteral("Pinned"), QStringLiteral("Foreground"), 1, false, 0},
    };
    QVariantList references;
    for (const auto& c : cases) {
        addColourBlock(*project.first, c.name, QRectF(7, 0, 20, 20), ZWColor::colorWithWhite(0.5, 1));
        const QBTClipContainerPtr container = named(project.first, c.name);
        // The block is moved out of whatever group addColourBlock put it in and placed first in
        // the group the case names.
        if (const QBTClipContainerGroupPtr placed = project.first->groupForClipContainer(container))
            placed->removeClipContainer(container);
        ASSERT_TRUE(project.first->clipContainerGroupNamed(c.group)) << c.group.toStdString();
        project.first->clipContainerGroupNamed(c.group)->insertClipContainer(container, 0);
        const QBTClipBaseElementPtr element = container->clips().value(0);
        // The existing top rule is replaced by a new edge-3 rule, and only its constrainer is set
        // from the case.
        element->removeLayoutRule(element->priorityRuleForEdge(3));
        const QBTLayoutRulePtr top = QBTLayoutRule::layoutRuleForEdge(3);
        top->setConstrainer(c.constrainer);
        element->addLayoutRule(top);
        references.append(QVariantMap{{"fragmentName", "First"}, {"clipContainerName", c.name}});
    }
    // Something already in each group of the other screen, to tell first from last.
    for (const auto& c : cases) {
        addColourBlock(*project.second, c.name + QStringLiteral(" here"), QRectF(0, 0, 20, 20), ZWColor::colorWithWhite(0.5, 1));
        const QBTClipContainerPtr here = named(project.second, c.name + QStringLiteral(" here"));
        ASSERT_TRUE(project.second->clipContainerGroupNamed(c.group));
        project.second->groupForClipContainer(here)->removeClipContainer(here);
        project.second->clipContainerGroupNamed(c.group)->insertClipContainer(here, 0);
    }
    // Both references go onto the pasteboard together, so a single paste brings in both elements.
    pasteboard->declareAndSetData(QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType,
                                  ZWPropertyList::dataFromPropertyList(references, ZWPropertyListFormat::XML));
    for (const auto& c : cases)
        ASSERT_TRUE(named(project.first, c.name)->clips().value(0)->priorityRuleForEdge(3)) << c.name.toStdString();
    // Laid out first, so that the originals' shapes are fitted to their boxes as the pasted ones will be.
    project.first->performClipLayoutForFormat(project.first->screenFormatInEditing());
    show(project.second);
    key(Qt::Key_V);
    for (const auto& c : cases) {
        const QBTClipContainerPtr pasted = named(project.second, c.name);
        ASSERT_TRUE(pasted) << c.name.toStdString();
        const QBTClipContainerGroupPtr group = project.second->clipContainerGroupNamed(c.group);
        // The flowing element goes to the end of its group, behind "Flowing here"; the pinned one
        // goes to the front, before "Pinned here".
        EXPECT_EQ(group->contents().indexOf(pasted), c.flowAfter ? group->contents().size() - 1 : 0) << c.name.toStdString();
        const QBTClipBaseElementPtr element = pasted->clips().value(0);
        EXPECT_EQ(element->followsLayoutFlow(), c.flowAfter) << c.name.toStdString();
        // The top rule follows the group; the other rules and the shapes come along unchanged.
        const QBTLayoutRulePtr top = element->priorityRuleForEdge(3);
        ASSERT_TRUE(top) << c.name.toStdString();
        EXPECT_EQ(top->constrainer(), c.constrainerAfter) << c.name.toStdString();
        const QBTLayoutRulePtr left = element->priorityRuleForEdge(1);
        ASSERT_TRUE(left) << c.name.toStdString();
        EXPECT_EQ(left->constrainer(), 0u) << c.name.toStdString();
        EXPECT_EQ(left->pointOffsetFromConstrainer(), 7) << c.name.toStdString();
        // The left rule has the same values as the original but is a different object, so editing
        // the copy leaves the original alone.
        EXPECT_NE(left, named(project.first, c.name)->clips().value(0)->priorityRuleForEdge(1)) << c.name.toStdString();
        EXPECT_EQ(element->contentSizeInPoints(), QSizeF(20, 20)) << c.name.toStdString();
        const auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(element);
        ASSERT_TRUE(graphic) << c.name.toStdString();
        const auto original = std::dynamic_pointer_cast<QBTGraphicClip>(named(project.first, c.name)->clips().value(0));
        ASSERT_EQ(baseShapes(graphic).size(), 1) << c.name.toStdString();
        ASSERT_EQ(baseShapes(original).size(), 1) << c.name.toStdString();
        // The shape is a new object with the same rectangle, so the copy's shapes do not alias the
        // original's.
        EXPECT_NE(baseShapes(graphic)[0], baseShapes(original)[0]) << c.name.toStdString();
        EXPECT_FALSE(rectOf(baseShapes(graphic)[0]).isEmpty()) << c.name.toStdString();
        EXPECT_EQ(rectOf(baseShapes(graphic)[0]), rectOf(baseShapes(original)[0])) << c.name.toStdString();
    }
}

TEST_F(TrackCommands, MergeRefusesWhatItCannotMergeAndChangesNothing)
{
    const auto base = addColourBlock(*project.first, QStringLiteral("Base"), QRectF(10, 10, 40, 30), ZWColor::colorWithRGBA(1, 0, 0, 1));
    const auto top = addColourBlock(*project.first, QStringLiteral("Top"), QRectF(60, 20, 30, 30), ZWColor::colorWithRGBA(0, 0, 1, 1));
    const QBTClipContainerPtr baseRow = named(project.first, QStringLiteral("Base"));
    const QBTClipContainerPtr topRow = named(project.first, QStringLiteral("Top"));
    // The project's text element's container, used in the first case to mix a caption in among the
    // graphics.
    const auto caption = std::dynamic_pointer_cast<QBTClipContainer>(project.text->clipContainer());
    ASSERT_TRUE(caption);
    show(project.first);
    const qsizetype containers = project.first->clipContainers().size();
    const QList<ZWStyledShapePtr> shapes = baseShapes(base);
    ASSERT_EQ(shapes.size(), 1);
    // Filled only by the last case's select function, which redraws Base through a scale of zero.
    VivuLayerPtr singular;

    const struct {
        const char* what;
        std::function<QList<QBTClipContainerPtr>()> select;
        QString message; // empty: no alert
        QString logged;
    } cases[] = {
        {"a caption among graphics", [&] { return QList<QBTClipContainerPtr>{baseRow, caption, topRow}; },
         QStringLiteral("Can't merge this type of element"), QStringLiteral("** can't merge: QBTExpandingTextClip")},
        {"one graphic", [&] { return QList<QBTClipContainerPtr>{baseRow}; }, QStringLiteral("Nothing to merge"),
         QStringLiteral("nothing to merge")},
        {"nothing", [&] { return QList<QBTClipContainerPtr>{}; }, QStringLiteral("Nothing to merge"), QString()},
        {"a target drawn through a flat transform",
         [&] {
             // This runs inside select, just before Ctrl+M. The target is drawn through a
             // transform that collapses to a point, so the merge is refused and only a log line is
             // written.
             singular = parentContentLayersThrough(base, QPointF(), 0);
             return QList<QBTClipContainerPtr>{baseRow, topRow};
         },
         QString(), QStringLiteral("parent transform can't be inverted")},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty record, so the alert count below belongs to this case
        // alone.
        prompter->clearRecords();
        selectRows(c.select());
        ZWLogCapture log;
        key(Qt::Key_M);
        // An empty message means the case is refused without asking the user anything.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter->records().isEmpty()) << c.what;
        } else {
            ASSERT_EQ(prompter->records().size(), 1) << c.what;
            EXPECT_EQ(prompter->records()[0].alert.messageText, c.message) << c.what;
            EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"OK"})) << c.what;
        }
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what;
        }
        // Each refusal must leave everything as it was: the same containers, the same list of base
        // shapes, the same box and no undo step.
        EXPECT_EQ(project.first->clipContainers().size(), containers) << c.what;
        EXPECT_EQ(baseShapes(base), shapes) << c.what;
        EXPECT_EQ(boxOf(base), QRectF(10, 10, 40, 30)) << c.what;
        EXPECT_FALSE(undo()->canUndo()) << c.what;
    }
    EXPECT_TRUE(top);
}

TEST_F(TrackCommands, MergeCarriesShapesFromTheSourceLayersSpaceIntoTheTargets)
{
    // The layers' parent transforms as the layout leaves them are replaced by hand here, with no layout
    // between: a source square at (10, 10) drawn through a move of (5, 0) lands at (15, 10) in a target
    // drawn as it is; in a target drawn at twice the size, at half of that.
    const struct {
        const char* what;
        double targetScale;
        QRectF landed;
    } cases[] = {
        {"target as drawn", 1, QRectF(15, 10, 10, 10)},
        {"target drawn twice the size", 2, QRectF(7.5, 5, 5, 5)},
    };
    for (const auto& c : cases) {
        const auto target = addColourBlock(*project.first, QStringLiteral("Target"), QRectF(10, 10, 40, 30), ZWColor::colorWithRGBA(1, 0, 0, 1));
        const auto source = addColourBlock(*project.first, QStringLiteral("Source"), QRectF(60, 20, 30, 30), ZWColor::colorWithRGBA(0, 0, 1, 1));
        auto square = std::make_shared<ZWStyledRect>();
        square->setKMRect(KMRect{10, 10, 10, 10});
        // The source's first content layer now holds only the 10 × 10 square at (10, 10).
        std::dynamic_pointer_cast<VivuShapeLayer>(source->contentShapeLayers().constFirst())->shapesNode()->setShapes({square});
        const VivuLayerPtr moved = parentContentLayersThrough(source, QPointF(5, 0));
        // With scale 2, a point lands in target space at half of its screen position: the square
        // at (15, 10) becomes (7.5, 5), and its size goes from 10 to 5.
        const VivuLayerPtr scaled = parentContentLayersThrough(target, QPointF(), c.targetScale);
        ASSERT_TRUE(moved && scaled) << c.what;
        const qsizetype before = baseShapes(target).size();
        // The controller's merge is called directly with one source and the target, without any
        // selection or key press.
        const auto merged = pane->_mergeShapeClips({source}, target);
        ASSERT_TRUE(merged) << c.what;
        ASSERT_EQ(baseShapes(target).size(), before + 1) << c.what;
        EXPECT_EQ(rectOf(baseShapes(target).constLast()), c.landed) << c.what;
        // The source keeps its own square.
        EXPECT_EQ(rectOf(baseShapes(source).constFirst()), QRectF(10, 10, 10, 10)) << c.what;
        // The box covers both: left 10 to 90, top 10 to 50.
        EXPECT_EQ(boxOf(target), QRectF(10, 10, 80, 40)) << c.what;
        // Both containers are removed so the next case's named() finds the blocks that case
        // creates.
        for (const QString& name : {QStringLiteral("Target"), QStringLiteral("Source")})
            project.first->removeClipContainer(named(project.first, name));
    }
}

TEST_F(TrackCommands, MergeKeepsWhatTheScreenShowsAndIsOneUndoStep)
{
    const auto base = addColourBlock(*project.first, QStringLiteral("Base"), QRectF(10, 10, 40, 30), ZWColor::colorWithRGBA(1, 0, 0, 1));
    const auto top = addColourBlock(*project.first, QStringLiteral("Top"), QRectF(60, 20, 30, 30), ZWColor::colorWithRGBA(0, 0, 1, 1));
    const QBTClipContainerPtr baseRow = named(project.first, QStringLiteral("Base"));
    const QBTClipContainerPtr topRow = named(project.first, QStringLiteral("Top"));
    show(project.first);
    const QSizeF canvas = project.first->tiledPatch()->canvasSize();
    // The render is limited to at most 460 × 280 points, which is enough to cover both blocks.
    const QRectF region(0, 0, std::min(canvas.width(), 460.0), std::min(canvas.height(), 280.0));
    const QImage before = renderFromNothing(*project.first, region);
    ASSERT_TRUE(showsColour(before, qRgb(255, 0, 0)));
    ASSERT_TRUE(showsColour(before, qRgb(0, 0, 255)));
    const QList<ZWStyledShapePtr> shapesBefore = baseShapes(base);
    ASSERT_EQ(shapesBefore.size(), 1);

    // The bottom-most selected row receives the merge.
    ASSERT_LT(rowOf(topRow), rowOf(baseRow));
    selectRows({topRow, baseRow});
    // Collects the patch-modified notifications posted while the merge runs.
    Posted patchPosts(kQBTDocumentPatchWasModifiedNotification);
    key(Qt::Key_M);
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_FALSE(project.first->clipContainers().contains(topRow));
    // The merged-away source no longer has a row in the grid.
    EXPECT_EQ(rowOf(topRow), -1);
    const QList<ZWStyledShapePtr> merged = baseShapes(base);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(boxOf(base), QRectF(10, 10, 80, 40));
    bool toldOfSubpatch = false;
    // At least one notification must name the receiving graphic's subpatch, so that the subpatch
    // is known to have changed.
    for (const ZWNotification& post : patchPosts.list)
        toldOfSubpatch = toldOfSubpatch || post.object() == ZWObjectRef(base->subpatch().get());
    EXPECT_TRUE(toldOfSubpatch);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Merge Elements"));
    // One graphic now draws both squares where they were.
    const QImage after = renderFromNothing(*project.first, region);
    EXPECT_EQ(differencesAwayFromEdges(before, after), 0);

    // Undo restores the source, the target's shapes, box and pixels; redo merges again.
    for (int round = 0; round < 2; ++round) {
        key(Qt::Key_Z);
        EXPECT_TRUE(project.first->clipContainers().contains(topRow)) << round;
        EXPECT_EQ(project.first->groupForClipContainer(topRow), project.first->groupForClipContainer(baseRow)) << round;
        EXPECT_GE(rowOf(topRow), 0) << round;
        EXPECT_EQ(baseShapes(base), shapesBefore) << round;
        EXPECT_EQ(boxOf(base), QRectF(10, 10, 40, 30)) << round;
        EXPECT_EQ(renderFromNothing(*project.first, region), before) << round;
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(project.first->clipContainers().contains(topRow)) << round;
        EXPECT_EQ(baseShapes(base), merged) << round;
        EXPECT_EQ(boxOf(base), QRectF(10, 10, 80, 40)) << round;
        EXPECT_EQ(renderFromNothing(*project.first, region), after) << round;
    }
    EXPECT_TRUE(top);
}

TEST_F(TrackCommands, MergeOnPagesAsksOnlyWhenPagesCouldBeLost)
{
    const auto screen = makePages(3);
    // The new screen is added to the project graph before tracks are placed in it.
    project.graph->addNode(screen);
    const auto one = addColourTrack(*screen, QStringLiteral("One"), QRectF(0, 0, 40, 40), ZWColor::colorWithRGBA(1, 0, 0, 1));
    const auto two = addColourTrack(*screen, QStringLiteral("Two"), QRectF(50, 0, 20, 20), ZWColor::colorWithRGBA(0, 0, 1, 1));
    ASSERT_TRUE(one && two);
    show(screen);
    // The lower row receives the merge.
    const QBTClipContainerPtr oneRow = named(screen, QStringLiteral("One"));
    const QBTClipContainerPtr twoRow = named(screen, QStringLiteral("Two"));
    // Which of the two tracks ends up lower decides which one receives the merge.
    const bool oneIsLower = rowOf(oneRow) > rowOf(twoRow);
    const QBTGraphicClipPtr target = oneIsLower ? one : two;
    const QBTClipContainerPtr targetRow = oneIsLower ? oneRow : twoRow;
    const QBTClipContainerPtr sourceRow = oneIsLower ? twoRow : oneRow;
    const qsizetype shapesBefore = baseShapes(target).size();

    // Two one-page elements: no question.
    selectRows({sourceRow, targetRow});
    key(Qt::Key_M);
    EXPECT_TRUE(prompter->records().isEmpty());
    EXPECT_FALSE(screen->clipContainers().contains(sourceRow));
    EXPECT_EQ(baseShapes(target).size(), shapesBefore + 1);
    key(Qt::Key_Z);
    ASSERT_EQ(baseShapes(target).size(), shapesBefore);
    ASSERT_TRUE(screen->clipContainers().contains(sourceRow));

    // A three-page target asks; Cancel leaves everything, "Yes, Merge" merges.
    target->setDurationInClipPoints(3);
    pane->didResizeTracksInSequenceView(pane->seqView());
    EditorSettle();
    // The answer is a button index. 1 is "Cancel", the second button, and leaves the source in
    // place. 0 is "Yes, Merge", which merges and adds one shape.
    for (int answer : {1, 0}) {
        prompter->clearRecords();
        prompter->answerButton(answer);
        selectRows({sourceRow, targetRow});
        key(Qt::Key_M);
        ASSERT_EQ(prompter->records().size(), 1) << answer;
        const ZWAlert& asked = prompter->records()[0].alert;
        EXPECT_EQ(asked.messageText, QStringLiteral("Merge these elements into one?"));
        EXPECT_EQ(asked.informativeText, QStringLiteral("The elements will be merged into the bottom-most track. Any pages on the "
                                                        "other elements will be lost if they don't align with the track that "
                                                        "receives the merge."));
        EXPECT_EQ(asked.buttons, QStringList({"Yes, Merge", "Cancel"}));
        EXPECT_EQ(screen->clipContainers().contains(sourceRow), answer == 1) << answer;
        EXPECT_EQ(baseShapes(target).size(), answer == 1 ? shapesBefore : shapesBefore + 1) << answer;
    }
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Merge Elements"));
}

TEST_F(TrackCommands, DeletingGoToElementsRebuildsTheMapLinksWithOnePost)
{
    // "Next" and "Also" on the first screen both go to the second.
    const auto alsoButton = QBTAddSampleButton(*project.first, QStringLiteral("Also"), 260, QBTInteractEventActionGoToTarget, project.second);
    // The sample button's go-to action is applied to the patch, and the links between screens are
    // rebuilt before the test checks them.
    project.first->applyClipsToPatch();
    project.graph->recreateConnectionsForFragmentLinks();
    // True while any input on the second screen's prime output belongs to the first screen, which
    // means a go-to link from First to Second still exists.
    const auto linked = [this] {
        for (const TBNInputPtr& input : project.second->primeOutput()->connectedInputs())
            if (input && input->owner() == project.first.get())
                return true;
        return false;
    };
    ASSERT_TRUE(linked());
    show(project.first);
    const auto next = std::dynamic_pointer_cast<QBTClipContainer>(project.button->clipContainer());
    const auto also = std::dynamic_pointer_cast<QBTClipContainer>(alsoButton->clipContainer());
    ASSERT_TRUE(next && also);

    // Both deleted: the links are rebuilt once, without the link to the second screen.
    {
        // Deleting two go-to elements in one command posts a single app-patch notification, not
        // one for each element.
        Posted posts(kQBTDocumentAppPatchWasModifiedNotification);
        selectRows({next, also});
        key(Qt::Key_Delete, Qt::NoModifier);
        EXPECT_FALSE(project.first->clipContainers().contains(next));
        EXPECT_FALSE(project.first->clipContainers().contains(also));
        EXPECT_EQ(posts.list.size(), 1);
        EXPECT_FALSE(linked());
    }
    key(Qt::Key_Z);
    ASSERT_TRUE(project.first->clipContainers().contains(next));

    // A go-to tap that is switched off links nothing: no rebuild, no post.
    for (const QBTClipContainerPtr& container : {next, also})
        container->clips().value(0)->setEnabledInteractions(0);
    // The recorder is created before the selection, so any post caused by the delete would be
    // caught.
    Posted posts(kQBTDocumentAppPatchWasModifiedNotification);
    selectRows({next});
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_FALSE(project.first->clipContainers().contains(next));
    EXPECT_TRUE(posts.list.isEmpty());
}

TEST_F(TrackCommands, PasteBetweenScreenKindsRebuildsTheContainerUnprotected)
{
    const auto pages = makePages(3);
    project.graph->addNode(pages);
    const QBTTrackPtr track = addTrack(*pages, QStringLiteral("Strip"), {1, 2});
    // Both sources are protected from delete, so the test can see which kinds of paste keep that
    // flag.
    track->setProtectedFromDelete(true);
    const auto block = addColourBlock(*project.first, QStringLiteral("Block"), QRectF(3, 4, 20, 20), ZWColor::colorWithWhite(0.5, 1));
    const QBTClipContainerPtr blockRow = named(project.first, QStringLiteral("Block"));
    blockRow->setProtectedFromDelete(true);

    // Shows the screen, selects the one container's row and copies it, as a user would.
    const auto copyFrom = [this](const QBTFragmentPtr& screen, const QBTClipContainerPtr& container) {
        show(screen);
        selectRows({container});
        key(Qt::Key_C);
    };

    // A two-element track into a single-page screen: a single-element container with a copy of the last.
    copyFrom(pages, track);
    show(project.second);
    key(Qt::Key_V);
    const QBTClipContainerPtr single = named(project.second, QStringLiteral("Strip"));
    ASSERT_TRUE(single);
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTSingleClipContainer>(single));
    EXPECT_FALSE(single->isProtectedFromDelete());
    ASSERT_EQ(single->clipsAndGaps().size(), 1);
    EXPECT_NE(single->clipsAndGaps()[0], track->clipsAndGaps()[1]);
    EXPECT_EQ(single->clipsAndGaps()[0]->name(), QStringLiteral("Strip1"));
    key(Qt::Key_Z);
    EXPECT_FALSE(named(project.second, QStringLiteral("Strip")));

    // A single-page graphic into a multi-page screen: a track of that one element, its rules kept.
    copyFrom(project.first, blockRow);
    show(pages);
    key(Qt::Key_V);
    const auto rebuilt = std::dynamic_pointer_cast<QBTTrack>(named(pages, QStringLiteral("Block")));
    ASSERT_TRUE(rebuilt);
    EXPECT_FALSE(rebuilt->isProtectedFromDelete());
    ASSERT_EQ(rebuilt->clipsAndGaps().size(), 1);
    const auto pasted = std::dynamic_pointer_cast<QBTGraphicClip>(rebuilt->clipsAndGaps()[0]);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted, block);
    ASSERT_TRUE(pasted->priorityRuleForEdge(1));
    EXPECT_EQ(pasted->priorityRuleForEdge(1)->pointOffsetFromConstrainer(), 3);
    EXPECT_EQ(baseShapes(pasted).size(), 1);

    // The same kind of screen: a copy, protected as its source.
    show(project.second);
    key(Qt::Key_V);
    const QBTClipContainerPtr copied = named(project.second, QStringLiteral("Block"));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->isProtectedFromDelete());
}
