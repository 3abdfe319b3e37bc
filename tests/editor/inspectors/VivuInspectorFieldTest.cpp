/*
 * Checks panels that VivuInspectorPanelBuilder makes from a field list. Five specs are bound to
 * keys of InspectedThing: a flag, an option number, a ranged number, a text and a data slot.
 * CountingInspector drives them, and its refresh hook redraws the panel. The fixture builds a
 * document with two data slot nodes, sets known values on an object and inspects it. The tests
 * then check how each control shows its value. Each edit must make one undo step that undo reverts
 * and redisplays. Also covered are dragging, out-of-range refusal, disabled fields for missing
 * keys, the empty pop-up placeholder, and value adapters.
 */
#include "CountingInspector.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "InspectorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "RecordingInspectorDelegate.h"
#include "VivuInspectorPanelBuilder.h"
#include "ZWColorWell.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Placeholder the slot pop-up shows as its only item when the project has no data slot nodes.
const QString kNoDataSlots = QStringLiteral("(No data dataSlots in this project)");

// Fills in only outlet, key and tag. Callers set control, baseTag and emptyText afterwards where
// they need them.
VivuInspectorFieldSpec spec(const QString& outlet, const QString& key, int tag = 0)
{
    VivuInspectorFieldSpec field;
    field.outlet = outlet;
    field.key = key;
    field.tag = tag;
    return field;
}

// A boolean, an integer with options shown as segments, a ranged number, a text and a data slot.
QList<VivuInspectorFieldSpec> fieldList()
{
    // Tag 12 lets the control be found by ZWViewWithTag. Segments shows the integer key as a
    // segmented control, while the pop-up test builds the same key with PopUp.
    VivuInspectorFieldSpec alignment = spec(QStringLiteral("alignmentControl"), QStringLiteral("alignment"), 12);
    alignment.control = VivuInspectorControl::Segments;
    VivuInspectorFieldSpec slot = spec(QStringLiteral("slotPopUp"), QStringLiteral("slot"));
    // Slot item tags count up from the base tag by node index: basket, the second node, has tag
    // 81001.
    slot.baseTag = 81000;
    slot.emptyText = kNoDataSlots;
    return {spec(QStringLiteral("lockedBox"), QStringLiteral("locked")), alignment,
            spec(QStringLiteral("spacingField"), QStringLiteral("spacing"), 13),
            spec(QStringLiteral("captionField"), QStringLiteral("caption")), slot};
}

class VivuInspectorFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_shared<QBTDocument>();
        graph = std::make_shared<QBTAppPatch>();
        document->setAppPatch(graph);
        // Nodes are added in order, so dataSlots[0] is account and dataSlots[1] is basket. The
        // pop-up checks depend on this order.
        for (const char* name : {"account", "basket"}) {
            auto slot = std::make_shared<QBTDataSlotNode>(QString::fromLatin1(name));
            graph->addNode(slot);
            dataSlots.append(slot);
        }
        // Clears setup actions, so that after one edit and one undo canUndo being false proves the
        // edit made exactly one step.
        document->undoManager()->removeAllActions();
        delegate.document = document.get();
        inspector.setDelegate(&delegate);
        // The panel is built after the delegate is set, against InspectedThing's class info, which
        // supplies the keys the specs name.
        panel = VivuInspectorPanelBuilder::build(&inspector, InspectedThing::staticClassInfo(), fieldList());
        // Links the inspector's refresh to redrawing the panel. The undo checks rely on this to
        // see old values return to the controls.
        inspector.onRefresh = [this] { panel->updateDisplay(); };
        window = std::make_unique<EditorTestWindow>(panel->view(), QSize(260, 190));

        // Values are set before inspectObject, so the first display already shows them. Spacing
        // 2.5 lies inside the range the refusal check relies on.
        thing = std::make_shared<InspectedThing>();
        thing->setLocked(true);
        thing->setAlignment(2);
        thing->setSpacing(2.5);
        thing->setCaption(QStringLiteral("Hello"));
        thing->setSlot(dataSlots[1]);
        inspector.inspectObject(thing.get());
        EditorSettle();
    }
    void TearDown() override
    {
        // The window showing the panel's view goes before the panel.
        window.reset();
        panel.reset();
    }
    // qobject_cast returns null when the control is of another kind, so a field built with the
    // wrong control fails the check that uses it.
    template <class W> W* control(const QString& outlet) const
    {
        return qobject_cast<W*>(panel->field(outlet)->control());
    }
    ZWUndoManager* undo() const { return document->undoManager(); }

    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<QBTAppPatch> graph;
    QList<std::shared_ptr<QBTDataSlotNode>> dataSlots;
    RecordingInspectorDelegate delegate;
    CountingInspector inspector;
    std::unique_ptr<VivuInspectorPanel> panel;
    std::unique_ptr<EditorTestWindow> window;
    std::shared_ptr<InspectedThing> thing;
};

} // namespace

TEST_F(VivuInspectorFieldTest, EachFieldShowsTheInspectedValueInTheControlItsKindCallsFor)
{
    EXPECT_TRUE(control<QCheckBox>("lockedBox")->isChecked());
    EXPECT_EQ(control<ZWSegmentedControl>("alignmentControl")->selectedSegment(), 2);
    EXPECT_EQ(control<ZWSegmentedControl>("alignmentControl")->labelForSegment(1), QStringLiteral("Centre"));
    EXPECT_EQ(control<ZWNumberScrubField>("spacingField")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(control<ZWNumberScrubField>("spacingField")->increment(), 0.1);
    EXPECT_EQ(control<QLineEdit>("captionField")->text(), QStringLiteral("Hello"));
    auto* slotPopUp = control<ZWPopUpButton>("slotPopUp");
    ASSERT_NE(slotPopUp->selectedItem(), nullptr);
    EXPECT_EQ(slotPopUp->selectedItem()->title(), QStringLiteral("basket"));
    // Basket sits at index 1, so its tag is 81000 + 1.
    EXPECT_EQ(slotPopUp->selectedItem()->tag(), 81001);
    // Controls are found by outlet and by tag.
    EXPECT_EQ(panel->view()->findChild<QWidget*>(QStringLiteral("spacingField")), panel->field("spacingField")->control());
    EXPECT_EQ(ZWViewWithTag(panel->view(), 13), panel->field("spacingField")->control());

    // The comparison returns text describing any mismatch with the stored image, and that text is
    // printed on failure.
    const QString difference = EditorCompareGrabWithReference(panel->view(), QStringLiteral("inspectors/generated-fields.png"));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
}

// Each control, driven as a user drives it, makes one undo step and one document change; undo puts the
// value back and shows it again.
TEST_F(VivuInspectorFieldTest, AnEditThroughEachControlIsOneUndoableStep)
{
    // act drives the control as a user would, and read fetches the model value. before and after
    // are the expected values, and actionName is the expected undo title.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<QVariant()> read;
        QVariant before;
        QVariant after;
        QString actionName;
    };
    // Each before value is what SetUp stored. This holds for later cases only because every case
    // undoes its own edit.
    const std::vector<Case> cases{
        {"check box", [this] { EditorInput::click(control<QCheckBox>("lockedBox"), QPointF(6, 8)); },
         [this] { return QVariant(thing->locked()); }, true, false, QStringLiteral("Set Locked")},
        {"segment",
         [this] { EditorUser::clickSegment(control<ZWSegmentedControl>("alignmentControl"), 0); },
         [this] { return QVariant(thing->alignment()); }, qint64(2), qint64(0), QStringLiteral("Set Alignment")},
        {"scrub field text",
         [this] { EditorUser::typeText(control<ZWNumberScrubField>("spacingField"), QStringLiteral("4.5")); },
         [this] { return QVariant(thing->spacing()); }, 2.5, 4.5, QStringLiteral("Set Spacing")},
        {"line edit",
         [this] { EditorUser::typeText(control<QLineEdit>("captionField"), QStringLiteral("Bye")); },
         [this] { return QVariant(thing->caption()); }, QStringLiteral("Hello"), QStringLiteral("Bye"),
         QStringLiteral("Set Caption")},
        {"pop-up",
         [this] { EXPECT_TRUE(EditorUser::choosePopUpItem(control<ZWPopUpButton>("slotPopUp"), QStringLiteral("account"))); },
         [this] { return ZWVariant(thing->slot()); }, ZWVariant(dataSlots[1]), ZWVariant(dataSlots[0]), QStringLiteral("Set Data Slot")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case means the canUndo check after one undo proves this edit alone made one
        // step.
        undo()->removeAllActions();
        const qint64 changes = document->changeCount();
        ASSERT_EQ(c.read(), c.before);
        c.act();
        EditorSettle();
        EXPECT_EQ(c.read(), c.after);
        EXPECT_EQ(document->changeCount(), changes + 1);
        EXPECT_EQ(undo()->undoActionName(), c.actionName);
        // Undo must bring exactly one refresh, which redraws the panel through onRefresh.
        const int refreshes = inspector.refreshes;
        ASSERT_TRUE(undo()->undo());
        EXPECT_EQ(c.read(), c.before);
        EXPECT_FALSE(undo()->canUndo());
        EXPECT_EQ(inspector.refreshes, refreshes + 1);
    }
    // Undo showed every value again: the controls are back where they started.
    EXPECT_TRUE(control<QCheckBox>("lockedBox")->isChecked());
    EXPECT_EQ(control<ZWSegmentedControl>("alignmentControl")->selectedSegment(), 2);
    EXPECT_EQ(control<ZWNumberScrubField>("spacingField")->text(), QStringLiteral("2.5"));
    EXPECT_EQ(control<QLineEdit>("captionField")->text(), QStringLiteral("Hello"));
    EXPECT_EQ(control<ZWPopUpButton>("slotPopUp")->selectedItem()->title(), QStringLiteral("basket"));
}

// The other controls a field list can ask for: options as a pop-up and a colour as a colour well.
TEST_F(VivuInspectorFieldTest, AnOptionsPopUpAndAColourWellEditAsOneStepEach)
{
    // The same alignment key is built as a pop-up, and the tint field is expected to come out as a
    // colour well.
    VivuInspectorFieldSpec alignment = spec(QStringLiteral("alignmentPopUp"), QStringLiteral("alignment"));
    alignment.control = VivuInspectorControl::PopUp;
    // A separate inspector and panel share the fixture's delegate and object, leaving the fixture
    // panel untouched.
    CountingInspector other;
    other.setDelegate(&delegate);
    std::unique_ptr<VivuInspectorPanel> popUpPanel = VivuInspectorPanelBuilder::build(
        &other, InspectedThing::staticClassInfo(), {alignment, spec(QStringLiteral("tintWell"), QStringLiteral("tint"))});
    // Captures popUpPanel by reference, so the hook must not run after this test's scope ends.
    other.onRefresh = [&popUpPanel] { popUpPanel->updateDisplay(); };
    EditorTestWindow otherWindow(popUpPanel->view(), QSize(260, 80));
    // Alignment is still 2 from SetUp and shows as Right. Tint is set before inspecting, so the
    // well starts yellow.
    thing->setTint(ZWColor::colorWithRGBA(1, 1, 0, 1));
    other.inspectObject(thing.get());
    auto* popUp = qobject_cast<ZWPopUpButton*>(popUpPanel->field("alignmentPopUp")->control());
    auto* well = qobject_cast<ZWColorWell*>(popUpPanel->field("tintWell")->control());
    ASSERT_NE(popUp, nullptr);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("Right"));
    EXPECT_EQ(well->color(), QColor(Qt::yellow));

    // Centre is option 1, the same label as segment 1 in the first test, so alignment becomes 1.
    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, QStringLiteral("Centre")));
    EditorSettle();
    EXPECT_EQ(thing->alignment(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Alignment"));

    // Clicking the well opens the shared colour panel. Setting that panel's colour is what writes
    // the tint.
    EditorInput::click(well, QPointF(10, 8));
    ZWColorWell::sharedColorPanel()->setCurrentColor(Qt::red);
    EditorSettle();
    EXPECT_EQ(thing->tint().rgba(), (std::array<double, 4>{1, 0, 0, 1}));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Tint"));

    // Undo runs in reverse: tint first, then alignment. After two steps nothing is left to undo.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(thing->tint(), ZWColor::colorWithRGBA(1, 1, 0, 1));
    EXPECT_EQ(well->color(), QColor(Qt::yellow));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(thing->alignment(), 2);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("Right"));
    EXPECT_FALSE(undo()->canUndo());
    well->deactivate();
}

// The drag is 10 points at the 0.1 increment shown in the first test: 2.5 + 10 × 0.1 = 3.5. Many
// drag moves must still make one change and one undo step.
TEST_F(VivuInspectorFieldTest, ATenPointDragIsOneStepThatRestoresTheValueBeforeIt)
{
    auto* field = control<ZWNumberScrubField>("spacingField");
    const qint64 changes = document->changeCount();
    EditorUser::dragScrubField(field, 10);
    EditorSettle();
    // A tolerance is used because adding 0.1 ten times does not give exactly 3.5 in floating
    // point.
    EXPECT_NEAR(thing->spacing(), 3.5, 1e-9);
    EXPECT_EQ(field->text(), QStringLiteral("3.5"));
    EXPECT_EQ(document->changeCount(), changes + 1);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(thing->spacing(), 2.5);
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
}

// Typing 12 falls outside the field's range. No change is stored, no undo step is made, and the
// field shows 2.5 from the model again.
TEST_F(VivuInspectorFieldTest, AValueOutsideTheRangeIsRefusedAndTheFieldShowsTheModelAgain)
{
    auto* field = control<ZWNumberScrubField>("spacingField");
    EditorUser::typeText(field, QStringLiteral("12"));
    EditorSettle();
    EXPECT_EQ(thing->spacing(), 2.5);
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(VivuInspectorFieldTest, AClassWithoutTheKeyShowsTheFieldDisabled)
{
    // This class exposes caption but none of the other four keys, so only the caption field stays
    // enabled.
    auto captionOnly = std::make_shared<CaptionOnlyThing>();
    captionOnly->setCaption(QStringLiteral("Alone"));
    inspector.inspectObject(captionOnly.get());
    EXPECT_TRUE(control<QLineEdit>("captionField")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("captionField")->text(), QStringLiteral("Alone"));
    for (const char* outlet : {"lockedBox", "alignmentControl", "spacingField", "slotPopUp"})
        EXPECT_FALSE(panel->field(outlet)->control()->isEnabled()) << outlet;
    // With nothing inspected, even the caption field is disabled. updateDisplay is called directly
    // to redraw after the change.
    inspector.inspectObjects({});
    panel->updateDisplay();
    EXPECT_FALSE(control<QLineEdit>("captionField")->isEnabled());
}

TEST_F(VivuInspectorFieldTest, AnObjectPopUpWithNoNodesShowsItsPlaceholder)
{
    // A fresh patch with no nodes replaces the one holding account and basket, leaving the pop-up
    // only its disabled placeholder.
    graph = std::make_shared<QBTAppPatch>();
    document->setAppPatch(graph);
    panel->updateDisplay();
    const ZWMenuModel& menu = control<ZWPopUpButton>("slotPopUp")->menuModel();
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.itemAt(0).title(), kNoDataSlots);
    EXPECT_FALSE(menu.itemAt(0).isEnabled());
}

// toControl maps a model value to what the control shows. toModel maps an edited control value
// back, given the current model value.
TEST(VivuInspectorFieldAdapterTest, AdaptersMapModelAndControlValues)
{
    struct Case {
        const char* name;
        VivuInspectorFieldAdapter adapter;
        QVariant model;
        QVariant shown;
        QVariant edit;
        QVariant stored;
    };
    // Take bit(2) on 0b1001: bit 2 is clear, so it shows false, and checking it gives 0b1101. For
    // percent, 0.25 shows as 25 and 80 stores 0.8. For segments, 20 is index 1 and index 2 stores
    // 30. A 30 not in {10, 20} shows -1, and edit 5 falls outside the list, so the model keeps 30.
    const std::vector<Case> cases{
        {"inverted", VivuInspectorFieldAdapter::inverted(), true, false, true, false},
        {"bit 2 set", VivuInspectorFieldAdapter::bit(2), qint64(0b1001), false, true, qint64(0b1101)},
        {"bit 0 cleared", VivuInspectorFieldAdapter::bit(0), qint64(0b1001), true, false, qint64(0b1000)},
        {"percent", VivuInspectorFieldAdapter::percent(), 0.25, 25.0, 80.0, 0.8},
        {"segments", VivuInspectorFieldAdapter::segments({10, 20, 30}), 20, 1, 2, 30},
        {"segment out of the list", VivuInspectorFieldAdapter::segments({10, 20}), 30, -1, 5, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.adapter.toControl(c.model), c.shown);
        // The current model is passed in so a bit adapter changes one bit and keeps the others.
        EXPECT_EQ(c.adapter.toModel(c.edit, c.model), c.stored);
    }
}
