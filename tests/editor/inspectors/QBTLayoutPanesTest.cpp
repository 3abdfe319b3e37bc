/*
 * Checks the layout inspector panes. The track pane is fed selections in different orders. It must
 * pick group or track texts from the last object, and it never reports an inspected object. In the
 * host check, pane factories are registered and an inspector host is built over a small project. A
 * selection-change notification carrying two clips is then posted. The size, flow and edge panes
 * must follow the last clip, while the edge pane's right-edge checkbox must change both clips. The
 * factories are cleared at the end so later tests start without them.
 */
#include "QuietInspectorWindow.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerGroup.h"
#include "QBTClipLayoutInspector.h"
#include "QBTClipLayoutRuleViewController.h"
#include "QBTClipLayoutFlowInspector.h"
#include "QBTClipSizeInspector.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTInspectorViewController.h"
#include "QBTInspectorViewControllerDelegate.h"
#include "QBTInspectorsRegisterPanes.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenGuideInspector.h"
#include "QBTTrack.h"
#include "QBTTrackInspector.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPaneTabHeaderView.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

// The track pane's texts follow the last object: a group gives the group texts; a track, or nothing,
// the track texts.
TEST(QBTTrackInspector, TheTextsFollowTheLastSelectedObject)
{
    EditorUseTestLook();
    QBTTrackInspector pane;
    auto group = std::make_shared<QBTClipContainerGroup>();
    auto track = std::make_shared<QBTTrack>();
    const QString trackInfo = QStringLiteral(
        "To delete this track and all elements inside it, press Backspace.\n\nTo rename, click on the track's name in "
        "the Elements list.\n\nTo move to another group, drag within the Elements list.");
    const QString groupInfo = QStringLiteral("To move elements from this group into another, drag within the Elements list.");
    // The objects are in selection order. The group flag says which set of texts the case expects.
    struct Case {
        const char* name;
        QList<ZWObject*> objects;
        bool group;
    };
    // The last object decides. {track, group} ends with the group, so the group texts show;
    // {group, track} ends with the track; an empty list falls back to the track texts.
    const Case cases[] = {
        {"a track, then a group", {track.get(), group.get()}, true},
        {"a group, then a track", {group.get(), track.get()}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same pane is reused, so each call must replace the texts left by the previous case,
        // not only fill in empty ones.
        pane.inspectObjects(c.objects);
        EXPECT_EQ(pane.groupSelected(), c.group);
        EXPECT_EQ(pane.header()->text(),
                  c.group ? QStringLiteral("Element group selected.") : QStringLiteral("Element track selected."));
        EXPECT_EQ(pane.info1()->text(), c.group ? groupInfo : trackInfo);
        // In all three cases the pane shows texts only and keeps no inspected object.
        EXPECT_EQ(pane.inspectedObject(), nullptr);
    }
}

// In the inspector panel: the size, flow, keyline, track and edge sections hold these panes; the size
// pane edits the last selected element, the edge pane every selected one.
TEST(QBTLayoutPanesInHost, TheHostGivesThePanesTheLastSelectedObject)
{
    EditorUseTestLook();
    // Registers the factories host->inspector uses to make a pane for each section. They are
    // removed again at the end.
    QBTInspectorsRegisterPanes();
    EditorSmallProject project;
    QuietInspectorWindow shownWindow;
    auto host = std::make_unique<QBTInspectorViewController>();
    auto window = std::make_unique<EditorTestWindow>(host->view(), QSize(260, 700));
    host->setDocument(project.document.get());
    host->setHostDelegate(&shownWindow);
    project.document->setFragmentInEditing(project.first.get());
    EditorSettle();

    auto* size = dynamic_cast<QBTClipSizeInspector*>(host->inspector(S::ClipSize));
    ASSERT_TRUE(size);
    EXPECT_TRUE(dynamic_cast<QBTClipLayoutFlowInspector*>(host->inspector(S::ClipFlow)));
    EXPECT_TRUE(dynamic_cast<QBTScreenGuideInspector*>(host->inspector(S::ScreenGuide)));
    EXPECT_TRUE(dynamic_cast<QBTTrackInspector*>(host->inspector(S::Track)));

    // The text clip's size is taken before the edit, to show later that typing a width changed
    // only the button.
    const QSizeF textSize = project.text->contentSizeInPoints();
    // A known 100 × 30 button means typing 130 must give exactly 130 × 30, with the height
    // untouched.
    project.button->setContentSizeInPoints(QSizeF(100, 30));
    // The selection arrives as a document notification with node and clip lists. The clips are
    // listed text then button, so the button is last and is the one the size, flow and edge panes
    // report.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(project.document.get()),
        {{"selectedProjectNodes", QVariantList{ZWVariant(project.first)}},
         {"selectedClips", QVariantList{ZWVariant(project.text), ZWVariant(project.button)}}});
    EditorSettle();
    EXPECT_EQ(size->inspectedObject(), project.button.get());
    EXPECT_EQ(host->inspector(S::ClipFlow)->inspectedObject(), project.button.get());
    // The test relies on the emitted action, not on setDoubleValue alone, to write the width into
    // the model.
    size->pointSizeWidth()->setDoubleValue(130);
    emit size->pointSizeWidth()->action(size->pointSizeWidth());
    EXPECT_EQ(project.button->contentSizeInPoints(), QSizeF(130, 30));
    EXPECT_EQ(project.text->contentSizeInPoints().width(), textSize.width());

    auto* edges = dynamic_cast<QBTClipLayoutInspector*>(host->inspector(S::ClipLayout));
    ASSERT_TRUE(edges);
    EXPECT_EQ(edges->inspectedObject(), project.button.get());
    // Both selected clips get the same top-edge rule first. The click below must then add a
    // right-edge rule to each of them, not only to the button the pane reports.
    for (QBTClipBaseElement* element : {static_cast<QBTClipBaseElement*>(project.text.get()),
                                        static_cast<QBTClipBaseElement*>(project.button.get())})
        element->setLayoutRules({QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeTop)});
    // The "Layout" tab shows the pane.
    EditorInput::click(host->paneTabHeader(), host->paneTabHeader()->tabRect(1).center());
    EditorSettle();
    // The edge pane is shown only after its tab is clicked. The checkbox click below would not
    // reach a hidden pane.
    ASSERT_TRUE(edges->view()->isVisible());
    QCheckBox* right = edges->rightEditor()->titleCheckbox();
    // The click lands 6 points from the left at half height, on the box rather than on its title.
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(6, right->height() / 2));
    EditorSettle();
    EXPECT_TRUE(project.text->priorityRuleForEdge(QBTLayoutEdgeRight));
    EXPECT_TRUE(project.button->priorityRuleForEdge(QBTLayoutEdgeRight));

    // The window showing the host's view is destroyed before the host itself.
    window.reset();
    host.reset();
    // Clears every section's factory so these registrations do not carry into later tests in the
    // same process.
    for (int i = 0; i < kQBTInspectorSectionCount; ++i)
        QBTInspectorViewController::setInspectorFactory(static_cast<S>(i), nullptr);
}

} // namespace
