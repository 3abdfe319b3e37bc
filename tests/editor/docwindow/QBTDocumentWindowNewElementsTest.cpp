// The project window's new things, driven as a user drives them: the name prompts typed into and
// confirmed, the default elements of a new screen answered in their alert, new elements added to the
// screen in editing, and Ctrl+Z / Ctrl+Shift+Z through the main menu.

#include "DocWindowTestDoubles.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerGroup.h"
#include "QBTDataSlotNode.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTLayoutRule.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMainMenu.h"
#include "QBTMenuFragment.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"
#include "ZWStyledOval.h"
#include "ZWUndoManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A project window over the small project, with the application's document controller and main menu,
// so that Ctrl+Z and Ctrl+Shift+Z reach the document's undo manager as they do in the application.
class NewElements : public DocWindowTest {
protected:
    // Builds a document controller and a main menu around the project and installs the menu
    // globally. It shows and activates the window so key clicks reach the menu's shortcuts, and
    // collects the userInfo of each modified notification about the graph.
    void SetUp() override
    {
        DocWindowTest::SetUp();
        m_project = std::make_unique<EditorSmallProject>();
        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        // `install` returns the menu it replaces, and TearDown puts that menu back.
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        m_documents->addDocument(m_project->document);
        m_controller = showWindow(*m_project->document);
        ASSERT_TRUE(m_controller);
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        // The token keeps the observation alive; it is dropped first in TearDown, before the
        // fixture the callback writes into goes away.
        m_modified = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph()), [this](const ZWNotification& note) {
                m_notes.append(note.userInfo());
            });
    }
    void TearDown() override
    {
        m_modified = ZWNotificationToken();
        QBTMainMenu::install(m_previousMenu);
        // The window goes with its document.
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_project.reset();
        DocWindowTest::TearDown();
    }

    // The graph is a raw pointer owned by `m_project`, so it is valid only until TearDown resets
    // the project.
    QBTAppPatch* graph() const { return m_project->graph; }
    QBTDocument& document() const { return *m_project->document; }
    // A closed prompt gives the project window back its keys.
    void activateProjectWindow()
    {
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
    }
    void undoKey()
    {
        activateProjectWindow();
        // Ctrl+Z goes through the main menu's undo action to the document's undo manager.
        // `EditorSettle` lets the resulting work finish before the caller checks.
        EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
    }
    void redoKey()
    {
        activateProjectWindow();
        EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EditorSettle();
    }
    QString undoTitle()
    {
        activateProjectWindow();
        // The titles are refreshed before they are read, so the text follows the undo stack as it
        // is now.
        m_menu->updateUndoTitles();
        return m_menu->action(QStringLiteral("undo:"))->text();
    }
    // Types `name` into the data-slot prompt and clicks its create button.
    void answerDataSlotPrompt(const QString& name)
    {
        // This is null when no prompt is open, so the ASSERT stops the test before the field is
        // used.
        QBTCreateDataSlotPromptWindowController* prompt = m_controller->createDataSlotPrompt();
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(prompt->window()->isVisible());
        // The name is typed and followed by Tab before the create button is clicked.
        EditorUser::typeText(prompt->slotNameField(), name, Qt::Key_Tab);
                EditorInput::click(prompt->createButton(), QPointF(prompt->createButton()->rect().center()));
        EditorSettle();
    }
    QList<std::shared_ptr<QBTDataSlotNode>> dataSlots() const { return graph()->dataSlots(); }
    // Opens the screen as the project map does and lets the scheduled offers run.
    void openScreen(QBTFragment& screen)
    {
        // The will-change and did-change calls bracket the switch the way the project map does it.
        // The run loop then turns for 0.8 so the offers the switch schedules, such as the
        // default-elements alert, get to run.
        m_controller->fragmentInEditingWillChange();
        document().setFragmentInEditing(&screen);
        m_controller->fragmentInEditingDidChange();
        ZWRunLoop::runFor(0.8);
        EditorSettle();
    }

    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::unique_ptr<EditorSmallProject> m_project;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    ZWNotificationToken m_modified;
    QList<QVariantMap> m_notes;
};

TEST_F(NewElements, TheDataSlotPromptMakesASlotThatUndoTakesAwayAndRedoPutsBack)
{
    std::optional<std::shared_ptr<QBTDataSlotNode>> completed;
    m_controller->showCreateDataSlotPromptWithCompletionHandler(
        [&](const std::shared_ptr<QBTDataSlotNode>& slot) { completed = slot; });
    QBTCreateDataSlotPromptWindowController* prompt = m_controller->createDataSlotPrompt();
    ASSERT_TRUE(prompt);
    // The prompt is modal to the project window and parented to it.
    EXPECT_EQ(prompt->window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(prompt->window()->parentWidget(), m_controller->window());
    answerDataSlotPrompt(QStringLiteral("score"));

    ASSERT_TRUE(completed.has_value());
    const std::shared_ptr<QBTDataSlotNode> slot = *completed;
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->name(), QStringLiteral("score"));
    // A new slot is placed at (100, 100) and has no comment.
    EXPECT_EQ(slot->centerPoint(), QPointF(100, 100));
    EXPECT_EQ(slot->userComment(), QString());
    EXPECT_TRUE(dataSlots().contains(slot));
    // Once answered, the prompt is dropped, so a later prompt starts fresh.
    EXPECT_EQ(m_controller->createDataSlotPrompt(), nullptr) << "the prompt is released when it ends";
    ASSERT_FALSE(m_notes.isEmpty());
    // The last modified notification names the new slot as its `modifiedNode`.
    EXPECT_EQ(ZWObjectFromVariant<QBTDataSlotNode>(m_notes.last().value(QStringLiteral("modifiedNode"))), slot);
    EXPECT_TRUE(document().isDocumentEdited());
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo New Data Slot"));

    undoKey();
    EXPECT_FALSE(dataSlots().contains(slot));
    EXPECT_EQ(graph()->nodeNamed(QStringLiteral("score")), nullptr);
    // Undoing the only step takes the change count back, so the document is no longer edited.
    EXPECT_FALSE(document().isDocumentEdited());
    redoKey();
    // Redo restores the very same node object, position included, and does not make a copy.
    EXPECT_TRUE(dataSlots().contains(slot)) << "redo puts the same node back";
    EXPECT_EQ(slot->centerPoint(), QPointF(100, 100));

    // A second "score" gets the graph's unique variant.
    completed.reset();
    m_controller->showCreateDataSlotPromptWithCompletionHandler(
        [&](const std::shared_ptr<QBTDataSlotNode>& made) { completed = made; });
    answerDataSlotPrompt(QStringLiteral("score"));
    ASSERT_TRUE(completed.has_value() && *completed);
    // "score" is taken, so the graph makes the name unique as "score 2".
    EXPECT_EQ((*completed)->name(), QStringLiteral("score 2"));
}

TEST_F(NewElements, CancellingOrABlankNameMakesNothingAndCompletesWithNone)
{
    enum class End { CancelButton, Escape, Confirm };
    struct Case {
        const char* what;
        QString typed;
        End end;
    };
    const QList<Case> cases = {
        {"cancel button", QStringLiteral("score"), End::CancelButton},
        {"escape", QStringLiteral("score"), End::Escape},
        {"blanks", QStringLiteral("   "), End::Confirm},
        {"empty", QString(), End::Confirm},
    };
    // The node count before any case, against which every case is compared.
    const qsizetype nodes = graph()->allNodes().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        // `completed` starts out non-null, so the null check below proves the handler was given
        // none, not merely that it was never called.
        std::shared_ptr<QBTDataSlotNode> completed = std::make_shared<QBTDataSlotNode>();
        m_controller->showCreateDataSlotPromptWithCompletionHandler([&](const std::shared_ptr<QBTDataSlotNode>& slot) {
            ++calls;
            completed = slot;
        });
        QBTCreateDataSlotPromptWindowController* prompt = m_controller->createDataSlotPrompt();
        ASSERT_TRUE(prompt);
        EditorUser::typeText(prompt->slotNameField(), c.typed, Qt::Key_Tab);
        if (c.end == End::CancelButton)
            EditorInput::click(prompt->cancelButton(), QPointF(prompt->cancelButton()->rect().center()));
        else if (c.end == End::Escape)
            EditorInput::keyClick(prompt->slotNameField(), Qt::Key_Escape);
        else
            EditorInput::click(prompt->createButton(), QPointF(prompt->createButton()->rect().center()));
        EditorSettle();
        // Exactly one completion per prompt, whichever way the prompt ended.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(completed, nullptr);
        EXPECT_EQ(graph()->allNodes().size(), nodes);
        // No undo step was registered, and the document stays unedited.
        EXPECT_FALSE(document().undoManager()->canUndo());
        EXPECT_FALSE(document().isDocumentEdited());
    }

    // A second prompt replaces the first: only the second's completion hears the answer.
    int firstCalls = 0;
    int secondCalls = 0;
    m_controller->showCreateDataSlotPromptWithCompletionHandler([&](const std::shared_ptr<QBTDataSlotNode>&) { ++firstCalls; });
    // The `QPointer` becomes null if the first dialog is deleted, so the check below accepts
    // either a deleted or a hidden dialog.
    QPointer<QDialog> firstDialog = m_controller->createDataSlotPrompt()->window();
    m_controller->showCreateDataSlotPromptWithCompletionHandler([&](const std::shared_ptr<QBTDataSlotNode>&) { ++secondCalls; });
    EditorSettle();
    EXPECT_TRUE(!firstDialog || !firstDialog->isVisible());
    answerDataSlotPrompt(QStringLiteral("lives"));
    // The replaced prompt's handler never runs, not even with none.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(graph()->nodeNamed(QStringLiteral("lives")));
}

TEST_F(NewElements, ThePropertyPromptHandsTheNameBackOrMakesASlot)
{
    struct Case {
        const char* what;
        bool box;
        bool cancel;
    };
    for (const Case& c : {Case{"box off", false, false}, Case{"box on", true, false}, Case{"cancelled", true, true}}) {
        SCOPED_TRACE(c.what);
        // The name is the case text with spaces replaced by underscores, for example "box off"
        // becomes "box_off".
        const QString name = QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QStringList properties = graph()->userCreatedReactProperties();
        const qsizetype nodes = graph()->allNodes().size();
        std::optional<QBTDocumentWindowController::PropertyPromptResult> result;
        m_controller->showCreatePropertyPromptWithCompletionHandler(
            [&](const QBTDocumentWindowController::PropertyPromptResult& made) { result = made; });
        QBTCreatePropertyPromptWindowController* prompt = m_controller->createPropertyPrompt();
        ASSERT_TRUE(prompt);
        EditorUser::typeText(prompt->propertyNameField(), name, Qt::Key_Tab);
        if (c.box)
            EditorInput::click(prompt->createDataSlotCheckbox(), QPointF(8, prompt->createDataSlotCheckbox()->height() / 2));
        EXPECT_EQ(prompt->createDataSlotCheckbox()->isChecked(), c.box);
        QPushButton* button = c.cancel ? prompt->cancelButton() : prompt->createButton();
        EditorInput::click(button, QPointF(button->rect().center()));
        EditorSettle();
        ASSERT_TRUE(result.has_value());
        if (c.cancel) {
            // Cancelling yields the empty alternative and changes neither the nodes nor the
            // properties.
            EXPECT_TRUE(std::holds_alternative<std::monostate>(*result));
            EXPECT_EQ(graph()->allNodes().size(), nodes);
            EXPECT_EQ(graph()->userCreatedReactProperties(), properties);
        } else if (c.box) {
            // With the box ticked, a data slot of that name is made and no property is added.
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<QBTDataSlotNode>>(*result));
            const auto slot = std::get<std::shared_ptr<QBTDataSlotNode>>(*result);
            ASSERT_TRUE(slot);
            EXPECT_EQ(slot->name(), name);
            EXPECT_TRUE(dataSlots().contains(slot));
            EXPECT_EQ(graph()->userCreatedReactProperties(), properties);
        } else {
            // With the box clear, only the name comes back and a property is added without a node,
            // as its own undo step.
            ASSERT_TRUE(std::holds_alternative<QString>(*result));
            EXPECT_EQ(std::get<QString>(*result), name);
            EXPECT_EQ(graph()->allNodes().size(), nodes) << "no node for a property alone";
            EXPECT_EQ(graph()->userCreatedReactProperties(), properties + QStringList{name});
            EXPECT_EQ(undoTitle(), QStringLiteral("Undo New Property"));
            undoKey();
            EXPECT_EQ(graph()->userCreatedReactProperties(), properties);
            redoKey();
            EXPECT_EQ(graph()->userCreatedReactProperties(), properties + QStringList{name});
        }
    }
}

TEST_F(NewElements, APromptWithoutAWindowSaysSoAndRunsModalToTheApplication)
{
    // This controller has a document but has never shown a window, so its prompt has no parent.
    QBTDocumentWindowController windowless(document());
    ZWLogCapture log;
    windowless.showCreatePropertyPromptWithCompletionHandler([](const QBTDocumentWindowController::PropertyPromptResult&) {});
    ASSERT_TRUE(windowless.createPropertyPrompt());
    EXPECT_TRUE(log.contains(QStringLiteral("no parent window")));
    // With no parent window, the prompt is modal to the whole application instead.
    EXPECT_EQ(windowless.createPropertyPrompt()->window()->windowModality(), Qt::ApplicationModal);
    // Cancelling from code ends the prompt; after settling, the controller no longer holds it.
    windowless.createPropertyPrompt()->cancelAction();
    EditorSettle();
    EXPECT_EQ(windowless.createPropertyPrompt(), nullptr);
}

// --- default elements

// The names of the group's containers, in order.
QStringList namesIn(const QBTClipContainerGroup& group)
{
    QStringList names;
    for (const QBTClipContainerPtr& container : group.contents())
        names.append(container->name());
    return names;
}

TEST_F(NewElements, AddTwoButtonsOnANewTabBarIsOneUndoStep)
{
    // The localization sheet is needed so that the new buttons can report to it.
    if (!graph()->localizationSheet())
        graph()->addNode(std::make_shared<QBTLocalizationSheetNode>());
    QBTLocalizationSheetNode* sheet = graph()->localizationSheet();
    ASSERT_TRUE(sheet);
    auto tabs = std::make_shared<QBTMenuFragment>(QStringLiteral("Tabs"));
    tabs->makeDefaultClipContainers();
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    graph()->addNode(tabs);
    // The tab-bar screen is marked to ask about default elements the first time it is opened.
    tabs->setAskUserAboutDefaultElementsOnOpen(true);
    const QBTClipContainerGroupPtr group = tabs->clipContainerGroups().value(0);
    ASSERT_TRUE(group);
    const QList<QBTClipContainerPtr> before = group->contents();
    EditorSettle();
    // The undo stack and the notes collected during setup are cleared, so only the work the alert
    // triggers is measured.
    document().undoManager()->removeAllActions();
    m_notes.clear();

    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Index 1 picks "Add 2 Buttons" from the three buttons checked below.
    prompter->answerButton(1);
    ZWPrompter::Scope scope(prompter);
    // Opening the screen runs the scheduled offer, which raises the alert.
    openScreen(*tabs);
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records().first().alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("Should we add some buttons into the tab bar?"));
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Add 3 Buttons"), QStringLiteral("Add 2 Buttons"),
                                          QStringLiteral("No, Don't Add")}));

    const QList<QBTClipContainerPtr> after = group->contents();
    // Two containers are added to the group's existing ones.
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after.mid(0, before.size()), before) << "the buttons go to the end of their group";
    QList<QBTClipContainerPtr> added = after.mid(before.size());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("Button %1").arg(i + 1);
        EXPECT_EQ(added[i]->name(), name);
        const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(added[i]));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->buttonStyle(), 2u);
        EXPECT_EQ(button->iconPosition(), 2u);
        ASSERT_TRUE(button->textNode());
        EXPECT_EQ(button->textNode()->text(), name);
        ASSERT_TRUE(button->iconLayer());
        const std::shared_ptr<VivuShapeLayer> icon = button->innerIconShapeLayer();
        ASSERT_TRUE(icon && icon->shapesNode());
        const QList<ZWStyledShapePtr> shapes = icon->shapesNode()->shapes();
        ASSERT_EQ(shapes.size(), 1);
        const auto oval = std::dynamic_pointer_cast<ZWStyledOval>(shapes.first());
        ASSERT_TRUE(oval);
        const KMRect rect = oval->kmRect();
        // Each icon is a single 50 by 50 oval at the origin.
        EXPECT_EQ(QRectF(rect.x, rect.y, rect.w, rect.h), QRectF(0, 0, 50, 50));
        // Filled; its colour is the button's to tint.
        EXPECT_EQ(oval->fillStyle(), 1u);
    }
    // The tab bar places and sizes its buttons side by side.
    const QRectF left = QBTElementOfClipContainer(added[0])->layoutFrame();
    const QRectF right = QBTElementOfClipContainer(added[1])->layoutFrame();
    // The two buttons sit side by side, touching within a point, and have equal widths within a
    // point.
    EXPECT_GT(left.width(), 0);
    EXPECT_NEAR(left.right(), right.left(), 1.0);
    EXPECT_NEAR(left.width(), right.width(), 1.0);
    // The sheet hears of each button (the buttons' own text edits tell it too), then the screen changes
    // app-wide, last.
    QStringList order;
    // Notes on the sheet marked as outside the editor count as "sheet". Notes on the tab screen
    // flagged as an app-wide visual change count as "screen"; all other notes are ignored.
    for (const QVariantMap& note : m_notes) {
        const ZWObjectPtr node = ZWObjectFromVariant(note.value(QStringLiteral("modifiedNode")));
        if (node.get() == static_cast<ZWObject*>(sheet) && note.value(QStringLiteral("modifiedOutsideEditor")).toBool())
            order.append(QStringLiteral("sheet"));
        else if (node == tabs && note.value(QStringLiteral("isAppWideVisualPropertyChange")).toBool())
            order.append(QStringLiteral("screen"));
    }
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.last(), QStringLiteral("screen"));
    EXPECT_EQ(order.count(QStringLiteral("screen")), 1);
    // At least one sheet note per button, two in all.
    EXPECT_GE(order.count(QStringLiteral("sheet")), 2);
    for (const QBTClipContainerPtr& container : added)
        EXPECT_TRUE(sheet->hasLocalizationDataForClip(*QBTElementOfClipContainer(container))) << container->name().toStdString();
    EXPECT_TRUE(document().isDocumentEdited());
    // Adding both buttons forms a single undo step.
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo Add Buttons"));

    undoKey();
    // Undo restores the exact container list and removes both buttons from the screen.
    EXPECT_EQ(group->contents(), before);
    EXPECT_FALSE(tabs->clipContainers().contains(added[0]) || tabs->clipContainers().contains(added[1]));
    EXPECT_FALSE(document().isDocumentEdited());
    redoKey();
    // Redo appends the same container objects again, after the original ones.
    EXPECT_EQ(group->contents(), before + added) << "redo puts the same containers back in place";
    EXPECT_TRUE(tabs->clipContainers().contains(added[1]));

    // "No, Don't Add" adds nothing and registers nothing.
    const QStringList names = namesIn(*group);
    const QString title = undoTitle();
    // Index 2 is "No, Don't Add". The prompt is called directly, without reopening the screen.
    prompter->answerButton(2);
    m_controller->_promptForDefaultElements(tabs.get());
    EXPECT_EQ(namesIn(*group), names);
    // An unchanged undo title shows that no step was registered.
    EXPECT_EQ(undoTitle(), title);
}

TEST_F(NewElements, APlainScreensBackgroundAnswerReachesTheBackgroundCommand)
{
    // Each call to the background maker records the sender it was given.
    QList<QObject*> made;
    QBTDocumentWindowController::setDefaultBackgroundShapeMaker(
        [&](QBTDocumentWindowController& controller, QObject* sender) {
            EXPECT_EQ(&controller, m_controller.get());
            made.append(sender);
        });
    // In the two-button alert, answer 1 is "No, Don't Add" and answer 0 is "Yes, Add Background".
    // Only the second round therefore calls the maker, and it records one null sender.
    for (const int answer : {1, 0}) {
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(answer);
        ZWPrompter::Scope scope(prompter);
        // The second screen of the project is a plain screen, so it is offered the background
        // alert.
        m_controller->_promptForDefaultElements(m_project->second.get());
        ASSERT_EQ(prompter->records().size(), 1);
        EXPECT_EQ(prompter->records().first().alert.buttons,
                  (QStringList{QStringLiteral("Yes, Add Background"), QStringLiteral("No, Don't Add")}));
    }
    QBTDocumentWindowController::setDefaultBackgroundShapeMaker(nullptr);
    EXPECT_EQ(made, (QList<QObject*>{nullptr})) << "only \"Yes, Add Background\" makes one, with no sender";
}

// --- one new element

// A loaded plug-in whose script defines `functions`, noting the ones that ran.
class TestElementPlugin : public ZWObject, public QBTScriptedPluginTraits {
    ZW_OBJECT(TestElementPlugin, ZWObject)
public:
    // The functions the script defines, and the ones that were run, in the order they ran.
    QStringList functions;
    QStringList ran;
    QString packageIdentifier() const override { return QStringLiteral("com.example.plugin.gauge"); }
};
ZW_DEFINE_CLASS(TestElementPlugin, ZWObject)

// The plug-in element as the scripted element behaves to the window: it binds to its plug-in and runs
// the functions its script defines.
class TestPluginClip : public QBTClipBaseElement, public QBTPluginClipInitializing, public QBTPluginScriptFunctionRunning {
    ZW_OBJECT(TestPluginClip, QBTClipBaseElement)
public:
    std::shared_ptr<TestElementPlugin> plugin;
    // Binding fails if the loaded object is not a `TestElementPlugin`.
    bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& loaded) override
    {
        initWithName(name);
        plugin = std::dynamic_pointer_cast<TestElementPlugin>(loaded);
        return plugin != nullptr;
    }
    // A function the script does not define is skipped without a trace, matching
    // "IgnoringIfNotExists".
    void runScriptFunctionIgnoringIfNotExists(const QString& name) override
    {
        if (plugin && plugin->functions.contains(name))
            plugin->ran.append(name);
    }
};
ZW_DEFINE_CLASS(TestPluginClip, QBTClipBaseElement)

class OnePluginRegistry : public QBTPluginRegistry {
public:
    std::shared_ptr<TestElementPlugin> plugin = std::make_shared<TestElementPlugin>();
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        // Only the plug-in's own identifier finds it; any other identifier gets null, which is
        // what the missing-plug-in case relies on.
        return identifier == plugin->packageIdentifier() ? plugin : nullptr;
    }
};

// What the canvas calls when an element is drawn or dropped.
QBTClipContainerPtr addAsTheCanvasDoes(QBTCanvasViewControllerDelegate& window, const QString& className,
                                       const QString& name, const QString& plugin = QString())
{
    // Calls through the canvas's delegate interface, not through the controller's own type.
    return window.addClipContainerWithClipClass(className, plugin, name, false);
}

TEST_F(NewElements, ANewElementGetsAUniqueNameAndTheScreensLayoutRules)
{
    document().setFragmentInEditing(m_project->first.get());
    const QBTClipContainerPtr container = addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"),
                                                             QStringLiteral("NEXT Button"));
    ASSERT_TRUE(container);
    // The existing name differs only in case, so the new element gets the suffix " 2".
    EXPECT_EQ(container->name(), QStringLiteral("NEXT Button 2")) << "\"Next button\" is taken, whatever the case";
    EXPECT_TRUE(m_project->first->clipContainers().contains(container));
    const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
    ASSERT_TRUE(std::dynamic_pointer_cast<QBTButtonClip>(element));
    EXPECT_TRUE(element->isNewlyCreated());
    EXPECT_FALSE(element->followsLayoutFlow());
    // A free element is pinned to the screen at its top and left edges.
    for (const quint64 edge : {QBTLayoutEdgeTop, QBTLayoutEdgeLeft}) {
        const QBTLayoutRulePtr rule = element->priorityRuleForEdge(edge);
        ASSERT_TRUE(rule) << edge;
        EXPECT_EQ(rule->constrainer(), QBTLayoutConstrainerScreen);
    }
    EditorSettle();
    // Adding an element registers no undo step of its own.
    EXPECT_FALSE(document().undoManager()->canUndo()) << "the caller registers the step";

    // Bad input makes nothing and says why.
    ZWLogCapture log;
    // An unknown class name returns null and logs the class.
    EXPECT_EQ(addAsTheCanvasDoes(*m_controller, QStringLiteral("NoSuchClip"), QStringLiteral("x")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("unknown element class 'NoSuchClip'")));
    // A known class paired with a plug-in id that is not loaded also returns null.
    EXPECT_EQ(addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"), QStringLiteral("x"),
                                 QStringLiteral("com.example.missing")),
              nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no loaded plug-in 'com.example.missing'")));
    // With no screen in editing, there is nowhere to add, so the result is null.
    document().setFragmentInEditing(nullptr);
    EXPECT_EQ(addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"), QStringLiteral("x")), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no screen in editing")));
}

TEST_F(NewElements, InAFlowGroupANewElementFollowsTheFlowAndExtendsIt)
{
    auto flow = std::make_shared<QBTMenuFragment>(QStringLiteral("Flow"));
    flow->makeDefaultClipContainers();
    graph()->addNode(flow);
    ASSERT_FALSE(flow->clipContainerGroups().isEmpty());
    // The first group is switched to place its clips in the layout flow before any element is
    // added.
    flow->clipContainerGroups().first()->setPlacesClipsInLayoutFlow(true);
    document().setFragmentInEditing(flow.get());
    QList<QBTClipBaseElementPtr> elements;
    for (const QString& name : {QStringLiteral("upper"), QStringLiteral("lower")}) {
        const QBTClipContainerPtr container = addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"), name);
        ASSERT_TRUE(container);
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        EXPECT_TRUE(element->followsLayoutFlow());
        EXPECT_TRUE(element->contributesToLayoutFlow());
        const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop);
        ASSERT_TRUE(top);
        // The element's top edge follows the bottom edge of the element before it in the flow.
        EXPECT_EQ(top->constrainer(), QBTLayoutConstrainerLayoutFlow);
        EXPECT_EQ(top->constrainingEdge(), QBTLayoutEdgeBottom);
        // A fixed content size of 100 by 40 gives the layout real heights to stack.
        element->setContentSizeInPoints(QSizeF(100, 40));
        elements.append(element);
    }
    flow->performClipLayoutForFormat(flow->defaultScreenFormat());
    // Each follows the other in the flow: one starts where the other ends.
    const QRectF a = elements[0]->layoutFrame();
    const QRectF b = elements[1]->layoutFrame();
    ASSERT_GT(a.height(), 0);
    // The two elements are sorted by their top edge, so the check holds in either order.
    const QRectF& higher = a.top() < b.top() ? a : b;
    const QRectF& lower = a.top() < b.top() ? b : a;
    // The lower element starts where the higher one ends, within half a point.
    EXPECT_NEAR(lower.top(), higher.bottom(), 0.5);
}

TEST_F(NewElements, OnAThreePageScreenANewElementSpansEveryPage)
{
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    graph()->addNode(pages);
    document().setFragmentInEditing(pages.get());
    const QBTClipContainerPtr first = addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"), QStringLiteral("a"));
    ASSERT_TRUE(first);
    // Stretching the first element to 3 clip points makes the screen 3 long.
    QBTElementOfClipContainer(first)->setDurationInClipPoints(3);
    ASSERT_EQ(pages->durationInClipPoints(), 3);
    const QBTClipContainerPtr second = addAsTheCanvasDoes(*m_controller, QStringLiteral("QBTButtonClip"), QStringLiteral("b"));
    ASSERT_TRUE(second);
    // The second element, and its container, take the screen's full length of 3.
    EXPECT_EQ(QBTElementOfClipContainer(second)->durationInClipPoints(), 3);
    EXPECT_EQ(second->durationInClipPoints(), 3);
}

TEST_F(NewElements, APluginElementRunsOnCreatePluginOnlyWhenItsScriptHasIt)
{
    // Registering the class lets the name "TestPluginClip" resolve when the element is created.
    ZWClassRegistry::shared().registerClass<TestPluginClip>();
    OnePluginRegistry registry;
    QBTPluginRegistry* previous = QBTPluginRegistry::shared();
    // The test registry replaces the shared one, and the previous registry is restored at the end.
    QBTPluginRegistry::setShared(&registry);
    document().setFragmentInEditing(m_project->first.get());
    for (const bool defined : {false, true}) {
        SCOPED_TRACE(defined ? "defined" : "not defined");
        registry.plugin->functions = defined ? QStringList{QStringLiteral("onCreatePlugin")} : QStringList{};
        registry.plugin->ran.clear();
        const QBTClipContainerPtr container = addAsTheCanvasDoes(
            *m_controller, QStringLiteral("TestPluginClip"), QStringLiteral("Gauge"), registry.plugin->packageIdentifier());
        // The element is made whether or not the script defines `onCreatePlugin`.
        ASSERT_TRUE(container) << "the container comes back either way";
        const auto element = std::dynamic_pointer_cast<TestPluginClip>(QBTElementOfClipContainer(container));
        ASSERT_TRUE(element);
        EXPECT_EQ(element->plugin, registry.plugin);
        // `onCreatePlugin` is run only in the round where the script defines it.
        EXPECT_EQ(registry.plugin->ran, defined ? QStringList{QStringLiteral("onCreatePlugin")} : QStringList{});
    }
    QBTPluginRegistry::setShared(previous);
}

} // namespace
