/*
 * Tests ZWBatchPrompter, which answers alerts and file panels from a queue of scripted answers and
 * records each question. answerButton, answerPath and answerCancel queue the answers. A question
 * takes the next answer that fits it; when none fits it falls back to a default and leaves the
 * unfitting answer queued. records() lists the questions in order. ZWPrompter::current() returns
 * the installed prompter, and ZWPrompter::Scope installs one for its own lifetime.
 */
#include "ZWBatchPrompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Model-side code as it will be written: it asks whatever prompter is current.
int askToReplace(const QString& name)
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Warning;
    alert.messageText = QStringLiteral("Replace \"%1\"?").arg(name);
    alert.informativeText = QStringLiteral("An item of that name exists.");
    alert.buttons = {QStringLiteral("Replace"), QStringLiteral("Keep Both"), QStringLiteral("Cancel")};
    alert.showsSuppressionButton = true;
    // Returns the index of the chosen button, 0 being "Replace", so a default answer reads as 0.
    return ZWPrompter::current()->runAlert(alert).buttonIndex;
}

} // namespace

TEST(ZWBatchPrompter, AnswersAlertsFromItsScriptAndRecordsThem)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // The second argument also ticks the suppression checkbox, as
    // records[0].alertResponse.suppressed later shows. Queued answers are used first in, first
    // out.
    prompter->answerButton(2, true);
    prompter->answerButton(7);

    EXPECT_EQ(askToReplace(QStringLiteral("a.png")), 2);
    // Button 7 does not exist: the default answers and the scripted answer waits.
    EXPECT_EQ(askToReplace(QStringLiteral("b.png")), 0);
    // The unusable answer is still queued, so one is pending; clearAnswers drops it before the
    // next question.
    EXPECT_EQ(prompter->pendingAnswerCount(), 1);
    prompter->clearAnswers();
    // With nothing scripted, the first button.
    EXPECT_EQ(prompter->runAlert(ZWAlertStyle::Informational, QStringLiteral("All good!"),
                                 QStringLiteral("This is valid JSON."), {QStringLiteral("Ok")}),
              0);
    ZWError error(QStringLiteral("QBTDocumentErrorDomain"), 5, QStringLiteral("The project could not be saved."));
    // An error shown to the prompter becomes a record of kind Error that holds the error.
    prompter->presentError(error);

    const QList<ZWBatchPrompter::Record>& records = prompter->records();
    // Four questions give four records, in order: the suppressed Replace, the defaulted alert
    // whose note names the missing button, the unscripted informational alert with an empty note,
    // and the error.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].kind, ZWBatchPrompter::Record::Kind::Alert);
    EXPECT_EQ(records[0].alert.messageText, QStringLiteral("Replace \"a.png\"?"));
    EXPECT_EQ(records[0].alert.buttons.size(), 3);
    EXPECT_TRUE(records[0].alertResponse.suppressed);
    EXPECT_FALSE(records[0].usedDefault);
    EXPECT_TRUE(records[1].usedDefault);
    EXPECT_TRUE(records[1].note.contains(QStringLiteral("button 7"))) << records[1].note.toStdString();
    EXPECT_EQ(records[2].alert.style, ZWAlertStyle::Informational);
    EXPECT_TRUE(records[2].usedDefault);
    EXPECT_TRUE(records[2].note.isEmpty());
    EXPECT_EQ(records[3].kind, ZWBatchPrompter::Record::Kind::Error);
    EXPECT_EQ(records[3].error.description, error.description);
}

TEST(ZWBatchPrompter, PanelsCheckScriptedPathsLikeADialog)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("folder")));
    const QString folder = tmp.path() + QStringLiteral("/folder");
    auto prompter = std::make_shared<ZWBatchPrompter>();

    ZWOpenPanelOptions open;
    open.allowedFileTypes = {QStringLiteral("json")};
    open.validator = [](const QString& path, ZWError* error) {
        if (path.contains(QStringLiteral("huge")))
            return ZWError::set(error, QStringLiteral("test"), 1, QStringLiteral("The file is too large."));
        return true;
    };
    // All four paths go to the single panel run below. Each refused path is consumed and the next
    // one tried, until rows.JSON passes because its upper-case extension matches "json".
    prompter->answerPath(QStringLiteral("/x/picture.png")); // wrong type
    prompter->answerPath(folder);                            // a folder where files are chosen
    prompter->answerPath(QStringLiteral("/x/huge.json"));    // refused by the validator
    prompter->answerPath(QStringLiteral("/x/rows.JSON"));
    // The list of picked paths is kept on ZWPrompter for the whole run, so it is cleared before
    // and after this check.
    ZWPrompter::forgetPathsPickedInOpenPanels();
    EXPECT_EQ(prompter->runOpenPanel(open), QStringLiteral("/x/rows.JSON"));
    // What was chosen is remembered for the run; what was refused is not.
    EXPECT_EQ(ZWPrompter::pathsPickedInOpenPanels(), QStringList{QStringLiteral("/x/rows.JSON")});
    EXPECT_FALSE(ZWPrompter::wasPickedInOpenPanel(QStringLiteral("/x/huge.json")));
    ZWPrompter::forgetPathsPickedInOpenPanels();

    // A button answer does not fit a panel: the panel is cancelled and the answer stays.
    prompter->answerButton(1);
    EXPECT_FALSE(prompter->runOpenPanel(open).has_value());
    prompter->clearAnswers();

    ZWOpenPanelOptions folders;
    folders.canChooseFiles = false;
    folders.canChooseDirectories = true;
    prompter->answerPath(folder);
    EXPECT_EQ(prompter->runOpenPanel(folders), folder);
    prompter->answerCancel();
    prompter->answerPath(folder);
    // The queued cancel answers this panel, and the path queued after it stays pending.
    EXPECT_FALSE(prompter->runOpenPanel(folders).has_value());
    EXPECT_EQ(prompter->pendingAnswerCount(), 1);
    prompter->clearAnswers();

    ZWSavePanelOptions save;
    save.allowedFileTypes = {QStringLiteral("shapes"), QStringLiteral("json")};
    prompter->answerPath(QStringLiteral("/x/drawing"));
    prompter->answerPath(QStringLiteral("/x/drawing.json"));
    // "/x/drawing" has no extension, so the save panel appends the first allowed type, "shapes".
    // "/x/drawing.json" already has an allowed type and is kept as it is.
    EXPECT_EQ(prompter->runSavePanel(save), QStringLiteral("/x/drawing.shapes"));
    EXPECT_EQ(prompter->runSavePanel(save), QStringLiteral("/x/drawing.json"));
    EXPECT_FALSE(prompter->runSavePanel(save).has_value()); // nothing scripted: cancelled

    const QList<ZWBatchPrompter::Record>& records = prompter->records();
    ASSERT_EQ(records.size(), 7);
    // The three refused paths are stored in the record of the panel that accepted rows.JSON.
    // refusals is keyed by each path's position, so index 2 holds the validator's message for
    // huge.json.
    EXPECT_EQ(records[0].refusedPaths,
              (QStringList{QStringLiteral("/x/picture.png"), folder, QStringLiteral("/x/huge.json")}));
    EXPECT_EQ(records[0].refusals.value(2), QStringLiteral("The file is too large."));
    EXPECT_EQ(records[0].path, QStringLiteral("/x/rows.JSON"));
    EXPECT_TRUE(records[1].usedDefault);
    EXPECT_FALSE(records[4].usedDefault); // a scripted cancel is an answer, not the default
    EXPECT_EQ(records[6].kind, ZWBatchPrompter::Record::Kind::SavePanel);
    EXPECT_TRUE(records[6].usedDefault);
}

TEST(ZWBatchPrompter, CurrentPrompterIsInjectable)
{
    // Without one installed, questions get default answers from a shared batch prompter.
    const std::shared_ptr<ZWPrompter> fallback = ZWPrompter::current();
    // Without a Scope in force, current() still returns a shared batch prompter, which answers
    // with the first button and cancels panels.
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(askToReplace(QStringLiteral("x")), 0);
    EXPECT_FALSE(fallback->runOpenPanel({}).has_value());

    auto scripted = std::make_shared<ZWBatchPrompter>();
    scripted->answerButton(1);
    {
        // The Scope installs scripted for this block only; when the Scope is destroyed, current()
        // returns the earlier prompter again.
        ZWPrompter::Scope scope(scripted);
        EXPECT_EQ(ZWPrompter::current(), scripted);
        EXPECT_EQ(askToReplace(QStringLiteral("y")), 1);
    }
    EXPECT_EQ(ZWPrompter::current(), fallback);
    // Only the one question asked inside the scope reached scripted.
    EXPECT_EQ(scripted->records().size(), 1);
}
