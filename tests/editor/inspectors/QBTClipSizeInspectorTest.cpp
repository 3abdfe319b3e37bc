#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipSizeInspector.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTImageClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "RecordingInspectorDelegate.h"
#include "VivuLayer.h"
#include "ZWBatchPrompter.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"
#include "ZWWidgetDrawing.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An element whose aspect setting comes from outside the editor, as a plug-in's does: it answers the
// setting and that the user cannot change it.
class FixedAspectClip : public QBTClipBaseElement {
    ZW_OBJECT(FixedAspectClip, QBTClipBaseElement)
public:
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("maintainsRelativeImageHeight", &FixedAspectClip::maintainsRelativeImageHeight,
                         &FixedAspectClip::setMaintainsRelativeImageHeight);
        info.addProperty("userCanChangeMaintainsRelativeImageHeight",
                         &FixedAspectClip::userCanChangeMaintainsRelativeImageHeight);
    }
    bool maintainsRelativeImageHeight() const { return m_maintains; }
    void setMaintainsRelativeImageHeight(bool value) { m_maintains = value; }
    bool userCanChangeMaintainsRelativeImageHeight() const { return false; }

private:
    bool m_maintains = true;
};

} // namespace

ZW_DEFINE_CLASS_WITH_PROPERTIES(FixedAspectClip, QBTClipBaseElement)

namespace {

constexpr QBTMobileScreenFormat kIPad = 16;
constexpr QBTMobileScreenFormat kIPhone5Landscape = 5;
const QString kAlignedInformation = QStringLiteral(
    "The size of this element is determined by alignments.\n\nTo change the size, you can offset the element from its "
    "aligned edges. Look for the \"Align Edges\" settings in the Layout tab.");

class QBTClipSizeInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        pane = new QBTClipSizeInspector;
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    void TearDown() override
    {
        window.reset();
        // The window deleted the view; the pane goes with the test.
        delete pane;
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void show(QBTClipBaseElement* element)
    {
        pane->inspectObject(element);
        EditorSettle();
    }
    bool shown(int tag) const { return ZWViewWithTag(pane->view(), tag)->isVisibleTo(pane->view()); }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTClipSizeInspector* pane = nullptr;
    std::unique_ptr<EditorTestWindow> window;
};

// Points to inches (÷ 72) and millimetres (× 25.4 / 72), as worked out by hand.
TEST_F(QBTClipSizeInspectorTest, TheReadoutsGiveTheSizeInInchesAndMillimetres)
{
    struct Case {
        QSizeF points;
        QString inches;
        QString millimetres;
    };
    const Case cases[] = {
        {{144, 72}, QStringLiteral("2.00\" × 1.00\""), QStringLiteral("50.8 × 25.4 mm")},
        {{100, 10}, QStringLiteral("1.39\" × 0.14\""), QStringLiteral("35.3 × 3.5 mm")},
        {{0, 0}, QStringLiteral("0.00\" × 0.00\""), QStringLiteral("0.0 × 0.0 mm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inches.toStdString());
        EXPECT_EQ(QBTClipSizeInspector::inchReadout(c.points), c.inches);
        EXPECT_EQ(QBTClipSizeInspector::millimetreReadout(c.points), c.millimetres);
    }

    // What the pane shows, pixel for pixel: a label of the same place and look holding the texts above.
    project.button->setContentSizeInPoints(QSizeF(144, 72));
    show(project.button.get());
    EXPECT_EQ(pane->pointSizeWidth()->doubleValue(), 144);
    EXPECT_EQ(pane->pointSizeHeight()->doubleValue(), 72);
    for (const auto& [readout, text] : {std::pair{pane->inchReadoutView(), cases[0].inches},
                                        std::pair{pane->millimetreReadoutView(), cases[0].millimetres}}) {
        ASSERT_TRUE(readout);
        QFont font = ZWSystemFontOfSize(10, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
        QLabel reference(text);
        reference.setFont(font);
        QPalette palette = reference.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        reference.setPalette(palette);
        reference.resize(readout->size());
        EXPECT_EQ(EditorGrab(readout), EditorGrab(&reference)) << text.toStdString();
        reference.setText(QStringLiteral("0.00\" × 0.00\""));
        EXPECT_NE(EditorGrab(readout), EditorGrab(&reference));
    }
}

// With rules on the left and the right edge the width follows the alignments: a typed width brings the
// alert and changes nothing, not even the undo list; the height is still taken, and undo restores it.
TEST_F(QBTClipSizeInspectorTest, AWidthSetByAlignmentsIsRefusedWhileTheHeightIsTaken)
{
    QBTButtonClip& element = *project.button;
    element.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft));
    element.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight));
    element.setContentSizeInPoints(QSizeF(120, 40));
    show(&element);
    EXPECT_TRUE(shown(461));
    EXPECT_TRUE(shown(462));
    EXPECT_FALSE(shown(463));
    EXPECT_FALSE(shown(464));

    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    EditorUser::typeText(pane->pointSizeWidth(), QStringLiteral("300"));
    EditorSettle();
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Size cannot be changed."));
    EXPECT_EQ(alert.informativeText, kAlignedInformation);
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(element.contentSizeInPoints(), QSizeF(120, 40));
    EXPECT_EQ(pane->pointSizeWidth()->doubleValue(), 120);
    EXPECT_FALSE(undo()->canUndo());

    const qint64 changes = project.document->changeCount();
    EditorUser::typeText(pane->pointSizeHeight(), QStringLiteral("55"));
    EditorSettle();
    EXPECT_EQ(prompter->records().size(), 1);
    // (The layout gives the aligned width.)
    EXPECT_EQ(element.contentSizeInPoints().height(), 55);
    EXPECT_EQ(project.document->changeCount(), changes + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Element Physical Size"));
    EXPECT_EQ(pane->inchReadoutView()->text(), QBTClipSizeInspector::inchReadout(element.contentSizeInPoints()));

    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(element.contentSizeInPoints().height(), 40);
    EXPECT_EQ(pane->pointSizeHeight()->doubleValue(), 40);
    EXPECT_FALSE(undo()->canUndo());
}

// On a format with a size override a typed width changes that format's size only; undo puts the whole
// override back, and the base size never moves.
TEST_F(QBTClipSizeInspectorTest, ATypedWidthChangesTheOverriddenFormatOnly)
{
    QBTButtonClip& element = *project.button;
    element.setContentSizeInPoints(QSizeF(100, 30));
    const auto override = element.contentSizeInPointsOverride();
    override->setSize(QSizeF(200, 50), kIPad);
    override->setSize(QSizeF(90, 20), kIPhone5Landscape);
    const ZWIntKeyedMap before = override->overridesByScreenFormat();
    project.first->setScreenFormatInEditing(kIPad);
    show(&element);
    EXPECT_EQ(pane->pointSizeWidth()->doubleValue(), 200);
    EXPECT_TRUE(pane->overrideButton()->isSelectedForSegment(0));

    EditorUser::typeText(pane->pointSizeWidth(), QStringLiteral("250"));
    EditorSettle();
    QSizeF stored;
    ASSERT_TRUE(element.contentSizeInPointsOverride()->getSize(&stored, kIPad));
    EXPECT_EQ(stored, QSizeF(250, 50));
    ASSERT_TRUE(element.contentSizeInPointsOverride()->getSize(&stored, kIPhone5Landscape));
    EXPECT_EQ(stored, QSizeF(90, 20));
    EXPECT_EQ(element.contentSizeInPoints(), QSizeF(100, 30));

    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(element.contentSizeInPointsOverride()->overridesByScreenFormat(), before);
    EXPECT_EQ(element.contentSizeInPoints(), QSizeF(100, 30));
    EXPECT_EQ(pane->pointSizeWidth()->doubleValue(), 200);

    // Back on the base format the base size is shown and edited, and the button is off.
    project.first->setScreenFormatInEditing(project.first->defaultScreenFormat());
    pane->updateDisplay();
    EXPECT_EQ(pane->pointSizeWidth()->doubleValue(), 100);
    EXPECT_FALSE(pane->overrideButton()->isSelectedForSegment(0));
}

// The pane edits the last of the selected elements; Tab leads from the width to the height.
TEST_F(QBTClipSizeInspectorTest, WithTwoElementsSelectedTheLastOneIsEdited)
{
    const QSizeF textSize = project.text->contentSizeInPoints();
    project.button->setContentSizeInPoints(QSizeF(100, 30));
    pane->inspectObjects({project.text.get(), project.button.get()});
    EditorSettle();
    EditorUser::typeText(pane->pointSizeWidth(), QStringLiteral("140"), Qt::Key_Tab);
    EditorSettle();
    EXPECT_EQ(project.button->contentSizeInPoints(), QSizeF(140, 30));
    EXPECT_EQ(project.text->contentSizeInPoints().width(), textSize.width());
    EXPECT_TRUE(pane->pointSizeHeight()->hasFocus());
}

// The aspect box over the kinds of element: off and disabled without the setting, the plug-in's value
// and disabled when the user cannot change it, and an undoable switch for an image.
TEST_F(QBTClipSizeInspectorTest, TheAspectBoxFollowsWhatTheElementAllows)
{
    show(project.text.get());
    EXPECT_FALSE(pane->maintainHeightCheckbox()->isChecked());
    EXPECT_FALSE(pane->maintainHeightCheckbox()->isEnabled());

    const auto fixed = VivuLayer::create<FixedAspectClip>(QStringLiteral("Plug-in"));
    show(fixed.get());
    EXPECT_TRUE(pane->maintainHeightCheckbox()->isChecked());
    EXPECT_FALSE(pane->maintainHeightCheckbox()->isEnabled());
    fixed->setMaintainsRelativeImageHeight(false);
    pane->updateDisplay();
    EXPECT_FALSE(pane->maintainHeightCheckbox()->isChecked());

    const auto picture = QBTAddSamplePicture(*project.first);
    EditorSettle();
    undo()->removeAllActions();
    picture->setMaintainsRelativeImageHeight(false);
    show(picture.get());
    ASSERT_TRUE(pane->maintainHeightCheckbox()->isEnabled());
    QTest::mouseClick(pane->maintainHeightCheckbox(), Qt::LeftButton, {}, QPoint(6, 9));
    EditorSettle();
    EXPECT_TRUE(picture->maintainsRelativeImageHeight());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Element Maintains Aspect Ratio"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(picture->maintainsRelativeImageHeight());
    EXPECT_FALSE(pane->maintainHeightCheckbox()->isChecked());
    EXPECT_FALSE(undo()->canUndo());
}

// The override button keeps 70 points from the right edge, one point above the height field.
TEST_F(QBTClipSizeInspectorTest, TheOverrideButtonKeepsToTheRightEdge)
{
    ZWSegmentedControl* button = pane->overrideButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(ZWViewTag(button), 500);
    EXPECT_EQ(button->pos(), QPoint(pane->view()->width() - 70, pane->pointSizeHeight()->y() - 1));
    pane->view()->resize(pane->view()->width() + 40, pane->view()->height());
    EXPECT_EQ(button->x(), pane->view()->width() - 70);
}

} // namespace
