#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTScreenGuideInspector.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTSequenceFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The portrait iPhone 6-8, 750 × 1334 pixels, and the portrait iPhone 5, 640 × 1136 pixels.
constexpr QBTMobileScreenFormat kIPhone6 = 18;
constexpr QBTMobileScreenFormat kIPhone5 = 6;

QString menuTitle(QBTMobileScreenFormat format)
{
    return QBTLocalizedDeviceNameForMobileScreenFormat(format) + QStringLiteral(" ")
           + QBTLocalizedScreenInfoForMobileScreenFormat(format);
}

class QBTScreenGuideInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        pane = new QBTScreenGuideInspector;
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(667, kIPhone6);
        guide->setName(QStringLiteral("Fold"));
        project.first->addScreenGuide(guide);
        EditorSettle();
        undo()->removeAllActions();
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    void TearDown() override
    {
        window.reset();
        delete pane;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void show(QBTScreenGuide* shown)
    {
        pane->inspectObject(shown);
        EditorSettle();
    }
    void click(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        EditorSettle();
    }
    // Expects the last edit to have made exactly one undo step (one change of the document).
    void expectOneStep(qint64 changesBefore)
    {
        EXPECT_EQ(project.document->changeCount(), changesBefore + 1);
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Keyline Property"));
    }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTScreenGuideInspector* pane = nullptr;
    QBTScreenGuidePtr guide;
    std::unique_ptr<EditorTestWindow> window;
};

// The base position in percent of the base format's height; a typed percentage is stored in pixels,
// one undo step; switching the axis keeps the pixels, so the percentage is then of the width.
TEST_F(QBTScreenGuideInspectorTest, TheBasePositionIsAPercentageOfTheBaseFormat)
{
    show(guide.get());
    EXPECT_EQ(pane->offsetField()->doubleValue(), 50);
    EXPECT_EQ(pane->offsetOriginSel()->labelForSegment(0), QStringLiteral("Top"));
    EXPECT_EQ(pane->offsetOriginSel()->labelForSegment(2), QStringLiteral("Bottom"));
    EXPECT_EQ(pane->positionSel()->selectedSegment(), 1);
    EXPECT_TRUE(pane->positionSel()->isEnabled());

    qint64 changes = project.document->changeCount();
    EditorUser::typeText(pane->offsetField(), QStringLiteral("25"));
    EditorSettle();
    EXPECT_EQ(guide->basePosition(), 333.5);
    expectOneStep(changes);

    changes = project.document->changeCount();
    EditorUser::clickSegment(pane->positionSel(), 0);
    EditorSettle();
    EXPECT_FALSE(guide->isParallelToXAxis());
    EXPECT_EQ(guide->basePosition(), 333.5);
    EXPECT_DOUBLE_EQ(pane->offsetField()->doubleValue(), 333.5 / 750 * 100);
    EXPECT_EQ(pane->offsetOriginSel()->labelForSegment(0), QStringLiteral("Left"));
    EXPECT_EQ(pane->offsetOriginSel()->labelForSegment(2), QStringLiteral("Right"));
    expectOneStep(changes);

    changes = project.document->changeCount();
    EditorUser::clickSegment(pane->offsetOriginSel(), 2);
    EditorSettle();
    EXPECT_EQ(guide->screenGuideOrigin(), QBTScreenGuideOriginEnd);
    expectOneStep(changes);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_TRUE(guide->isParallelToXAxis());
    EXPECT_EQ(guide->basePosition(), 667);
    EXPECT_EQ(guide->screenGuideOrigin(), QBTScreenGuideOriginStart);
    EXPECT_EQ(pane->offsetField()->doubleValue(), 50);
}

// A format without a size gives no reference: 0 is shown and a typed value stores nothing.
TEST_F(QBTScreenGuideInspectorTest, AReferenceSizeOfZeroShowsZeroAndStoresNothing)
{
    guide->setBaseFormat(0);
    show(guide.get());
    EXPECT_EQ(pane->offsetField()->doubleValue(), 0);
    EditorUser::typeText(pane->offsetField(), QStringLiteral("25"));
    EditorSettle();
    EXPECT_EQ(guide->basePosition(), 667);
    EXPECT_FALSE(undo()->canUndo());
}

// An override is shown and typed in percent of the overridden format, where the keyline places it:
// checking the box puts it at 0 pixels, 25 places it at a quarter of that format's screen.
TEST_F(QBTScreenGuideInspectorTest, AnOverrideIsAPercentageOfTheOverriddenFormat)
{
    show(guide.get());
    // With no format chosen the override controls are off.
    EXPECT_EQ(pane->selectedOverrideFormat(), QBTScreenGuideInspector::kNoFormat);
    EXPECT_FALSE(pane->selOverrideEnabledCheckbox()->isEnabled());
    EXPECT_FALSE(pane->selOverrideOffsetField()->isEnabled());
    EXPECT_EQ(pane->selOverrideOffsetField()->doubleValue(), 0);
    EXPECT_EQ(pane->overrideLabel()->text(), QStringLiteral("Available devices for override:"));

    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->overridePopup(), menuTitle(kIPhone5)));
    EditorSettle();
    EXPECT_EQ(pane->selectedOverrideFormat(), kIPhone5);
    EXPECT_TRUE(pane->selOverrideEnabledCheckbox()->isEnabled());
    EXPECT_FALSE(pane->selOverrideEnabledCheckbox()->isChecked());

    qint64 changes = project.document->changeCount();
    click(pane->selOverrideEnabledCheckbox());
    double stored = -1;
    ASSERT_TRUE(guide->getOverridePosition(&stored, kIPhone5));
    EXPECT_EQ(stored, 0);
    EXPECT_TRUE(pane->selOverrideOffsetField()->isEnabled());
    expectOneStep(changes);
    EXPECT_EQ(pane->overrideLabel()->text(), QStringLiteral("1 override, shown in blue in following list:"));
    EXPECT_EQ(pane->overridePopup()->currentText(), QStringLiteral("✓ ") + menuTitle(kIPhone5));

    changes = project.document->changeCount();
    EditorUser::typeText(pane->selOverrideOffsetField(), QStringLiteral("25"));
    EditorSettle();
    ASSERT_TRUE(guide->getOverridePosition(&stored, kIPhone5));
    EXPECT_EQ(stored, 284); // a quarter of 1136
    expectOneStep(changes);
    double span = 0;
    const double placed = guide->computedPositionForScreenFormat(kIPhone5, &span);
    ASSERT_GT(span, 0);
    EXPECT_DOUBLE_EQ(placed, 0.25 * span);
    EXPECT_EQ(pane->selOverrideOffsetField()->doubleValue(), 25);
    // The base position is untouched.
    EXPECT_EQ(guide->basePosition(), 667);

    ASSERT_TRUE(undo()->undo());
    ASSERT_TRUE(guide->getOverridePosition(&stored, kIPhone5));
    EXPECT_EQ(stored, 0);
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(guide->getOverridePosition(nullptr, kIPhone5));
    EXPECT_FALSE(pane->selOverrideEnabledCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());
}

// The menu lists the 24 mobile formats, tagged with their codes, the overridden ones ticked and blue;
// the label counts the mobile overrides only.
TEST_F(QBTScreenGuideInspectorTest, TheOverrideMenuAndLabelShowTheMobileOverrides)
{
    struct Case {
        QList<QBTMobileScreenFormat> overridden;
        QString label;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Available devices for override:")},
        {{4}, QStringLiteral("1 override, shown in blue in following list:")},
        {{4, 10}, QStringLiteral("2 overrides, shown in blue in following list:")},
        {{4, 0x1000, 0x3001}, QStringLiteral("1 override, shown in blue in following list:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        for (QBTMobileScreenFormat format : guide->overriddenScreenFormats())
            guide->clearOverridePositionForScreenFormat(format);
        for (QBTMobileScreenFormat format : c.overridden)
            guide->setOverridePosition(10, format);
        show(guide.get());
        EXPECT_EQ(pane->overrideLabel()->text(), c.label);
        const ZWMenuModel menu = pane->overridePopup()->menuModel();
        ASSERT_EQ(menu.count(), 24);
        for (int i = 0; i < 24; ++i) {
            const QBTMobileScreenFormat format = QBTMobileScreenFormat(i + 1);
            const ZWMenuItem& item = menu.itemAt(i);
            EXPECT_EQ(item.tag(), int(format));
            const bool ticked = c.overridden.contains(format);
            EXPECT_EQ(item.title(), (ticked ? QStringLiteral("✓ ") : QString()) + menuTitle(format));
            ASSERT_EQ(item.runs().size(), 1);
            EXPECT_EQ(item.runs()[0].color, ticked ? QColor::fromRgbF(0, 0.3f, 0.9f, 1) : QColor::fromRgbF(0, 0, 0, 0.9f));
        }
    }
}

// A name longer than 100 characters is cut in the keyline and in the field; the host hears of it and
// undo puts the old name back.
TEST_F(QBTScreenGuideInspectorTest, ALongNameIsCutToOneHundredCharacters)
{
    show(guide.get());
    const qint64 changes = project.document->changeCount();
    const QString typed = QString(150, QLatin1Char('k'));
    EditorUser::typeText(pane->name(), typed);
    EditorSettle();
    EXPECT_EQ(guide->name(), typed.left(100));
    EXPECT_EQ(pane->name()->text(), typed.left(100));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("layout")));
    expectOneStep(changes);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(guide->name(), QStringLiteral("Fold"));
    EXPECT_EQ(pane->name()->text(), QStringLiteral("Fold"));
}

// On a screen that has master keylines the box moves the keyline to the app's list and back: it stays
// alive, goes to the front of its new list with a tag, and undo moves it back.
TEST_F(QBTScreenGuideInspectorTest, TheMasterBoxMovesTheKeylineBetweenTheLists)
{
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    project.graph->addNode(pages);
    project.document->setFragmentInEditing(pages.get());
    const auto earlier = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(10, kIPhone6);
    pages->addScreenGuide(earlier);
    project.graph->rootNode()->addScreenGuide(QBTScreenGuide::screenGuideParallelToYAxisAtPosition(20, kIPhone6));
    auto moved = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(300, kIPhone6);
    pages->addScreenGuide(moved);
    const std::weak_ptr<QBTScreenGuide> alive = moved;
    QBTScreenGuide* raw = moved.get();
    moved.reset();
    EditorSettle();
    undo()->removeAllActions();
    show(raw);
    EXPECT_FALSE(pane->masterContainer()->isHidden());
    EXPECT_FALSE(pane->masterCheckbox()->isChecked());

    const qint64 changes = project.document->changeCount();
    click(pane->masterCheckbox());
    ASSERT_FALSE(alive.expired());
    const QList<QBTScreenGuidePtr> masters = project.graph->rootNode()->screenGuides();
    ASSERT_EQ(masters.size(), 2);
    EXPECT_EQ(masters.first().get(), raw);
    EXPECT_NE(raw->tag(), 0);
    EXPECT_EQ(pages->screenGuides(), QList<QBTScreenGuidePtr>{earlier});
    expectOneStep(changes);

    click(pane->masterCheckbox());
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(pages->screenGuides().first().get(), raw);
    EXPECT_NE(raw->tag(), 0);
    EXPECT_EQ(project.graph->rootNode()->screenGuides().size(), 1);

    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(project.graph->rootNode()->screenGuides().first().get(), raw);
    EXPECT_TRUE(pane->masterCheckbox()->isChecked());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pages->screenGuides().first().get(), raw);
    EXPECT_FALSE(pane->masterCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());
    project.document->setFragmentInEditing(project.first.get());
}

// A single-page screen has no master keylines: the box is hidden. A scroll trigger keeps its axis.
TEST_F(QBTScreenGuideInspectorTest, SinglePageScreensHideTheMasterBoxAndTriggersKeepTheirAxis)
{
    show(guide.get());
    EXPECT_TRUE(pane->masterContainer()->isHidden());
    const auto trigger = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(100, kIPhone6);
    project.first->addScreenGuide(trigger);
    show(trigger.get());
    EXPECT_EQ(pane->positionSel()->selectedSegment(), 1);
    EXPECT_FALSE(pane->positionSel()->isEnabled());
}

} // namespace
