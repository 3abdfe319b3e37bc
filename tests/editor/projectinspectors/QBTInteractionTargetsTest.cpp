// Go-to targets, transitions and the screens after a send, chosen in the interact-event editor of an
// element's "Interact" pane as a user chooses them; and what the exported apps make of the choice.

#include "BrevaneInitialize.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipInteractionListInspector.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTAppExporter.h"
#include "QBTAppPatchRootNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTInteractionViewController.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTSampleProject.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "PlinthTestSupport.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The items of a menu as their titles, separators as "---" and disabled items in brackets.
QStringList titlesOf(const ZWMenuModel& menu)
{
    QStringList titles;
    for (const ZWMenuItem& item : menu.items())
        titles << (item.isSeparator() ? QStringLiteral("---") : item.isEnabled() ? item.title() : "[" + item.title() + "]");
    return titles;
}

// Whether the project map connects the two blocks (in either direction).
bool linked(QBTAppPatch& graph, const QString& one, const QString& other)
{
    for (const TBNNodePtr& node : graph.allNodes()) {
        for (const TBNInputPtr& input : node->inputs()) {
            const TBNOutputPtr output = input->connectedOutput();
            const TBNNode* source = output ? output->owner() : nullptr;
            if (source && ((node->name() == one && source->name() == other) || (node->name() == other && source->name() == one)))
                return true;
        }
    }
    return false;
}

// A multi-page screen of `pages` pages.
std::shared_ptr<QBTSequenceFragment> addPages(QBTAppPatch& graph, const QString& name, qint64 pages)
{
    auto screen = std::make_shared<QBTSequenceFragment>(name);
    screen->makeDefaultClipContainers();
    screen->pageMarkersTrack()->clipsAndGaps().constLast()->setDurationInClipPoints(pages);
    screen->_recalcTrackDuration();
    graph.addNode(screen);
    return screen;
}

class QBTInteractionTargetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        QBTAppPatch& graph = *project.graph;
        tabs = QBTAddSampleScreen(graph, QStringLiteral("Tabs"), 2);
        tabs->setMenuFormat(QBTMenuFormatTabBar);
        for (const char* title : {"News", "Maps", "More"})
            QBTAddSampleButton(*tabs, QString::fromLatin1(title), 100, QBTInteractEventActionGoBack, nullptr);
        QBTAddSampleCaption(*tabs, QStringLiteral("not a tab"));
        drawer = QBTAddSampleScreen(graph, QStringLiteral("Drawer"), 3);
        drawer->setMenuFormat(QBTMenuFormatDrawer);
        stencil = QBTAddSampleStencil(graph, QStringLiteral("Card"), QStringLiteral("card"), 4);
        pages = addPages(graph, QStringLiteral("Pages"), 4);
        graph.recreateConnectionsForFragmentLinks();
        project.document->undoManager()->removeAllActions();

        project.document->setFragmentInEditing(project.first.get());
        delegate.document = project.document.get();
        pane = std::make_unique<QBTClipInteractionListInspector>();
        pane->setDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
    }
    void TearDown() override
    {
        window.reset();
        pane.reset();
    }

    QBTInteractionViewController* editor() const { return pane->interactionViewController(); }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // The first tap action of the "Next" button, shown in the pane.
    QBTInteractEventDescriptorPtr showNext()
    {
        pane->inspectObject(project.button.get());
        EditorSettle();
        return tapAction();
    }
    QBTInteractEventDescriptorPtr tapAction() const
    {
        return project.button->interactEventsForTouchInteraction(QBTTouchInteractionTap)->interactEvents().first();
    }
    // An item taken as the list's Return takes it (current item, then activated), for items the list's
    // arrow keys pass over.
    static bool chooseUnderTab(ZWPopUpButton* popup, const QString& title)
    {
        const int index = popup->menuModel().indexOfTitle(title);
        if (index < 0 || !popup->menuModel().itemAt(index).isEnabled())
            return false;
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        return true;
    }
    static void click(QAbstractButton* box) { EditorInput::click(box, QPointF(7, box->height() / 2.0)); }

    EditorSmallProject project;
    std::shared_ptr<QBTMenuFragment> tabs, drawer;
    std::shared_ptr<QBTNestableFragment> stencil;
    std::shared_ptr<QBTSequenceFragment> pages;
    RecordingInspectorDelegate delegate;
    std::unique_ptr<QBTClipInteractionListInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// The editor's target list: button tabs of a tab bar, no drawers or stencils, switches after a separator
// unless the screen in editing is a tab bar; the disabled item when nothing can be a target.
TEST_F(QBTInteractionTargetsTest, TargetListsByScreenInEditing)
{
    const QStringList screens{"- No target", "---", "First", "Second", "Tabs - Tab 1", "Tabs - Tab 2", "Tabs - Tab 3", "Pages"};
    struct Row {
        const char* name;
        QBTFragment* editing;
        QStringList titles;
    };
    const Row rows[] = {
        {"plain screen", project.first.get(), screens + QStringList{"---", "Switch 'Chooser'  Runtime target"}},
        {"drawer", drawer.get(), screens + QStringList{"---", "Switch 'Chooser'  Runtime target"}},
        {"tab bar", tabs.get(), screens},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        project.document->setFragmentInEditing(row.editing);
        editor()->setDocument(project.document.get());
        const ZWMenuModel menu = editor()->goToTargetsMenu({});
        EXPECT_EQ(menu.title(), QStringLiteral("<goToTargets>"));
        EXPECT_EQ(titlesOf(menu), row.titles);
        // Targets are tagged from 2500 and stand for their screen (and tab) or switch.
        EXPECT_EQ(menu.itemAt(2).tag(), 2500);
        const QVariantMap secondTab = menu.itemAt(5).representedObject().toMap();
        EXPECT_EQ(menu.itemAt(5).tag(), 2503);
        EXPECT_EQ(secondTab.value("name").toString(), QStringLiteral("Tabs - Tab 2"));
        EXPECT_EQ(ZWObjectFromVariant(secondTab.value("frag")), tabs);
        EXPECT_EQ(secondTab.value("tabIndex").toLongLong(), 2);
        EXPECT_FALSE(menu.itemAt(0).representedObject().isValid());
        if (row.editing != tabs.get()) {
            EXPECT_EQ(ZWObjectFromVariant(menu.itemAt(menu.count() - 1).representedObject()), project.chooser);
        }
    }

    // Only a drawer and a stencil, no switch: nothing to go to.
    const auto empty = QBTMakeEmptySampleDocument(QStringLiteral("Empty"), QStringLiteral("com.example.empty"));
    auto lone = QBTAddSampleScreen(*empty->appPatch(), QStringLiteral("Side"), 0);
    lone->setMenuFormat(QBTMenuFormatDrawer);
    QBTAddSampleStencil(*empty->appPatch(), QStringLiteral("Card"), QStringLiteral("card"), 1);
    empty->setFragmentInEditing(lone.get());
    QBTInteractionViewController alone;
    alone.setDocument(empty.get());
    EXPECT_EQ(titlesOf(alone.goToTargetsMenu({})), (QStringList{"- No target", "---", "[(No targets in this project)]"}));
}

// Choosing the second tab stores the tab bar with tab 2 and links the map to it; the refresh selects
// that tab again; one undo puts the old target and its link back.
TEST_F(QBTInteractionTargetsTest, ChoosingATabIsOneUndoStepThatRelinksTheMap)
{
    const QBTInteractEventDescriptorPtr action = showNext();
    ZWPopUpButton* targets = editor()->goToTargetSel();
    ASSERT_TRUE(targets->isVisible());
    EXPECT_EQ(targets->currentText(), QStringLiteral("Second"));
    EXPECT_TRUE(linked(*project.graph, "First", "Second"));

    ASSERT_TRUE(EditorUser::choosePopUpItem(targets, QStringLiteral("Tabs - Tab 2")));
    EditorSettle();
    EXPECT_EQ(action->targetInProject(), tabs);
    EXPECT_EQ(action->subtargetInfo().value(kQBTInteractEventSubtarget_TabIndex).toLongLong(), 2);
    EXPECT_EQ(editor()->goToTargetSel()->currentText(), QStringLiteral("Tabs - Tab 2"));
    EXPECT_TRUE(linked(*project.graph, "First", "Tabs"));
    EXPECT_FALSE(linked(*project.graph, "First", "Second"));
    EXPECT_EQ(project.document->changeCount(), 1);

    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(tapAction()->targetInProject(), project.second);
    EXPECT_FALSE(tapAction()->subtargetInfo().contains(kQBTInteractEventSubtarget_TabIndex));
    EXPECT_EQ(editor()->goToTargetSel()->currentText(), QStringLiteral("Second"));
    EXPECT_TRUE(linked(*project.graph, "First", "Second"));
    EXPECT_FALSE(linked(*project.graph, "First", "Tabs"));
    EXPECT_FALSE(undo()->canUndo());
}

// A multi-page target shows its page field (1 when no page is stored); a typed page within the pages is
// stored, others are refused and the field shows the stored page again.
TEST_F(QBTInteractionTargetsTest, PageOfAMultiPageTargetIsKeptWithinItsPages)
{
    ASSERT_TRUE(pages->exportsAsMultiPageScreen());
    ASSERT_EQ(pages->durationInClipPoints(), 4);
    showNext();
    EXPECT_FALSE(editor()->goToStorypointBox()->isVisible());
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->goToTargetSel(), QStringLiteral("Pages")));
    EditorSettle();
    EXPECT_EQ(tapAction()->targetInProject(), pages);
    ASSERT_TRUE(editor()->goToStorypointBox()->isVisible());
    ZWNumberScrubField* field = editor()->goToStorypoint();
    EXPECT_EQ(field->doubleValue(), 1.0);
    EXPECT_EQ(field->text(), QStringLiteral("1"));

    EditorUser::typeText(field, QStringLiteral("3"));
    EditorSettle();
    EXPECT_EQ(tapAction()->subtargetInfo().value(kQBTInteractEventSubtarget_StorypointIndex).toLongLong(), 3);
    EXPECT_EQ(tapAction()->targetInProject(), pages);
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    const int steps = project.document->changeCount();

    for (const char* refused : {"0", "5", "-2"}) {
        SCOPED_TRACE(refused);
        const ZWLogCapture log;
        EditorUser::typeText(field, QString::fromLatin1(refused));
        EditorSettle();
        EXPECT_EQ(tapAction()->subtargetInfo().value(kQBTInteractEventSubtarget_StorypointIndex).toLongLong(), 3);
        EXPECT_EQ(field->text(), QStringLiteral("3"));
        EXPECT_EQ(project.document->changeCount(), steps);
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(tapAction()->subtargetInfo().contains(kQBTInteractEventSubtarget_StorypointIndex));
    EXPECT_EQ(tapAction()->targetInProject(), pages);
}

// The transition item and the animation id stand for each other; switching animation off stores the
// empty id and disables the transitions, on again stores the default and shows "Default".
TEST_F(QBTInteractionTargetsTest, TransitionsAndAnimation)
{
    struct Row {
        const char* title;
        QString id;
        QString type;
    };
    const Row rows[] = {
        {"Flip horizontally", kQBTAnimateAction_Custom, "flip"},
        {"Fade", kQBTAnimateAction_FadeIn, {}},
        {"Page curl", kQBTAnimateAction_Custom, "curl"},
        {"Default", kQBTAnimateAction_Default, {}},
    };
    showNext();
    ZWPopUpButton* transitions = editor()->goToTransitionSel();
    EXPECT_EQ(titlesOf(transitions->menuModel()), (QStringList{"Default", "Flip horizontally", "Fade", "Page curl"}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(EditorUser::choosePopUpItem(transitions, QString::fromLatin1(row.title)));
        EditorSettle();
        EXPECT_EQ(tapAction()->animationId(), row.id);
        EXPECT_EQ(tapAction()->animationProperties().value("customTransitionType").toString(), row.type);
        EXPECT_EQ(transitions->currentText(), QString::fromLatin1(row.title));
    }
    ASSERT_TRUE(EditorUser::choosePopUpItem(transitions, QStringLiteral("Page curl")));
    EditorSettle();

    QAbstractButton* animate = editor()->goToAnimationButton();
    ASSERT_TRUE(animate->isChecked());
    click(animate);
    EditorSettle();
    EXPECT_EQ(tapAction()->animationId(), QString());
    EXPECT_FALSE(animate->isChecked());
    EXPECT_FALSE(transitions->isEnabled());
    click(animate);
    EditorSettle();
    EXPECT_EQ(tapAction()->animationId(), kQBTAnimateAction_Default);
    EXPECT_TRUE(transitions->isEnabled());
    EXPECT_EQ(transitions->currentText(), QStringLiteral("Default"));

    // The navigation stack box, and one undo per click.
    QAbstractButton* stack = editor()->goToAddOnTopNavigationStackButton();
    EXPECT_FALSE(stack->isChecked());
    click(stack);
    EditorSettle();
    EXPECT_EQ(tapAction()->screenStackOperation(), quint64(QBTScreenStackOperationPush));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->screenStackOperation(), quint64(QBTScreenStackOperationReplace));
    EXPECT_FALSE(stack->isChecked());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->animationId(), QString());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(tapAction()->animationId(), kQBTAnimateAction_Custom);
    EXPECT_EQ(transitions->currentText(), QStringLiteral("Page curl"));
}

// After a send to a web service: "- No target" clears the stored screen, a switch item changes nothing
// and is never shown as the stored one.
TEST_F(QBTInteractionTargetsTest, ScreensAfterASend)
{
    const QBTInteractEventDescriptorPtr action = tapAction();
    action->setEventAction(QBTInteractEventActionSendData);
    action->setSendDataTarget(QBTSendDataTargetWebService);
    action->setTargetInProject(nullptr);
    showNext();
    ZWPopUpButton* success = editor()->afterSendSuccessGoToTargetSel();
    ZWPopUpButton* failure = editor()->afterSendFailureGoToTargetSel();
    ASSERT_TRUE(success->isVisible());
    EXPECT_EQ(success->currentText(), QStringLiteral("- No target"));
    // Both pop-ups are in front where they lie, so a click there reaches them and not the tab.
    for (ZWPopUpButton* popup : {success, failure}) {
        QWidget* top = popup->window();
        QWidget* hit = top->childAt(popup->mapTo(top, popup->rect().center()));
        EXPECT_TRUE(hit == popup || popup->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
    }

    ASSERT_TRUE(EditorUser::choosePopUpItem(success, QStringLiteral("Second")));
    ASSERT_TRUE(chooseUnderTab(failure, QStringLiteral("Tabs - Tab 3")));
    EditorSettle();
    EXPECT_EQ(action->postActionTargetInProject_onSuccess(), project.second);
    EXPECT_EQ(action->postActionTargetInProject_onFailure(), tabs);
    EXPECT_EQ(success->currentText(), QStringLiteral("Second"));
    // The tab bar matches by screen: its first tab stands for it.
    EXPECT_EQ(failure->currentText(), QStringLiteral("Tabs - Tab 1"));

    ASSERT_TRUE(chooseUnderTab(success, QStringLiteral("Switch 'Chooser'  Runtime target")));
    EditorSettle();
    EXPECT_EQ(action->postActionTargetInProject_onSuccess(), project.second);
    EXPECT_EQ(success->currentText(), QStringLiteral("Second"));

    ASSERT_TRUE(chooseUnderTab(success, QStringLiteral("- No target")));
    EditorSettle();
    EXPECT_EQ(action->postActionTargetInProject_onSuccess(), nullptr);
    EXPECT_EQ(success->currentText(), QStringLiteral("- No target"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(action->postActionTargetInProject_onSuccess(), project.second);
    EXPECT_EQ(success->currentText(), QStringLiteral("Second"));
}

// The target chosen in the editor is the screen both exported apps open.
TEST_F(QBTInteractionTargetsTest, ExportedAppsOpenTheChosenTarget)
{
    BrevaneInitialize(0, 0, nullptr);
    showNext();
    ASSERT_TRUE(EditorUser::choosePopUpItem(editor()->goToTargetSel(), QStringLiteral("Tabs - Tab 2")));
    EditorSettle();
    ASSERT_EQ(tapAction()->targetInProject(), tabs);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QVariantMap settings = project.document->exportSettings();
    QMap<QString, QString> written;
    for (const auto kind : {QBTDocumentWindowController::ExportTarget::IOS, QBTDocumentWindowController::ExportTarget::Android}) {
        const QString target = folder.path() + (kind == QBTDocumentWindowController::ExportTarget::IOS ? "/iOS" : "/Android");
        ASSERT_TRUE(QDir().mkpath(target));
        const std::unique_ptr<QBTAppExporter> exporter = QBTDocumentWindowController::makeDefaultExporter(kind, settings);
        ZWError error;
        ASSERT_TRUE(exporter->writeAppPatch(*project.graph, target, {}, false, project.document->filePath(), &error))
            << error.description.toStdString();
    }
    const QMap<QString, QByteArray> files = PlinthFilesBelow(folder.path());
    QString java, objC;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("/FirstFragment.java")))
            java = QString::fromUtf8(it.value());
        if (it.key().endsWith(QLatin1String("FirstViewController.m")))
            objC = QString::fromUtf8(it.value());
    }
    ASSERT_FALSE(java.isEmpty());
    ASSERT_FALSE(objC.isEmpty());
    EXPECT_TRUE(java.contains(QStringLiteral("new Intent(getActivity(), TabsActivity.class)"))) << java.toStdString();
    // The app counts its tabs from 0: the second tab is 1.
    EXPECT_TRUE(java.contains(QStringLiteral("intent.putExtra(\"tabIndex\", 1);"))) << java.toStdString();
    EXPECT_FALSE(java.contains(QStringLiteral("SecondActivity.class"))) << java.toStdString();
    EXPECT_TRUE(objC.contains(QStringLiteral("TabsViewController"))) << objC.toStdString();
    EXPECT_FALSE(objC.contains(QStringLiteral("SecondViewController"))) << objC.toStdString();
}
