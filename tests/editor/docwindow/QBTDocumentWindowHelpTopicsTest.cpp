// The help topics of a project window: the texts of a topic fill the window's help bubble, once per
// topic when asked, again on request, never while help bubbles are turned off.

#include "DocWindowTestDoubles.h"
#include "EditorSmallProject.h"
#include "QBTDocument.h"
#include "PlinthHttpTestServer.h"
#include "QBTHelpPopUp.h"
#include "QBTMobilePreviewConnector.h"
#include "QBTSheetEditorAccess.h"
#include "QBTSheetEditorWindowController.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWUserDefaults.h"

#include <QTest>
#include <gtest/gtest.h>

namespace helptopics_test {

// Records what the window asks of its bubble.
class RecordingHelpPopUp : public QObject, public QBTHelpPopUp {
public:
    // Each setter keeps only the latest value, so the assertions after a show see what the window
    // set last before that show.
    void setHeaderString(const QString& header) override { this->header = header; }
    void setMessage(const QString& message) override { this->message = message; }
    void setHelpButton1Title(const QString& title, const QUrl& url) override
    {
        buttonTitle = title;
        buttonURL = url;
    }
    void setMiniMessageVisible(bool visible) override { miniMessage = visible; }
    // Counts every show and takes a copy of the header as it was at that moment;
    // `showsBeforeMarker` watches this copy, so header changes made after the show do not disturb
    // its wait.
    void showHelpPopUp() override
    {
        ++shows;
        showing = true;
        shownHeader = header;
    }
    // Hiding clears only `showing` and leaves `shows` alone, so the count keeps growing across a
    // whole test.
    void hideHelpPopUp() override { showing = false; }
    bool isShowingHelp() const override { return showing; }
    QUrl helpURLForTopic(const QString& topic) const override
    {
        return QUrl(QStringLiteral("https://help.example.com/") + topic);
    }

    QString header;
    QString message;
    QString buttonTitle;
    QUrl buttonURL;
    bool miniMessage = false;
    // Total shows since the window made its bubble; the tests wait on this count and compare
    // against it.
    int shows = 0;
    bool showing = false;
    QString shownHeader;
};

class HelpTopics : public DocWindowTest {
protected:
    // The factory must be installed before the window is opened, because the window builds its
    // bubble when it receives its document; the factory keeps a raw pointer while the window takes
    // ownership through the returned `unique_ptr`.
    void SetUp() override
    {
        DocWindowTest::SetUp();
        QBTDocumentWindowController::setHelpPopUpFactory([this](QBTDocumentWindowController&) -> std::unique_ptr<QObject> {
            auto popUp = std::make_unique<RecordingHelpPopUp>();
            m_popUp = popUp.get();
            return popUp;
        });
        // Help is switched on before the window exists, and TearDown removes the key so the next
        // test starts from the default again.
        setHelpOn(true);
        m_project = std::make_unique<EditorSmallProject>();
        m_controller = openWindow(*m_project->document);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(m_popUp) << "the window makes its bubble when it receives its document";
        // Confirms that the window talks to the recording bubble and not to some other bubble.
        ASSERT_EQ(m_controller->helpPopUpController(), m_popUp);
    }
    void TearDown() override
    {
        // The window is released before the project that owns its document.
        m_controller.reset();
        m_project.reset();
        if (const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults())
            defaults->removeObjectForKey(kVivuUserDefaultsKey_ShowPopUpHelp);
        DocWindowTest::TearDown();
    }
    static void setHelpOn(bool on)
    {
        if (const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults())
            defaults->setBool(on, kVivuUserDefaultsKey_ShowPopUpHelp);
    }
    // Waits for the bubble's delayed show, then takes the bubble down as a user would.
    void expectShownAndClose(int shows)
    {
        // `QTest::qWaitFor` runs the event loop until the count is exactly `shows`, within Qt's
        // default five seconds. A missing show or an extra one ends the test here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_popUp->shows == shows; }));
        m_popUp->hideHelpPopUp();
    }
    // Shows a marker topic and waits for it: any show asked for earlier has come by then. Answers the
    // shows before the marker's.
    int showsBeforeMarker()
    {
        // "Marker" is not in the table, so its header falls back to the key "Marker::header".
        // Passing false lets the marker show every time this helper is called.
        m_controller->showHelpForTopic(QStringLiteral("Marker"), false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_popUp->shownHeader == QStringLiteral("Marker::header"); }));
        m_popUp->hideHelpPopUp();
        // Cleared so that the next call waits for a new marker show rather than matching this one.
        m_popUp->shownHeader.clear();
        // The marker's own show is subtracted. In the first test the shows go 1 for the topic, 2
        // for the latest shown again, and 3 for the marker, so this returns 2.
        return m_popUp->shows - 1;
    }

    std::unique_ptr<EditorSmallProject> m_project;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    RecordingHelpPopUp* m_popUp = nullptr;
};

TEST_F(HelpTopics, ATopicFillsTheBubbleOnceAndTheLatestShowsAgainOnRequest)
{
    const QString topic = QStringLiteral("ProjectMap::firstScreenAdded");
    // The true flag asks for the topic only once; the show comes later, on the event loop.
    m_controller->showHelpForTopic(topic, true);
    EXPECT_EQ(m_popUp->shows, 0) << "the bubble shows a moment later";
    expectShownAndClose(1);
    EXPECT_EQ(m_popUp->header, QStringLiteral("Your first screen"));
    EXPECT_TRUE(m_popUp->message.startsWith(QStringLiteral("Double-click a screen")));
    EXPECT_EQ(m_popUp->buttonTitle, QStringLiteral("Screens"));
    EXPECT_EQ(m_popUp->buttonURL, QUrl(QStringLiteral("https://help.example.com/screens")));
    // This is the window's first show, and the first shows carry the mini message, as the next
    // test spells out.
    EXPECT_TRUE(m_popUp->miniMessage);

    // The topic has already been shown, so this request adds no show. `showLatestHelpPopUp` shows
    // it anyway, and that is the second show.
    m_controller->showHelpForTopic(topic, true);
    m_controller->showLatestHelpPopUp();
    EXPECT_EQ(showsBeforeMarker(), 2) << "only-once shows a topic once; the latest shows again on request";

    // A topic the table lacks shows its keys.
    m_controller->showHelpForTopic(QStringLiteral("Nowhere::topic"), false);
    // The count is 4 here because the marker inside `showsBeforeMarker` was the third show.
    expectShownAndClose(4);
    EXPECT_EQ(m_popUp->header, QStringLiteral("Nowhere::topic::header"));
    EXPECT_EQ(m_popUp->message, QStringLiteral("Nowhere::topic::message"));
    // Without a table entry, the button target is the raw key, passed as it is through
    // `helpURLForTopic`.
    EXPECT_EQ(m_popUp->buttonURL, QUrl(QStringLiteral("https://help.example.com/Nowhere::topic::button1.targetHelpTopic")));
}

TEST_F(HelpTopics, TheFirstTwoTopicsShowTheMiniMessageAndTurnedOffNothingShows)
{
    // "A" comes back as the fourth row and no longer shows the mini message. That only follows if
    // the mini message depends on how many shows came before, not on which topic is shown.
    const struct {
        const char* topic;
        bool miniMessage;
    } rows[] = {{"A", true}, {"B", true}, {"C", false}, {"A", false}};
    int shows = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.topic);
        m_controller->showHelpForTopic(QString::fromLatin1(row.topic), false);
        // Every row is asked with false, so each one adds exactly one show, including the repeated
        // "A".
        expectShownAndClose(++shows);
        EXPECT_EQ(m_popUp->miniMessage, row.miniMessage);
    }

    // While help is off, the topic is still recorded as the latest but is not marked as shown.
    setHelpOn(false);
    m_controller->showHelpForTopic(QStringLiteral("D"), false);
    EXPECT_EQ(m_controller->latestHelpTopic(), QStringLiteral("D")) << "the latest topic is kept";
    EXPECT_FALSE(m_controller->hasShownHelpTopic(QStringLiteral("D")));
    setHelpOn(true);
    // With four rows `shows` is 4. The marker is the fifth show, so getting 4 back proves that "D"
    // never showed.
    EXPECT_EQ(showsBeforeMarker(), shows) << "nothing showed while help was off";

    // An empty topic clears the latest topic, which at this point was "Marker".
    m_controller->showHelpForTopic(QString(), false);
    EXPECT_FALSE(m_controller->latestHelpTopic()) << "no topic is kept as none";
    m_controller->showLatestHelpPopUp();
    // The count now includes the earlier marker (5), and this marker makes it 6. Getting 5 back
    // means `showLatestHelpPopUp` showed nothing once there was no latest topic.
    EXPECT_EQ(showsBeforeMarker(), shows + 1);
}

// Every topic the editor asks for has its texts in the table: a header, a message and a help page.
TEST_F(HelpTopics, TheEditorsTopicsHaveTheirTexts)
{
    // These are the topics the editor asks for; each must be found in the table rather than fall
    // back to its keys.
    const char* const topics[] = {"NewLayer::Shapes::firstDrawCompleted", "NewLayer::Shapes", "NewLayer::Text",
                                  "NewLayer::Script", "NewLayer::PictureFromFile", "NewLayer::MovieFromFile",
                                  "NewLayer::ShapesFromFile", "NewLayer::SoundFromFile", "ProjectMap::firstScreenAdded"};
    int shows = 0;
    for (const char* name : topics) {
        const QString topic = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        m_controller->showHelpForTopic(topic, false);
        expectShownAndClose(++shows);
        EXPECT_FALSE(m_popUp->header.isEmpty());
        // The key fallback builds the header as "<topic>::header", which would start with the
        // topic.
        EXPECT_FALSE(m_popUp->header.startsWith(topic)) << "found in the table";
        EXPECT_FALSE(m_popUp->message.startsWith(topic));
        EXPECT_FALSE(m_popUp->buttonTitle.startsWith(topic));
        // Every topic here contains "::", so a fallback URL would contain it too; a real help-page
        // target does not.
        EXPECT_FALSE(m_popUp->buttonURL.toString().contains(QStringLiteral("::"))) << m_popUp->buttonURL.toString().toStdString();
    }
}

// The publishing entry of the window only tells the user it is going away; the two toolbar items that
// do nothing are still taken.
TEST_F(HelpTopics, ThePublishEntryShowsItsNoticeAndChangesNothing)
{
    // While `scope` lives, the alerts the window raises are recorded in `prompter` instead of
    // being shown.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // The change count is cleared so that the last check can show the command edited nothing.
    m_project->document->updateChangeCount(ZWDocumentChangeType::Cleared);
    // `performAction` answers true when the window takes the command.
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("publishUsingStoreAgent:"), nullptr));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("This feature will be obsolete soon."));
    EXPECT_EQ(prompter->records().first().alert.buttons, QStringList{QStringLiteral("Ok")});
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("showInspector:"), nullptr));
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("showTextBlockEditor:"), nullptr));
    // The two toolbar items raise no alert of their own, so there is still only the one record.
    EXPECT_EQ(prompter->records().size(), 1);
    EXPECT_FALSE(m_project->document->isDocumentEdited());
}

// The store command shows the application's store window; the sheet-editor command shows the shared
// sheet editor and orders it out again.
TEST_F(HelpTopics, TheStoreAndSheetEditorCommandsReachTheirWindows)
{
    int storeShown = 0;
    // The shower is a static hook. It is cleared at once so that the second call runs with no
    // store at all, and that call must still be taken.
    QBTDocumentWindowController::setStoreWindowShower([&] { ++storeShown; });
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("showStoreWindow:"), nullptr));
    QBTDocumentWindowController::setStoreWindowShower({});
    EXPECT_EQ(storeShown, 1);
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("showStoreWindow:"), nullptr)) << "no store: nothing";

    QBTSheetEditorWindowController& editor = QBTSheetEditorWindowController::sharedSheetEditor();
    // The no-op deleter keeps the `shared_ptr` from deleting the shared sheet editor, which is
    // only referenced here, not owned.
    QBTSheetEditorAccess::install(std::shared_ptr<QBTSheetEditorAccess>(&editor, [](QBTSheetEditorAccess*) {}));
    // Hidden first so that the first toggle has to show the editor.
    editor.window()->hide();
    QWidget* window = editor.window();
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("toggleSheetEditor:"), nullptr));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(m_controller->performAction(QStringLiteral("toggleSheetEditor:"), nullptr));
    EXPECT_FALSE(editor.isVisible());
    // The same window pointer after the toggle shows it was hidden, not destroyed.
    EXPECT_EQ(editor.window(), window) << "ordered out, not closed";
    // Uninstalled so that later tests do not reach this editor.
    QBTSheetEditorAccess::install(nullptr);
}

// The cloud preview command against the tests' local server standing in for the cloud service.
class CloudPreviewCommand : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // Sends the preview requests to the local test server.
        ZWUserDefaults::standardUserDefaults()->setString(m_server.baseURL(), kQBTCloudPreviewBaseURLDefaultsKey);
        // A fixed identifier keeps every request from the connector the same from run to run.
        QBTMobilePreviewConnector::setInstallationIdentifierProvider(
            [] { return QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"); });
        m_project = std::make_unique<EditorSmallProject>();
        m_controller = openWindow(*m_project->document);
        ASSERT_TRUE(m_controller);
        // Cleared so that every later `isDocumentEdited` check starts from false.
        m_project->document->updateChangeCount(ZWDocumentChangeType::Cleared);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_project.reset();
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kQBTCloudPreviewBaseURLDefaultsKey);
        QBTMobilePreviewConnector::setInstallationIdentifierProvider(nullptr);
        DocWindowTest::TearDown();
    }
    // As the first member, the server is destroyed last, after the window and project that talk to
    // it.
    PlinthHttpTestServer m_server;
    std::unique_ptr<EditorSmallProject> m_project;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
};

TEST_F(CloudPreviewCommand, ASessionIsAcquiredOnceAndKeptAndAFailureIsShownAndChangesNothing)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    QBTDocument& document = *m_project->document;

    // The service refuses: logged, shown, nothing kept.
    m_server.enqueue(PlinthHttpTestServer::answer(500, "{}"));
    {
        ZWLogCapture log;
        EXPECT_TRUE(m_controller->performAction(QStringLiteral("exportToMobilePreview:"), nullptr));
        // The request is asynchronous, so the test waits for the error alert to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter->records().isEmpty(); }));
        EXPECT_EQ(prompter->records().first().kind, ZWBatchPrompter::Record::Kind::Error);
        EXPECT_TRUE(log.contains(QStringLiteral("** mobile preview session acquire failed:")));
    }
    // After a failure, no connector is stored on the document.
    EXPECT_FALSE(document.mobilePreviewConnector());
    EXPECT_FALSE(document.isDocumentEdited());

    // Granted: the connector is kept and the project changed.
    prompter->clearRecords();
    // The second request is granted with a session id, which the connector must keep.
    m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"sessionId":"abc"})"));
    m_controller->exportToMobilePreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document.mobilePreviewConnector() != nullptr; }));
    EXPECT_EQ(document.mobilePreviewConnector()->sessionId(), QStringLiteral("abc"));
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(prompter->records().isEmpty());
    // Two requests in all: the one that failed and the one that was granted.
    EXPECT_EQ(m_server.requests().size(), 2);

    // With a session: nothing is asked, shown or changed.
    document.updateChangeCount(ZWDocumentChangeType::Cleared);
    const auto kept = document.mobilePreviewConnector();
    // A connector already exists, so no request is sent. `processEvents` gives any queued work a
    // chance to run before the checks.
    m_controller->exportToMobilePreview();
    QCoreApplication::processEvents();
    EXPECT_EQ(document.mobilePreviewConnector(), kept);
    EXPECT_FALSE(document.isDocumentEdited());
    // The count is still 2, so nothing reached the server.
    EXPECT_EQ(m_server.requests().size(), 2);
    EXPECT_TRUE(prompter->records().isEmpty());
}

} // namespace helptopics_test
