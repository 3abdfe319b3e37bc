// The support chat window as a user meets it: the chat opened from the application's shell before and
// after its page is ready, the page's console reaching the log, the user's identity for the chat
// service, and the mini pop-up inviting to chat, with a page double (and once with the web engine).

#include "AppTestDoubles.h"
#include "QBTEditorShellWindows.h"
#include "QBTIntercomWindowController.h"
#include "QBTIntercomWindowWebScriptBridge.h"
#include "QBTWebEnginePage.h"
#include "QBTWebPage.h"
#include "ZWLog.h"
#include "ZWPopUpWindow.h"
#include "ZWUserDefaults.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace intercomwindow_test {

class ChatPageDouble : public QBTWebPage {
public:
    QWidget* view() override { return &m_view; }
    void loadHtml(const QString& html, const QUrl& base) override
    {
        loadedHtml.append(html);
        baseUrls.append(base);
    }
    void loadUrl(const QUrl&) override {}
    void evaluateScript(const QString& script) override { scripts.append(script); }
    void setBridge(const QString& name, QObject* object, const QVariantMap&) override
    {
        bridgeName = name;
        bridge = object;
    }
    void addDocumentScript(const QString& source) override { documentScripts.append(source); }
    // The page's document is made and loaded.
    void becomeReady()
    {
        emit scriptsCleared();
        emit loadFinished();
    }
    int count(const QString& script) const { return int(scripts.count(script)); }

    QWidget m_view;
    QStringList loadedHtml;
    QList<QUrl> baseUrls;
    QStringList scripts;
    QStringList documentScripts;
    QString bridgeName;
    QObject* bridge = nullptr;
};

class SupportChat : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTIntercomWindowController::setWebPageFactory([this] {
            auto page = std::make_unique<ChatPageDouble>();
            m_page = page.get();
            return page;
        });
    }
    void TearDown() override
    {
        QBTIntercomWindowController::resetSharedForTesting();
        QBTIntercomWindowController::setWebPageFactory({});
    }
    QList<ZWAlert> alerts() const
    {
        QList<ZWAlert> result;
        for (const auto& record : folders.prompter()->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                result.append(record.alert);
        return result;
    }
    static std::shared_ptr<ZWUserDefaults> defaults() { return ZWUserDefaults::standardUserDefaults(); }

    ScratchFolders folders;
    ChatPageDouble* m_page = nullptr;
};

TEST_F(SupportChat, TheUserIsTheStoreAccountOrElseTheInstallation)
{
    const QString account = QStringLiteral("TavrinStore::accountId");
    const QString installation = QStringLiteral("TavrinZaviraInstallationUUID");
    defaults()->setString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"), installation);
    defaults()->setString(QStringLiteral("acct-42"), account);
    EXPECT_EQ(QBTIntercomWindowController::makeIntercomUserIdWithAccountOrInstallationId(), QStringLiteral("store::acct-42"));
    defaults()->setString(QString(), account);
    EXPECT_EQ(QBTIntercomWindowController::makeIntercomUserIdWithAccountOrInstallationId(),
              QStringLiteral("inst::6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // Without a stored installation one is made and kept, as the launch does.
    defaults()->setString(QStringLiteral("not a uuid"), installation);
    const QString made = QBTIntercomWindowController::makeIntercomUserIdWithAccountOrInstallationId();
    ASSERT_TRUE(made.startsWith(QStringLiteral("inst::")));
    const QString uuid = made.mid(6);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    EXPECT_EQ(defaults()->stringForKey(installation), uuid);
    EXPECT_EQ(QBTIntercomWindowController::makeIntercomUserIdWithAccountOrInstallationId(), made);
}

TEST_F(SupportChat, TheWindowLoadsTheLocalPageWithTheBridgeAndTheConsole)
{
    ZWLogCapture log;
    QBTIntercomWindowController chat;
    ASSERT_NE(m_page, nullptr);
    ASSERT_EQ(m_page->loadedHtml.size(), 1);
    const QString page = m_page->loadedHtml.first();
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html>\n<head>\n<title>Tavrin Intercom Chat</title>\n<meta charset='utf-8' />\n<script>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral(
        "</script>\n</head>\n<body>\n<p style='color:#999; padding: 20px;'>Loading...<br/><br/>If this message persists, please "
        "check your Internet connection.</p>\n</body>\n</html>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("s.src = 'https://widget.intercom.io/widget/pqrwhunk';")));
    EXPECT_EQ(page.count(QStringLiteral("<script>")), 1);
    EXPECT_TRUE(m_page->baseUrls.first().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Intercom help page loaded")));
    EXPECT_EQ(m_page->bridgeName, QStringLiteral("TavrinIntercom"));
    EXPECT_NE(qobject_cast<QBTIntercomWindowWebScriptBridge*>(m_page->bridge), nullptr);
    EXPECT_EQ(m_page->documentScripts,
              QStringList{QStringLiteral("try {  window.console = {    log: function(s) {      var args = "
                                         "Array.prototype.slice.call(arguments);\n      TavrinIntercom.log(s, args);\n    "
                                         "},\n  };} catch (e) {  TavrinIntercom.log('** exception in log setup: '+e);}")});
    EXPECT_FALSE(chat.webViewReady());
    m_page->becomeReady();
    EXPECT_TRUE(chat.webViewReady());
    // The chat control of the invitation is drawn in its blue.
    QWidget* control = chat.miniPopUpSubviewWithTag(401);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->palette().color(QPalette::ButtonText), QColor::fromRgbF(0.0f, 0.2f, 0.8f));
}

TEST_F(SupportChat, TheBridgeLogsTheMessageAndTheFurtherArguments)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        QVariant args;
        QStringList lines;
    } cases[] = {
        {"one argument", QVariantList{QStringLiteral("m")}, {}},
        {"three arguments", QVariantList{QStringLiteral("m"), 2, QStringLiteral("three")},
         {QStringLiteral("   ... log args 1: 2"), QStringLiteral("   ... log args 2: three")}},
        {"no list", QVariant(5), {}},
        {"a length rounded", QVariantMap{{"length", 2.6}, {"1", "x"}, {"2", "y"}},
         {QStringLiteral("   ... log args 1: x"), QStringLiteral("   ... log args 2: y")}},
        {"a length that is no number", QVariantMap{{"length", nan}, {"1", "x"}}, {}},
    };
    QBTIntercomWindowWebScriptBridge bridge;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZWLogCapture log;
        bridge.log(QStringLiteral("m"), c.args);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Log from Intercom window JS:  m")} + c.lines);
    }
    // A page claiming a huge list gets a bounded number of lines, not a hung application.
    ZWLogCapture log;
    bridge.log(QStringLiteral("m"), QVariantMap{{"length", 1e15}});
    EXPECT_EQ(log.lines().size(), QBTIntercomWindowWebScriptBridge::kMaxLoggedArguments);
}

// The chat is opened through the application's shell, as the help bubble and the menu open it.
TEST_F(SupportChat, OpeningBeforeThePageIsReadyShowsTheChatOnceItIs)
{
    defaults()->setString(QStringLiteral("acct-7"), QStringLiteral("TavrinStore::accountId"));
    QBTEditorShellWindows shell;
    shell.showSupportChat();
    ASSERT_TRUE(QBTIntercomWindowController::hasSharedController());
    QBTIntercomWindowController* chat = QBTIntercomWindowController::sharedController();
    EXPECT_TRUE(chat->isVisible());
    const QString show = QBTIntercomWindowController::showCommand();
    EXPECT_EQ(show, QStringLiteral("try {  window.Intercom('show');\n  console.log('Intercom show method called');\n} catch (e) {  "
                                   "console.log('** exception in intercom show: '+e);}\n"));
    EXPECT_EQ(m_page->count(show), 0);

    m_page->becomeReady();
    ASSERT_EQ(m_page->count(show), 1);
    // The widget starts with the user's identity before it is shown.
    const qsizetype boot = m_page->scripts.indexOf(show) - 1;
    ASSERT_GE(boot, 0);
    EXPECT_TRUE(m_page->scripts.at(boot).contains(QStringLiteral("window.Intercom('boot', window.intercomSettings)")));
    EXPECT_TRUE(m_page->scripts.at(boot).contains(QStringLiteral("{\"app_id\":\"pqrwhunk\",\"user_id\":\"store::acct-7\"}")));

    // Once ready, opening shows at once, and the window stays the one of the run.
    chat->hide();
    shell.showSupportChat();
    EXPECT_EQ(QBTIntercomWindowController::sharedController(), chat);
    EXPECT_EQ(m_page->count(show), 2);
    EXPECT_TRUE(chat->isVisible());
    chat->shutdownIntercom();
    EXPECT_EQ(m_page->scripts.last(), QStringLiteral("window.Intercom('shutdown');"));
    // A new document must be set up again before it takes commands.
    emit m_page->scriptsCleared();
    chat->openIntercomAction();
    EXPECT_EQ(m_page->count(show), 2);
    emit m_page->loadFinished();
    EXPECT_EQ(m_page->count(show), 3);
}

TEST_F(SupportChat, TheMiniPopUpSitsAtTheRightOfTheVisibleFrame)
{
    const QRect frame = QBTIntercomWindowController::miniPopUpFrame(QRect(0, 23, 1440, 877), QSize(300, 120));
    EXPECT_EQ(frame, QRect(1110, 111, 320, 140));
    const QRect screenFrame(0, 0, 1440, 900);
    // Qt's y runs down from the screen's top.
    EXPECT_EQ(QBTIntercomWindowController::qtFrameFromYUp(frame, screenFrame), QRect(1110, 649, 320, 140));
    EXPECT_EQ(QBTIntercomWindowController::yUpFrameFromQt(QRect(0, 0, 1440, 877), screenFrame), QRect(0, 23, 1440, 877));
    EXPECT_EQ(QBTIntercomWindowController::qtFrameFromYUp(QRect(10, 20, 30, 40), QRect(1440, 100, 800, 600)),
              QRect(1450, 640, 30, 40));

    QBTIntercomWindowController chat;
    const QSize content = chat.miniPopUpContentView()->size();
    ZWPopUpWindow* popUp = chat.helpMiniPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(chat.helpMiniPopUp(), popUp);
    EXPECT_TRUE(popUp->isClosable());
    EXPECT_TRUE(popUp->isDraggable());
    EXPECT_EQ(popUp->popUpControlTint(), 2);
    EXPECT_EQ(popUp->size(), content + QSize(20, 20));
    EXPECT_TRUE(popUp->isAncestorOf(chat.miniPopUpContentView()));
    // On this screen: a tenth of the visible height above the visible bottom, 30 points in from the
    // visible right edge.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    const int visibleBottomFromScreenBottom = (g.y() + g.height()) - (a.y() + a.height());
    const int aboveScreenBottom = int(std::lround(visibleBottomFromScreenBottom + 0.1 * a.height()));
    EXPECT_EQ(popUp->geometry(), QRect(a.x() + a.width() - content.width() - 30,
                                       g.y() + g.height() - aboveScreenBottom - (content.height() + 20),
                                       content.width() + 20, content.height() + 20));
}

TEST_F(SupportChat, OnlyTheCloseControlDismissesTheInvitation)
{
    const QString dismissed = QStringLiteral("QBTIntercomMiniPopUpDismissed");
    QBTIntercomWindowController chat;
    ZWPopUpWindow* popUp = chat.helpMiniPopUp();

    // Closed from code: nothing is remembered, nothing is said.
    popUp->displayPopUp();
    popUp->hidePopUp();
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_FALSE(defaults()->boolForKey(dismissed));

    // The chat control opens the chat and closes the invitation without dismissing it.
    popUp->displayPopUp();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(chat.miniPopUpSubviewWithTag(401)), Qt::LeftButton);
    EXPECT_TRUE(chat.isVisible());
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_FALSE(defaults()->boolForKey(dismissed));

    // The close control: remembered at once, and the alert comes a moment later.
    popUp->displayPopUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popUp));
    QTest::mouseClick(chat.miniPopUpCloseControl(), Qt::LeftButton);
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_TRUE(defaults()->boolForKey(dismissed));
    EXPECT_TRUE(alerts().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts().isEmpty(); }, 20000));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first().messageText,
              QStringLiteral("If you want to talk to us later, you can always reach us via \"Chat\" in the Help menu."));
    EXPECT_EQ(alerts().first().buttons, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(alerts().first().style, ZWAlertStyle::Informational);
}

// The real web engine: a page's console reaches the log through window.TavrinIntercom, which has
// "log" only. (A local page without the widget loader: tests reach no outside service.)
TEST(WelcomeWebEngine, AChatPageConsoleReachesTheLog)
{
    ZWLogCapture log;
    QBTIntercomWindowWebScriptBridge bridge;
    QBTWebEnginePage page;
    page.setBridge(QStringLiteral("TavrinIntercom"), &bridge, {});
    page.addDocumentScript(QBTIntercomWindowController::consoleSetupScript());
    page.loadHtml(QStringLiteral("<html><body><script>console.log('hi', 1, 2); console.log('solo');"
                                 "console.log('only ' + Object.keys(TavrinIntercom).join(','));</script></body></html>"),
                  QUrl(QStringLiteral("file:///")));
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.contains(QStringLiteral("only log")); }, 60000));
    EXPECT_TRUE(log.contains(QStringLiteral("Log from Intercom window JS:  hi")));
    EXPECT_EQ(log.count(QStringLiteral("   ... log args 1: 1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("   ... log args 2: 2")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Log from Intercom window JS:  solo")));
    EXPECT_FALSE(log.contains(QStringLiteral("exception in log setup")));
}

} // namespace intercomwindow_test
