/*
 * Tests the publishing controls of the video and audio element inspectors against elements added
 * to the small project's first screen. A video subclass fixes the content bounds and whether the
 * movie has sound, so the panel's dimensions text and its audio box can be checked. Each check box
 * click must store its flag as one named undo step. Undoing that step must bring both the element
 * and the box back.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuAudioElement.h"
#include "VivuAudioElementInspector.h"
#include "VivuPatch.h"
#include "VivuVideoElement.h"
#include "VivuVideoElementInspector.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A video element whose content lies where the test says and whose movie has sound or not.
class PlacedVideo : public VivuVideoElement {
public:
    // Content bounds and sound are plain fields, so a test can change them and call updateDisplay.
    QRectF bounds;
    bool audio = false;
    QRectF contentBounds() const override { return bounds; }
    bool hasAudio() const override { return audio; }
};

// Clicks 8 px in from the box's left edge at mid-height, then settles so the change and its undo
// step are in place.
void clickBox(QCheckBox* box)
{
    EditorInput::click(box, QPointF(8, box->height() / 2.0));
    EditorSettle();
}

class VivuElementPublishingInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    // The first screen is put in editing before any test adds an element to its tiled patch.
    void SetUp() override { project.document->setFragmentInEditing(project.first.get()); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
};

TEST_F(VivuElementPublishingInspectorTest, VideoPanelShowsTheVisiblePartAndSetsTheExportMode)
{
    auto video = std::make_shared<PlacedVideo>();
    video->initWithName(QStringLiteral("video"));
    // The content runs from x = -20 to 80. The panel shows only the part from 0, so position (0,
    // 10) and width 80.
    video->bounds = QRectF(-20, 10, 100, 50);
    // Stored mode 2 shows as the constrain box on, with pop-up item 1 chosen. Choosing item 0
    // below stores mode 1.
    video->setVideoExportCompatibility(2);
    // The element exports audio, but the movie has no sound yet, so the box still shows off.
    video->setExportsAudio(true);
    project.document->tiledPatch()->addLayer(video);
    VivuVideoElementInspector inspector;
    inspector.setDelegate(&host);
    EditorTestWindow window(inspector.view(), inspector.view()->size());
    inspector.inspectObject(video.get());
    EditorSettle();

    EXPECT_EQ(inspector.dimensionsField()->text(), QStringLiteral("position (0, 10) - size 80 x 50"));
    EXPECT_TRUE(inspector.constrainCheckBox()->isChecked());
    EXPECT_EQ(inspector.exportDevicePopUp()->currentIndex(), 1);
    // Without sound the include-audio box is off and disabled, whatever the element holds.
    EXPECT_FALSE(inspector.includeAudioCheckBox()->isEnabled());
    EXPECT_FALSE(inspector.includeAudioCheckBox()->isChecked());

    // Unchecking the box stores mode 0 and disables the pop-up.
    clickBox(inspector.constrainCheckBox());
    EXPECT_EQ(video->videoExportCompatibility(), 0u);
    EXPECT_FALSE(inspector.exportDevicePopUp()->isEnabled());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Video Element Export Mode"));
    undo()->undo();
    EditorSettle();
    EXPECT_EQ(video->videoExportCompatibility(), 2u);
    EXPECT_TRUE(inspector.constrainCheckBox()->isChecked());

    ASSERT_TRUE(EditorUser::choosePopUpItem(inspector.exportDevicePopUp(), inspector.exportDevicePopUp()->itemText(0)));
    EditorSettle();
    EXPECT_EQ(video->videoExportCompatibility(), 1u);

    // A stored mode beyond the pop-up's items: the box on, no item chosen.
    video->setVideoExportCompatibility(7);
    inspector.updateDisplay();
    EXPECT_TRUE(inspector.constrainCheckBox()->isChecked());
    EXPECT_EQ(inspector.exportDevicePopUp()->currentIndex(), -1);

    // Once the movie has sound, the box is enabled and shows the stored export flag.
    video->audio = true;
    inspector.updateDisplay();
    EXPECT_TRUE(inspector.includeAudioCheckBox()->isEnabled());
    EXPECT_TRUE(inspector.includeAudioCheckBox()->isChecked());
    clickBox(inspector.includeAudioCheckBox());
    EXPECT_FALSE(video->exportsAudio());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Toggle Video Element Exports Audio"));

    // The starting value is read rather than assumed, so the check holds for either default.
    const bool controls = video->showControlsForPublishedElement();
    clickBox(inspector.showControlsCheckBox());
    EXPECT_EQ(video->showControlsForPublishedElement(), !controls);
    undo()->undo();
    EXPECT_EQ(video->showControlsForPublishedElement(), controls);
}

TEST_F(VivuElementPublishingInspectorTest, AudioPanelBoxesStoreTheirFlagsUndoably)
{
    auto audio = VivuLayer::create<VivuAudioElement>(QStringLiteral("sound"));
    project.document->tiledPatch()->addLayer(audio);
    VivuAudioElementInspector inspector;
    inspector.setDelegate(&host);
    EditorTestWindow window(inspector.view(), inspector.view()->size());
    inspector.inspectObject(audio.get());
    EditorSettle();

    const struct {
        QCheckBox* box;
        // A member pointer to each flag's getter lets one loop read any of the flags before the
        // click, after it, and after undo.
        bool (VivuAudioElement::*flag)() const;
        QString action;
    } cases[] = {
        {inspector.preloadCheckBox(), &VivuAudioElement::preloadsPublishedAudio, QStringLiteral("Toggle Audio Element Preload")},
        {inspector.includeUncompressedCheckBox(), &VivuAudioElement::exportsUncompressedAudio,
         QStringLiteral("Toggle Audio Element Property")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // The flag is read through the element itself, so the box's shown state is checked against
        // the stored value.
        const bool before = (audio.get()->*c.flag)();
        EXPECT_EQ(c.box->isChecked(), before);
        clickBox(c.box);
        EXPECT_EQ((audio.get()->*c.flag)(), !before);
        EXPECT_EQ(undo()->undoActionName(), c.action);
        undo()->undo();
        EditorSettle();
        EXPECT_EQ((audio.get()->*c.flag)(), before);
        EXPECT_EQ(c.box->isChecked(), before);
    }
}

} // namespace
