// The script console beside a project window, driven as a user drives it: elements selected as the
// panes announce a selection, keys typed into its editor and command line, its Save button clicked,
// Ctrl+Z pressed in the project window, and its trace view read from a grab.

#include "DocWindowTestDoubles.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTGraphicClip.h"
#include "QBTMainMenu.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptCommandLineWindowController.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedShapePainter.h"
#include "QBTSingleClipContainer.h"
#include "VivuDocumentServices.h"
#include "ZWBatchPrompter.h"
#include "ZWJSTrace.h"
#include "ZWNotification.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

namespace scriptconsole_test {

// A graphic element on `screen` whose shapes a hatched-fill painter draws.
std::shared_ptr<QBTGraphicClip> addPaintedGraphic(QBTMenuFragment& screen, const QString& name)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTGraphicClip::staticClassInfo());
    screen.addClipContainer(container);
    auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(container->clip());
    if (!graphic)
        return nullptr;
    graphic->setContentSizeInPoints(QSizeF(40, 40));
    const auto plugin = QBTScriptedPlugin::pluginWithURL(
        QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Hatched Fill.plugin")));
    auto painter = std::make_shared<QBTScriptedShapePainter>();
    if (!plugin || !painter->initWithNameAndPlugin(name + QStringLiteral(" ink"), plugin))
        return nullptr;
    graphic->setScriptedShapePainter(painter);
    return graphic;
}

// A dial-gauge plug-in element on `screen`.
std::shared_ptr<QBTScriptedClip> addGauge(QBTMenuFragment& screen)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("gauge"),
                                                                    &QBTScriptedClip::staticClassInfo());
    auto gauge = std::dynamic_pointer_cast<QBTScriptedClip>(container->clip());
    const auto plugin = QBTScriptedPlugin::pluginWithURL(
        QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Dial Gauge.plugin")));
    if (!gauge || !plugin || !gauge->initWithNameAndPlugin(QStringLiteral("gauge"), plugin))
        return nullptr;
    screen.addClipContainer(container);
    gauge->setContentSizeInPoints(QSizeF(60, 60));
    return gauge;
}

QString scriptOf(const std::shared_ptr<QBTGraphicClip>& graphic)
{
    auto* container = QBTScriptCommandLineWindowController::scriptContainerOf(graphic.get());
    return container ? container->script() : QStringLiteral("<no script>");
}

// The small project with two painted graphics, "ink" and "wash", on its first screen, in a project
// window with the application's main menu (for Ctrl+Z), a console of its own and a scripted prompter.
class ScriptConsole : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        m_project = std::make_unique<EditorSmallProject>();
        m_ink = addPaintedGraphic(*m_project->first, QStringLiteral("ink"));
        m_wash = addPaintedGraphic(*m_project->first, QStringLiteral("wash"));
        m_gauge = addGauge(*m_project->first);
        ASSERT_TRUE(m_ink && m_wash && m_gauge);
        m_project->first->applyClipsToPatch();
        EditorSettle();
        document().undoManager()->removeAllActions();
        document().updateChangeCount(ZWDocumentChangeType::Cleared);
        m_inkScript = scriptOf(m_ink);
        ASSERT_FALSE(m_inkScript.isEmpty());

        m_documents = std::make_unique<QBTDocumentController>();
        m_menu = std::make_unique<QBTMainMenu>(*m_documents);
        m_previousMenu = QBTMainMenu::install(m_menu.get());
        m_documents->addDocument(m_project->document);
        m_controller = showWindow(document());
        ASSERT_TRUE(m_controller);
        m_controller->fragmentInEditingWillChange();
        document().setFragmentInEditing(m_project->first.get());
        m_controller->fragmentInEditingDidChange();
        EditorSettle();

        m_console = std::make_unique<QBTScriptCommandLineWindowController>();
        m_prompts.emplace(m_prompter);
    }
    void TearDown() override
    {
        m_console.reset();
        m_prompts.reset();
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(QStringLiteral("NSWindow Frame QBTScriptCommandLine"));
        QBTMainMenu::install(m_previousMenu);
        m_controller.reset();
        m_menu.reset();
        m_documents.reset();
        m_ink.reset();
        m_wash.reset();
        m_gauge.reset();
        m_project.reset();
        DocWindowTest::TearDown();
    }

    QBTDocument& document() const { return *m_project->document; }
    // A selection as the panes announce it.
    void select(const QList<std::shared_ptr<ZWObject>>& elements, ZWObject* document = nullptr)
    {
        QVariantList clips;
        for (const auto& element : elements)
            clips.append(ZWVariant(element));
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                   ZWObjectRef(document ? document : &this->document()),
                                                   {{QStringLiteral("selectedClips"), clips}});
    }
    void showConsole()
    {
        m_console->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_console->window()));
    }
    // Types at the end of the editor.
    void typeAtEnd(const QString& text)
    {
        QPlainTextEdit* editor = m_console->editor();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }
    void run(const QString& command)
    {
        m_console->commandLineField()->setText(command);
        QTest::keyClick(m_console->commandLineField(), Qt::Key_Return);
    }
    QString lastTraceLine() const { return m_console->traceView()->document()->lastBlock().text(); }
    QColor lastTraceColour() const
    {
        const QTextBlock block = m_console->traceView()->document()->lastBlock();
        return block.begin().fragment().charFormat().foreground().color();
    }
    void undoKey()
    {
        m_controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
        EditorInput::keyClick(m_controller->window(), Qt::Key_Z, Qt::ControlModifier);
        EditorSettle();
    }

    std::unique_ptr<EditorSmallProject> m_project;
    std::shared_ptr<QBTGraphicClip> m_ink;
    std::shared_ptr<QBTGraphicClip> m_wash;
    std::shared_ptr<QBTScriptedClip> m_gauge;
    QString m_inkScript;
    std::unique_ptr<QBTDocumentController> m_documents;
    std::unique_ptr<QBTMainMenu> m_menu;
    QBTMainMenu* m_previousMenu = nullptr;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    std::unique_ptr<QBTScriptCommandLineWindowController> m_console;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    std::optional<ZWPrompter::Scope> m_prompts;
};

} // namespace scriptconsole_test

using scriptconsole_test::ScriptConsole;
using scriptconsole_test::scriptOf;

// The line display counts the line feeds before the caret, and Return repeats the current line's
// indentation.
TEST_F(ScriptConsole, LineDisplayAndIndentation)
{
    showConsole();
    select({m_ink});
    QPlainTextEdit* editor = m_console->editor();
    ASSERT_FALSE(editor->isReadOnly());
    editor->setPlainText(QStringLiteral("a\nb\nc"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    editor->setTextCursor(cursor);
    EXPECT_EQ(m_console->editorLineInfoField()->text(), QStringLiteral("Line: 1"));
    cursor.setPosition(4);
    editor->setTextCursor(cursor);
    EXPECT_EQ(m_console->editorLineInfoField()->text(), QStringLiteral("Line: 3"));

    struct Case {
        const char* what;
        QString text;
        int caret;
        QString after;
    };
    const Case cases[] = {
        {"after an indented line", QStringLiteral("    x"), 5, QStringLiteral("    x\n    ")},
        {"after an unindented line", QStringLiteral("a\nxy"), 4, QStringLiteral("a\nxy\n")},
        {"at the start of an empty line after an indented line", QStringLiteral("a\n    x\n"), 8,
         QStringLiteral("a\n    x\n\n    ")},
        {"at the very end, tab-indented", QStringLiteral("a\n\tb"), 4, QStringLiteral("a\n\tb\n\t")},
        {"in the middle of an indented line", QStringLiteral("a\n  bc"), 5, QStringLiteral("a\n  b\n  c")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setPlainText(c.text);
        cursor = editor->textCursor();
        cursor.setPosition(c.caret);
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(editor->toPlainText(), c.after);
    }
}

// What a command's result prints in the trace view.
TEST_F(ScriptConsole, CommandResultsArePrinted)
{
    showConsole();
    select({m_ink});
    const QString fiveThousand(5000, QLatin1Char('x'));
    struct Case {
        const char* command;
        QString printed;
    };
    const Case cases[] = {
        {"[1, 2, 3]", QStringLiteral("[1,2,3]")},
        {"project", QStringLiteral("<AppPatch>")},
        {"'x'.repeat(5000)", fiveThousand.left(4000) + QStringLiteral(" ... (too long to print, 5000 chars in total)")},
        {"'y'.repeat(4000)", QString(4000, QLatin1Char('y'))},
        {"6 * 7", QStringLiteral("42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        run(QString::fromUtf8(c.command));
        EXPECT_EQ(lastTraceLine(), c.printed);
        EXPECT_EQ(lastTraceColour(), QColor(Qt::black));
    }
    // Nothing for undefined; the command field keeps its text.
    const int lines = m_console->traceView()->document()->blockCount();
    run(QStringLiteral("undefined"));
    EXPECT_EQ(m_console->traceView()->document()->blockCount(), lines);
    EXPECT_EQ(m_console->commandLineField()->text(), QStringLiteral("undefined"));
    // A script error is the project's red line.
    run(QStringLiteral("nosuchthing.x"));
    EXPECT_EQ(lastTraceColour(), QColor(Qt::red));
    EXPECT_TRUE(lastTraceLine().contains(QStringLiteral("nosuchthing"))) << lastTraceLine().toStdString();

    // A window letting go of its selection leaves no project active.
    select({}, nullptr);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(),
                                               {{QStringLiteral("selectedClips"), QVariantList()}});
    EXPECT_EQ(m_console->activeDocument(), nullptr);
    run(QStringLiteral("1"));
    EXPECT_EQ(lastTraceLine(), QBTScriptCommandLineWindowController::kNoProjectMessage);
    EXPECT_EQ(lastTraceColour(), QColor(Qt::red));

    // A change of the project makes it active again and leaves the editor alone.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(m_project->graph));
    EXPECT_EQ(m_console->activeDocument(), &document());
    EXPECT_EQ(m_console->inspected(), nullptr);
    run(QStringLiteral("'again'"));
    EXPECT_EQ(lastTraceLine(), QStringLiteral("again"));
}

// The label and whether the editor takes typing follow the selection.
TEST_F(ScriptConsole, LabelsFollowTheSelection)
{
    showConsole();
    QPlainTextEdit* editor = m_console->editor();
    struct Case {
        const char* what;
        QList<std::shared_ptr<ZWObject>> selection;
        QString label;
        bool editable;
    };
    const Case cases[] = {
        {"none", {}, QStringLiteral("No selection."), false},
        {"two", {m_ink, m_wash}, QStringLiteral("No selection."), false},
        {"a button", {m_project->button}, QStringLiteral("No script for this object."), false},
        {"a painted graphic", {m_wash}, QStringLiteral("Displaying script for 'wash'"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selection);
        EXPECT_EQ(m_console->nodeNameField()->text(), c.label);
        const QString before = editor->toPlainText();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("q"));
        EXPECT_EQ(editor->toPlainText() != before, c.editable);
        EXPECT_EQ(m_console->saveChangesButton()->isEnabled(), c.editable);
        if (!c.editable)
            EXPECT_TRUE(editor->toPlainText().isEmpty());
        else
            EXPECT_EQ(before, scriptOf(m_wash));
        m_prompter->answerButton(1);
        m_console->inspect(nullptr);
        m_prompter->clearAnswers();
        m_prompter->clearRecords();
    }
}

// Typed text saved with the Save button becomes the painter's script, the screen is laid out for the
// element, and Ctrl+Z in the project window puts the old script back.
TEST_F(ScriptConsole, SavingAsAUserAndUndoingInTheProjectWindow)
{
    showConsole();
    select({m_ink});
    ASSERT_EQ(m_console->editor()->toPlainText(), m_inkScript);
    EXPECT_FALSE(m_console->saveChangesButton()->isEnabled());
    typeAtEnd(QStringLiteral("// tuned"));
    EXPECT_TRUE(m_console->saveChangesButton()->isEnabled());

    QVariantMap layoutInfo;
    ZWObjectRef layoutObject;
    const ZWNotificationToken watch = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr, [&](const ZWNotification& n) {
            layoutInfo = n.userInfo();
            layoutObject = n.object();
        });
    QTest::mouseClick(m_console->saveChangesButton(), Qt::LeftButton);
    EditorSettle();
    const QString saved = m_inkScript + QStringLiteral("// tuned");
    EXPECT_EQ(scriptOf(m_ink), saved);
    EXPECT_FALSE(m_console->saveChangesButton()->isEnabled());
    EXPECT_EQ(layoutObject, ZWObjectRef(m_project->first->tiledPatch()));
    const QVariantList laidOut = layoutInfo.value(QStringLiteral("layoutModifiedForClips")).toList();
    ASSERT_EQ(laidOut.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<ZWObject>(laidOut.constFirst()), m_ink);
    EXPECT_EQ(layoutInfo.value(QStringLiteral("sender")).value<QObject*>(), m_console.get());
    EXPECT_TRUE(document().isDocumentEdited());
    EXPECT_EQ(document().undoManager()->undoActionName(), QStringLiteral("Edit Script"));

    undoKey();
    EXPECT_EQ(scriptOf(m_ink), m_inkScript);
    EXPECT_EQ(m_console->editor()->toPlainText(), m_inkScript);
    EXPECT_FALSE(document().isDocumentEdited());
}

// A plug-in element's script is saved through the element, which runs it again; Ctrl+Z puts it back.
TEST_F(ScriptConsole, SavingAPluginElementsScript)
{
    const QString before = m_gauge->clipScript();
    ASSERT_FALSE(before.isEmpty());
    showConsole();
    select({m_gauge});
    EXPECT_EQ(m_console->nodeNameField()->text(), QStringLiteral("Displaying script for 'gauge'"));
    ASSERT_EQ(m_console->editor()->toPlainText(), before);
    const QString added = QStringLiteral("console.log('gauge ' + 'ran');");
    typeAtEnd(added);
    QTest::mouseClick(m_console->saveChangesButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_EQ(m_gauge->clipScript(), before + added);
    // The element ran its new script, whose output is traced.
    EXPECT_TRUE(m_console->traceView()->toPlainText().contains(QStringLiteral("gauge ran")));
    undoKey();
    EXPECT_EQ(m_gauge->clipScript(), before);
}

// Leaving unsaved text: while the window shows, the user is asked and "Save Changes" writes into the
// element the text came from; while it is hidden, the text is kept for that element.
TEST_F(ScriptConsole, UnsavedTextStaysWithItsElement)
{
    const QString washScript = scriptOf(m_wash);
    showConsole();
    select({m_ink});
    typeAtEnd(QStringLiteral("//1"));
    m_prompter->answerButton(0);
    select({m_wash});
    ASSERT_EQ(m_prompter->records().size(), 1);
    EXPECT_EQ(m_prompter->records().constFirst().alert.messageText,
              QBTScriptCommandLineWindowController::kUnsavedChangesMessage);
    EXPECT_EQ(scriptOf(m_ink), m_inkScript + QStringLiteral("//1"));
    EXPECT_EQ(scriptOf(m_wash), washScript);
    EXPECT_EQ(m_console->editor()->toPlainText(), washScript);
    EXPECT_FALSE(m_console->saveChangesButton()->isEnabled());

    // Hidden: switching away and back keeps the text, and showing the window offers it.
    m_prompter->clearRecords();
    select({m_ink});
    typeAtEnd(QStringLiteral("//2"));
    m_console->close();
    select({m_wash});
    select({m_ink});
    EXPECT_TRUE(m_prompter->records().isEmpty());
    showConsole();
    EXPECT_TRUE(m_prompter->records().isEmpty());
    EXPECT_EQ(m_console->editor()->toPlainText(), m_inkScript + QStringLiteral("//1//2"));
    EXPECT_TRUE(m_console->saveChangesButton()->isEnabled());

    // Hidden, switched to another element: showing asks first, and saving writes into the first one.
    m_console->close();
    select({m_wash});
    EXPECT_TRUE(m_prompter->records().isEmpty());
    m_prompter->answerButton(0);
    showConsole();
    EXPECT_EQ(m_prompter->records().size(), 1);
    EXPECT_EQ(scriptOf(m_ink), m_inkScript + QStringLiteral("//1//2"));
    EXPECT_EQ(scriptOf(m_wash), washScript);
    EXPECT_EQ(m_console->editor()->toPlainText(), washScript);
}

// Saving for an element that lost its script writes nothing and keeps the text unsaved; a command
// after the active project closed says that no project is active.
TEST_F(ScriptConsole, NothingIsLostOrWrittenElsewhere)
{
    showConsole();
    select({m_ink});
    typeAtEnd(QStringLiteral("//kept"));
    const auto painter = m_ink->scriptedShapePainter();
    m_ink->setScriptedShapePainter(nullptr);
    QTest::mouseClick(m_console->saveChangesButton(), Qt::LeftButton);
    EXPECT_TRUE(m_console->hasChanges());
    EXPECT_TRUE(m_console->saveChangesButton()->isEnabled());
    EXPECT_EQ(lastTraceLine(), QBTScriptCommandLineWindowController::kNothingSavedMessage);
    EXPECT_EQ(m_console->editor()->toPlainText(), m_inkScript + QStringLiteral("//kept"));
    EXPECT_FALSE(document().isDocumentEdited());
    m_ink->setScriptedShapePainter(painter);
    m_prompter->answerButton(1);
    m_console->inspect(nullptr);

    auto other = std::make_shared<QBTDocument>();
    select({}, other.get());
    ASSERT_EQ(m_console->activeDocument(), other.get());
    other.reset();
    EXPECT_EQ(m_console->activeDocument(), nullptr);
    run(QStringLiteral("1 + 1"));
    EXPECT_EQ(lastTraceLine(), QBTScriptCommandLineWindowController::kNoProjectMessage);
}

// The console leaves with the application and comes back with it, unless it was closed; trace lines
// marked as errors show in red.
TEST_F(ScriptConsole, BackgroundAndTrace)
{
    showConsole();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(m_console->window()->isVisible());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(m_console->window()->isVisible());
    m_console->close();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(m_console->window()->isVisible());

    showConsole();
    m_console->clearTraceViewAction();
    const QString wide(60, QChar(0x2588)); // full blocks: solid colour
    ZWNotificationCenter::defaultCenter().post(kZWPatchJSTraceNotification, ZWObjectRef(),
                                               {{kZWPatchTraceStringKey, wide}});
    ZWNotificationCenter::defaultCenter().post(kZWPatchJSTraceNotification, ZWObjectRef(),
                                               {{kZWPatchTraceStringKey, wide}, {kZWPatchTraceIsErrorKey, true}});
    EXPECT_EQ(m_console->traceView()->toPlainText(), wide + QLatin1Char('\n') + wide);
    const QImage shown = m_console->traceView()->viewport()->grab().toImage();
    int red = 0;
    int black = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
            else if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
                ++black;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(black, 50);
}

// The Plug-ins menu of the project window offers the console, and the window keeps its frame from one
// console to the next.
TEST_F(ScriptConsole, MenuItemAndFrame)
{
    auto* view = m_controller->window()->findChild<QMenu*>(QStringLiteral("pluginsMenu"));
    ASSERT_TRUE(view);
    QAction* item = m_menu->action(QStringLiteral("showScriptEditor:"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Script Console"));
    EXPECT_TRUE(view->actions().contains(item));

    showConsole();
    m_console->window()->setGeometry(QRect(40, 50, 610, 420));
    EditorSettle();
    m_console->close();
    m_controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_controller->window()));
    auto next = std::make_unique<QBTScriptCommandLineWindowController>();
    EXPECT_EQ(next->window()->geometry(), QRect(40, 50, 610, 420));
    EXPECT_FALSE(next->window()->isVisible());
    // Made while a project is the current one, the console starts with it active.
    ASSERT_EQ(m_documents->currentDocument(), m_project->document);
    EXPECT_EQ(next->activeDocument(), &document());
}
