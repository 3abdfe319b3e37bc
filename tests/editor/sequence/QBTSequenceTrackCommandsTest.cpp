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
#include "QBTSequenceView.h"
#include "QBTSequenceViewController.h"
#include "QBTSingleClipContainer.h"
#include "SequenceGridFixture.h"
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

QStringList entriesOf(const QBTClipContainerPtr& track)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& entry : track->clipsAndGaps())
        names.append(!entry ? QStringLiteral("gap") : QStringLiteral("%1x%2").arg(entry->name()).arg(entry->durationInClipPoints()));
    return names;
}

QStringList namesIn(const QBTClipContainerGroupPtr& group)
{
    QStringList names;
    for (const QBTClipContainerPtr& container : group->contents())
        names.append(container->name());
    return names;
}

class TrackCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        RegisterLayoutTestTypes();
        ZWClassRegistry::shared().registerClass<SequenceTestClip>();
        m_previousPrompter = ZWPrompter::setCurrent(prompter);
        pane = std::make_unique<QBTSequenceViewController>();
        pane->setScheduler(time.scheduler());
        pane->setPasteboard(pasteboard);
        pane->setDocument(project.document.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(800, 320));
        // The main menu's Copy, Paste, Duplicate, Undo and Redo (Delete is the grid's own key), as the application routes them.
        const std::pair<QKeySequence, QString> routes[] = {{QKeySequence::Copy, QStringLiteral("copy:")},
                                                          {QKeySequence::Paste, QStringLiteral("paste:")},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("duplicateSelected:")}};
        for (const auto& [keys, selector] : routes) {
            auto* shortcut = new QShortcut(keys, window->window());
            shortcut->setContext(Qt::ApplicationShortcut);
            QObject::connect(shortcut, &QShortcut::activated,
                             [this, selector] { pane->handleAction(selector, nullptr, window->window()); });
        }
        auto* undoKey = new QShortcut(QKeySequence::Undo, window->window());
        undoKey->setContext(Qt::ApplicationShortcut);
        QObject::connect(undoKey, &QShortcut::activated, [this] { undo()->undo(); });
        auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), window->window());
        redoKey->setContext(Qt::ApplicationShortcut);
        QObject::connect(redoKey, &QShortcut::activated, [this] { undo()->redo(); });
        EditorSettle();
    }
    void TearDown() override
    {
        pane.reset();
        window.reset();
        ZWPrompter::setCurrent(m_previousPrompter);
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QBTSequenceViewController::kOutlineWidthKey);
    }

    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // To the widget with the focus, as typing goes.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : pane->seqView();
        EditorInput::keyClick(target, Qt::Key(keyCode), modifiers);
        EditorSettle();
    }
    void show(const QBTFragmentPtr& screen)
    {
        pane->setFragment(screen.get());
        EditorSettle();
    }
    qint64 rowOf(const ZWObjectPtr& container) const { return pane->seqView()->_visibleGroupsAndTracks().indexOf(container); }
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
        pane->seqView()->setFocus();
        pane->seqView()->selectTracks(QList<ZWObjectPtr>(containers.begin(), containers.end()), false);
        pane->seqView()->setSelectedColumns({0});
        EditorSettle();
    }
    QBTClipContainerPtr named(const QBTFragmentPtr& screen, const QString& name) const
    {
        for (const QBTClipContainerPtr& container : screen->clipContainers())
            if (container->name() == name)
                return container;
        return nullptr;
    }
    std::shared_ptr<QBTSequenceFragment> makePages(qint64 pages)
    {
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
        screen->makeDefaultClipContainers();
        screen->pageMarkersTrack()->clipsAndGaps().constLast()->setDurationInClipPoints(pages);
        return screen;
    }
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
        screen.contentsDidChangeForClipContainerGroups();
        return track;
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

} // namespace

TEST_F(TrackCommands, CopiedTrackIsPastedIntoTheOtherScreenAndAgainAsCopies)
{
    const auto hero = addColourBlock(*project.first, QStringLiteral("Hero"), QRectF(10, 10, 40, 30), ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1.0));
    const QBTClipContainerPtr heroTrack = named(project.first, QStringLiteral("Hero"));
    ASSERT_TRUE(heroTrack);
    const QString groupName = project.first->groupForClipContainer(heroTrack)->name();
    show(project.first);
    clickGrid(heroTrack, 0);
    key(Qt::Key_C);
    const QVariant copied = ZWPropertyList::propertyListFromData(
        pasteboard->dataForType(QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType));
    EXPECT_EQ(copied, QVariant(QVariantList{QVariantMap{{"fragmentName", "First"}, {"clipContainerName", "Hero"}}}));

    // Into the other screen: a row more, the track in the group of the same name, selected 5 ms later.
    show(project.second);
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
    EXPECT_EQ(pane->seqView()->selectedTracks(), QList<ZWObjectPtr>({pasted}));

    // Undo takes it away, redo brings it back.
    key(Qt::Key_Z);
    EXPECT_FALSE(named(project.second, QStringLiteral("Hero")));
    EXPECT_EQ(pane->seqView()->_visibleGroupsAndTracks().size(), rowsBefore);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(named(project.second, QStringLiteral("Hero")), pasted);
    EXPECT_EQ(pane->seqView()->_visibleGroupsAndTracks().size(), rowsBefore + 1);

    // Into its own screen: a copy, then a second copy.
    show(project.first);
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
    key(Qt::Key_C);
    EXPECT_EQ(pasteboard->items(), (QMap<QString, QByteArray>{{QStringLiteral("text/plain"), QByteArray("kept")}}));

    const auto plist = [](const QVariant& value) { return ZWPropertyList::dataFromPropertyList(value, ZWPropertyListFormat::XML); };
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
    const qsizetype containers = project.first->clipContainers().size();
    for (const auto& c : cases) {
        pasteboard->setItems(c.items);
        ZWLogCapture log;
        key(Qt::Key_V);
        EXPECT_EQ(project.first->clipContainers().size(), containers) << c.what;
        EXPECT_FALSE(undo()->canUndo()) << c.what;
        if (QLatin1String(c.what) == QLatin1String("a renamed track")) {
            EXPECT_TRUE(log.contains(QStringLiteral("could not paste 'Gone' from fragment 'First'")));
        }
    }
}

TEST_F(TrackCommands, DeletedElementsLeaveGapsOrTakeTheirTrackAndComeBackOnTheirPages)
{
    const auto screen = makePages(6);
    const QBTTrackPtr three = addTrack(*screen, QStringLiteral("A"), {1, 2, 1});
    const QBTTrackPtr two = addTrack(*screen, QStringLiteral("B"), {1, 0, 1});
    show(screen);
    const QStringList threeBefore = entriesOf(three);

    // A page on a gap only clears the selection.
    clickGrid(two, 1);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(entriesOf(two), QStringList({"B0x1", "gap", "B2x1"}));
    EXPECT_FALSE(undo()->canUndo());

    // One of several: a one-page gap, later elements move up; undo puts them back on their pages.
    clickGrid(three, 1);
    key(Qt::Key_Delete, Qt::NoModifier);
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
    const qint64 index = group->contents().indexOf(two);
    clickGrid(two, 0);
    // Pages 0 to 2 selected (as the ruler's run selection leaves them).
    pane->seqView()->setSelectedColumns({0, 2});
    ASSERT_EQ(pane->seqView()->selectedColumns(), std::set<qint64>({0, 1, 2}));
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_FALSE(screen->clipContainers().contains(two));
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
    key(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].alert.messageText, QStringLiteral("Can't delete track"));
    EXPECT_EQ(prompter->records()[0].alert.buttons, QStringList({"Ok"}));
    EXPECT_TRUE(screen->clipContainers().contains(locked));
    EXPECT_FALSE(screen->clipContainers().contains(box));
    EXPECT_FALSE(screen->clipContainers().contains(child));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Delete Element(s)"));
    key(Qt::Key_Z);
    EXPECT_EQ(namesIn(group), before);
    EXPECT_EQ(child->containingBox(), box);

    // A box holding a protected container is refused whole.
    child->setProtectedFromDelete(true);
    selectRows({box});
    key(Qt::Key_Delete, Qt::NoModifier);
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
    key(Qt::Key_D);
    EXPECT_EQ(namesIn(group), before);
    EXPECT_FALSE(undo()->canUndo());

    // The box and one child: each copied once, the children's copies after the box copy, in order.
    selectRows({box, first});
    key(Qt::Key_D);
    const QBTClipContainerPtr boxCopy = named(screen, QStringLiteral("Box copy"));
    ASSERT_TRUE(boxCopy);
    EXPECT_EQ(namesIn(group).count(QStringLiteral("One copy")), 1);
    EXPECT_FALSE(named(screen, QStringLiteral("One copy 2")));
    const qint64 at = namesIn(group).indexOf(QStringLiteral("Box copy"));
    EXPECT_EQ(namesIn(group).mid(at, 3), QStringList({"Box copy", "One copy", "Two copy"}));
    EXPECT_EQ(named(screen, QStringLiteral("One copy"))->containingBox(), boxCopy);
    EXPECT_EQ(named(screen, QStringLiteral("Two copy"))->containingBox(), boxCopy);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Track Duplicate"));
    time.advanceTo(time.now + 0.005);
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
    pane->sequenceViewBladeAtRow(pane->seqView(), row, 0);
    EXPECT_EQ(entriesOf(track), QStringList({"A0x3"}));
    EXPECT_FALSE(undo()->canUndo());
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
    EXPECT_TRUE(pane->handleAction(QStringLiteral("makeDefaultBackgroundShape:"), nullptr, window->window()));
    ASSERT_EQ(background->contents().size(), before.size() + 1);
    EXPECT_TRUE(background->contents().constLast()->isLockedByUser());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Add Background Shape"));
    key(Qt::Key_Z);
    EXPECT_EQ(namesIn(background), before);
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
        addColourBlock(*project.first, c.name, QRectF(0, 0, 20, 20), ZWColor::colorWithWhite(0.5, 1));
        const QBTClipContainerPtr container = named(project.first, c.name);
        if (const QBTClipContainerGroupPtr placed = project.first->groupForClipContainer(container))
            placed->removeClipContainer(container);
        ASSERT_TRUE(project.first->clipContainerGroupNamed(c.group)) << c.group.toStdString();
        project.first->clipContainerGroupNamed(c.group)->insertClipContainer(container, 0);
        const QBTClipBaseElementPtr element = container->clips().value(0);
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
    pasteboard->declareAndSetData(QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType,
                                  ZWPropertyList::dataFromPropertyList(references, ZWPropertyListFormat::XML));
    for (const auto& c : cases)
        ASSERT_TRUE(named(project.first, c.name)->clips().value(0)->priorityRuleForEdge(3)) << c.name.toStdString();
    show(project.second);
    key(Qt::Key_V);
    for (const auto& c : cases) {
        const QBTClipContainerPtr pasted = named(project.second, c.name);
        ASSERT_TRUE(pasted) << c.name.toStdString();
        const QBTClipContainerGroupPtr group = project.second->clipContainerGroupNamed(c.group);
        EXPECT_EQ(group->contents().indexOf(pasted), c.flowAfter ? group->contents().size() - 1 : 0) << c.name.toStdString();
        const QBTClipBaseElementPtr element = pasted->clips().value(0);
        EXPECT_EQ(element->followsLayoutFlow(), c.flowAfter) << c.name.toStdString();
        // No top rule measured from the flow is left outside it.
        const QBTLayoutRulePtr top = element->priorityRuleForEdge(3);
        if (c.flowAfter) {
            ASSERT_TRUE(top) << c.name.toStdString();
            EXPECT_EQ(top->constrainer(), c.constrainerAfter) << c.name.toStdString();
        } else {
            EXPECT_TRUE(!top || top->constrainer() == c.constrainerAfter) << c.name.toStdString();
        }
    }
}
