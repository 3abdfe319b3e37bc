#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "InteractionTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTInteractionSendDataEditorStandIn.h"
#include "QBTInteractionViewController.h"
#include "QBTInteractionViewControllerDelegate.h"
#include "QBTSampleProject.h"
#include "QBTSequenceFragment.h"
#include "ZWHighlightingIconButton.h"
#include "ZWLog.h"
#include "ZWSegmentedControl.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The pane the editor sits in, as far as the editor asks it: the element, and a record of what the
// editor asked it to do.
class RecordingEditorDelegate : public QBTInteractionViewControllerDelegate {
public:
    // Returned to the editor whenever it asks for its element; set before the editor is given an
    // action.
    QBTClipBaseElement* clip = nullptr;
    // One (kind, subtype) pair per kind button the editor passes on, in click order.
    QList<std::pair<quint64, quint64>> kindChanges;
    // Each edit's values, in order; the edit's name string is not kept.
    QList<QList<std::pair<QString, QVariant>>> edits;

    QBTClipBaseElement* clipForInteractionViewController(QBTInteractionViewController*) override { return clip; }
    // No element is ever offered as the default data-slot target.
    QBTClipBaseElement* defaultClipForDataSlotTargetForInteractionViewController(QBTInteractionViewController*) override
    {
        return nullptr;
    }
    void interactionViewControllerChangeActionType(QBTInteractionViewController*, quint64 kind, quint64 subtype) override
    {
        kindChanges.append({kind, subtype});
    }
    void interactionViewControllerEditAction(QBTInteractionViewController*,
                                             const QList<std::pair<QString, QVariant>>& values, const QString&) override
    {
        edits.append(values);
    }
};

class QBTInteractionViewControllerTest : public ::testing::Test {
protected:
    // The embedded editors are stand-ins that count their refreshes.
    static void SetUpTestSuite()
    {
        EditorUseTestLook();
        QBTInteractionViewController::setSendDataEditorFactory(
            [](const QString& file) { return std::make_unique<QBTInteractionSendDataEditorStandIn>(file); });
    }
    static void TearDownTestSuite() { QBTInteractionViewController::setSendDataEditorFactory(nullptr); }
    void SetUp() override
    {
        // Every test starts with the first screen in editing; a test that changes it puts it back.
        project.document->setFragmentInEditing(project.first.get());
        editor.setDelegate(&delegate);
        editor.setDocument(project.document.get());
        // The window is sized to the editor's view as laid out at this point.
        window = std::make_unique<EditorTestWindow>(editor.view(), editor.view()->size());
    }
    void TearDown() override
    {
        // the window frees the editor's view
        editor.view()->setParent(nullptr);
        window.reset();
    }
    // A fresh action each call; the element is given to the pane before the action, and
    // updateDisplay comes last so the display reflects every flag.
    void show(quint64 kind, bool buttons, bool dataChange, QBTClipBaseElement* clip)
    {
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(kind);
        delegate.clip = clip;
        editor.setInteractEvent(action);
        editor.setActionButtonsEnabled(buttons);
        editor.setActionIsSendDataContentChange(dataChange);
        editor.setActionSource(clip);
        editor.updateDisplay();
    }
    // False when no button has the tag or it is not a highlighting button, since the cast then
    // yields null.
    bool highlighted(int tag) const
    {
        auto* button = qobject_cast<ZWHighlightingIconButton*>(editor.actionButtonWithTag(tag));
        return button && button->isContentHighlighted();
    }
    // The settings view in the editor's view, or none.
    QWidget* shownTab() const
    {
        // A tab counts only while it is a direct child of the editor's view and visible; the first
        // such one in this order is returned.
        for (QWidget* tab : {editor.goBackView(), editor.goToView(), editor.sendDataSelectorView(),
                             editor.launchExternalView(), editor.changeLayoutView(), editor.fragmentSpecificView(),
                             editor.elementSpecificView()})
            if (tab->parentWidget() == editor.view() && tab->isVisible())
                return tab;
        return nullptr;
    }

    EditorSmallProject project;
    RecordingEditorDelegate delegate;
    QBTInteractionViewController editor;
    std::unique_ptr<EditorTestWindow> window;
};

// Which kind buttons can be chosen, which is highlighted and which tab shows, by the editor's flags.
TEST_F(QBTInteractionViewControllerTest, KindButtonsAreEnabledByTheFlags)
{
    auto tabs = QBTAddSampleScreen(*project.graph, QStringLiteral("Tabs"), 2);
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    auto plain = addInteractClip(*project.first, 1);
    auto onTabs = addInteractClip(*tabs, 1);
    struct Row {
        const char* name;
        bool buttons, dataChange;
        QBTClipBaseElement* clip;
        quint64 kind;
        // go back, go to, send data, open URL, show/hide
        bool enabled[5];
        QWidget* tab;
    };
    // Each row's kind picks the highlighted button: "normal" has kind 3, so tag 1003 is the one
    // lit.
    const Row rows[] = {
        {"normal", true, false, plain.get(), 3, {true, true, true, true, true}, editor.launchExternalView()},
        {"data change", true, true, plain.get(), 2, {false, false, true, false, false}, editor.sendDataSelectorView()},
        {"tab bar", true, false, onTabs.get(), 1, {false, true, false, false, false}, editor.goToView()},
        {"buttons off", false, false, plain.get(), 0, {false, false, false, false, false}, nullptr},
    };
    // Tags are 1000 plus the kind; 1004 is left out here and checked to be absent below.
    const int tags[] = {1000, 1001, 1002, 1003, 1005};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        show(row.kind, row.buttons, row.dataChange, row.clip);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(editor.actionButtonWithTag(tags[i])->isEnabled(), row.enabled[i]) << tags[i];
            // Highlighting needs buttons on and a matching tag: in "buttons off", kind 0 still
            // lights nothing.
            EXPECT_EQ(highlighted(tags[i]), row.buttons && tags[i] == 1000 + int(row.kind)) << tags[i];
        }
        EXPECT_EQ(editor.actionButtonWithTag(1004), nullptr);
        // the screen in editing publishes its own actions; no element publishes any
        EXPECT_TRUE(editor.actionButtonWithTag(2024)->isVisible());
        // Enabled only in the "normal" row: buttons on, no data change, and the element not on the
        // tab bar.
        EXPECT_EQ(editor.actionButtonWithTag(2024)->isEnabled(), row.buttons && !row.dataChange && row.clip != onTabs.get());
        EXPECT_FALSE(editor.actionButtonWithTag(2025)->isVisible());
        EXPECT_EQ(shownTab(), row.tab);
    }
}

// A kind button asks the pane for a new action of its kind: to a data slot for a data-change event.
TEST_F(QBTInteractionViewControllerTest, KindButtonsAskThePaneForANewAction)
{
    auto plain = addInteractClip(*project.first, 1);
    // Kind 0 with buttons on, so the URL button is enabled and its click passes on kind 3, subtype
    // 0.
    show(0, true, false, plain.get());
    QWidget* url = editor.actionButtonWithTag(1003);
    EditorInput::click(url, QRectF(url->rect()).center());
    // In data-change mode the send button passes on subtype 2, the same value the next test uses
    // for a data-slot target.
    show(2, true, true, plain.get());
    QWidget* send = editor.actionButtonWithTag(1002);
    EditorInput::click(send, QRectF(send->rect()).center());
    const QList<std::pair<quint64, quint64>> expected{{3, 0}, {2, 2}};
    EXPECT_EQ(delegate.kindChanges, expected);
    // A kind click only asks for a new action; it never edits the current one.
    EXPECT_TRUE(delegate.edits.isEmpty());
}

// Tabs lie under the kind buttons, 260 points high; a send-data action embeds its target's editor, 238
// points high, and the target segments carry the targets as tags.
TEST_F(QBTInteractionViewControllerTest, SendDataPlacesTheEmbeddedEditorOfItsTarget)
{
    auto plain = addInteractClip(*project.first, 1);
    auto* sheetEditor = dynamic_cast<QBTInteractionSendDataEditorStandIn*>(editor.sendDataViewController());
    auto* slotEditor = dynamic_cast<QBTInteractionSendDataEditorStandIn*>(editor.sendDataToDataSlotViewController());
    ASSERT_TRUE(sheetEditor && slotEditor);
    EXPECT_EQ(sheetEditor->owner(), &editor);
    EXPECT_EQ(slotEditor->owner(), &editor);
    EXPECT_EQ(sheetEditor->interfaceFileName(), QStringLiteral("SendData"));
    EXPECT_EQ(slotEditor->interfaceFileName(), QStringLiteral("SendDataToDataSlot"));

    struct Row {
        quint64 target;
        QBTInteractionSendDataEditorStandIn* embedded;
        QBTInteractionSendDataEditorStandIn* other;
        int segment;
    };
    // Target 256 uses the sheet editor, as target 1 does, but is the only row expected to show the
    // after-send view.
    for (const Row& row : {Row{1, sheetEditor, slotEditor, 0}, Row{2, slotEditor, sheetEditor, 1},
                           Row{256, sheetEditor, slotEditor, 2}}) {
        SCOPED_TRACE(row.target);
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(QBTInteractEventActionSendData);
        action->setSendDataTarget(row.target);
        delegate.clip = plain.get();
        editor.setInteractEvent(action);
        editor.setActionButtonsEnabled(true);
        // Taken before updateDisplay, so exactly one refresh of the embedded editor per call is
        // expected.
        const int before = row.embedded->updateDisplayCount();
        editor.updateDisplay();
        EXPECT_EQ(row.embedded->updateDisplayCount(), before + 1);
        QWidget* tab = editor.sendDataSelectorView();
        // For a view h points high, the tab's top is at h - 261, its left at -4 and it is 12
        // points narrower than the view.
        EXPECT_EQ(tab->geometry(), QRect(-4, editor.view()->height() - 261, editor.view()->width() - 12, 260));
        EXPECT_EQ(row.embedded->view()->parentWidget(), editor.view());
        EXPECT_EQ(row.embedded->view()->height(), 238);
        EXPECT_EQ(row.embedded->view()->width(), tab->width());
        EXPECT_NE(row.other->view()->parentWidget(), editor.view());
        EXPECT_EQ(editor.sendDataTargetItemsSeg()->tagForSegment(row.segment), int(row.target));
        EXPECT_EQ(editor.sendDataTargetItemsSeg()->selectedSegment(), row.segment);
        EXPECT_EQ(editor.afterSendView()->parentWidget() == editor.view(), row.target == 256);
    }
}

// A URL action links a data-sheet column on a screen filled from a sheet, not on a plain screen.
TEST_F(QBTInteractionViewControllerTest, UrlShowsTheColumnLinkWhereASheetFillsTheScreen)
{
    auto plain = addInteractClip(*project.first, 1);
    // This screen is never added to the project map; the editor is shown it only as the screen in
    // editing.
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    for (QBTFragment* screen : {static_cast<QBTFragment*>(project.first.get()), static_cast<QBTFragment*>(pages.get())}) {
        SCOPED_TRACE(screen == pages.get() ? "pages" : "plain");
        project.document->setFragmentInEditing(screen);
        auto action = std::make_shared<QBTInteractEventDescriptor>();
        action->setEventAction(QBTInteractEventActionOpenURL);
        action->setExternalTargetId(QStringLiteral("https://example.org/a"));
        action->setDataSourceColumnName(QStringLiteral("link"));
        delegate.clip = plain.get();
        editor.setInteractEvent(action);
        editor.setActionButtonsEnabled(true);
        editor.updateDisplay();
        EXPECT_EQ(editor.launchAppURLField()->text(), QStringLiteral("https://example.org/a"));
        // Placed in the view and visible, both; a hidden but placed view does not count.
        const bool linked = editor.linkToDataSheetColumnView()->parentWidget() == editor.view()
                            && editor.linkToDataSheetColumnView()->isVisible();
        EXPECT_EQ(linked, screen == pages.get());
        if (linked) {
            EXPECT_EQ(editor.linkToDataSheetColumnNameField()->text(), QStringLiteral("link"));
            EXPECT_EQ(editor.linkToDataSheetColumnView()->width(), editor.view()->width());
        }
    }
    // Puts the first screen back in editing, as every other test expects.
    project.document->setFragmentInEditing(project.first.get());
}

// The unused trigger-animation kind has no tab and says so.
TEST_F(QBTInteractionViewControllerTest, TriggerAnimationHasNoTab)
{
    ZWLogCapture log;
    // Called directly, since no kind button leads to this kind; the log capture holds the message
    // the call writes.
    editor._showTabForActionType(QBTInteractEventActionTriggerAnimation);
    EXPECT_TRUE(log.contains(QStringLiteral("'triggerAnimation' type not used, should not be called")));
    EXPECT_EQ(shownTab(), nullptr);
}

} // namespace
