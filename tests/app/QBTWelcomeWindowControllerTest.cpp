// The welcome window as a user meets it after launch: the install check of the setup topic, new
// projects typed into its fields, the topic list, and the page bridge, with a page double.

#include "AppTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTEditorShellWindows.h"
#include "QBTExternalApplications.h"
#include "QBTFragment.h"
#include "QBTWebEnginePage.h"
#include "QBTWebPage.h"
#include "QBTWebStatusLink.h"
#include "QBTWelcomeScreenWebScriptBridge.h"
#include "QBTWelcomeTopicsView.h"
#include "QBTWelcomeWindowController.h"
#include "ZWNotificationCenter.h"
#include "ZWUserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>

namespace welcomewindow_test {

class PageDouble : public QBTWebPage {
public:
    QWidget* view() override { return &m_view; }
    void loadHtml(const QString& html, const QUrl&) override { loadedHtml.append(html); }
    void loadUrl(const QUrl& url) override { loadedUrls.append(url); }
    void evaluateScript(const QString& script) override { scripts.append(script); }
    void setBridge(const QString& name, QObject* object, const QVariantMap& info) override
    {
        bridgeName = name;
        bridge = object;
        appInfo = info;
    }
    void addDocumentScript(const QString& source) override { documentScripts.append(source); }
    QWidget m_view;
    QStringList documentScripts;
    QStringList loadedHtml;
    QList<QUrl> loadedUrls;
    QStringList scripts;
    QString bridgeName;
    QObject* bridge = nullptr;
    QVariantMap appInfo;
};

class RecordingStatusLink : public QBTWebStatusLink {
public:
    explicit RecordingStatusLink(QList<QByteArray>* reports) : m_reports(reports) {}
    void sendCrashLog(const QByteArray& report, const QString& account, const QString& email) override
    {
        m_reports->append(report + "|" + account.toUtf8() + "|" + email.toUtf8());
    }
    QList<QByteArray>* m_reports;
};

class WelcomeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTWelcomeWindowController::setWebPageFactory([this] {
            auto page = std::make_unique<PageDouble>();
            m_page = page.get();
            return page;
        });
        // Addresses that the controller asks to open are appended to `opened` in call order, so
        // tests can compare the exact sequence of clicks or bridge calls.
        QBTWelcomeWindowController::setBrowserOpener([this](const QUrl& url) { opened.append(url); });
        // No Xcode and no Android Zavira unless a test configures them.
        setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild"), folders.root() + QStringLiteral("/none"));
    }
    // The window is destroyed before the factories are cleared. The shared status link is dropped
    // because a RecordingStatusLink points at a list local to one test and must not outlive it.
    void TearDown() override
    {
        window.reset();
        QBTWelcomeWindowController::setWebPageFactory({});
        QBTWelcomeWindowController::setBrowserOpener({});
        QBTWebStatusLink::_setSharedWebStatusLink(nullptr);
        // Only editor launches create document windows. Their windows close later on the main
        // queue, so the test waits up to 20 seconds until no top-level widget is a
        // QBTDocumentWindow.
        if (run) {
            run.reset();
            // The project windows outlive their documents for a moment on the main queue.
            EXPECT_TRUE(QTest::qWaitFor([] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                return std::none_of(windows.begin(), windows.end(),
                                    [](QWidget* w) { return dynamic_cast<QBTDocumentWindow*>(w) != nullptr; });
            }, 20000));
        }
    }
    // The value is stored under the key QBTExternalApplications::defaultsKey builds from the
    // application id and field name. The controller reads the tool paths back from that key.
    void setDefault(const QString& id, const QString& field, const QString& value)
    {
        ZWUserDefaults::standardUserDefaults()->setString(value, QBTExternalApplications::defaultsKey(id, field));
    }
    // The script body gets a "#!/bin/sh" line in front and owner-only read, write and execute
    // rights, so the code under test can run it as a tool. A failed open is reported through
    // EXPECT, but the path is still returned.
    QString writeTool(const QString& name, const QByteArray& body)
    {
        const QString path = folders.root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // std::make_unique builds the new controller before the assignment destroys the old one. For a
    // moment two controllers exist, and the factory's m_page already points at the new page.
    QBTWelcomeWindowController& make()
    {
        window = std::make_unique<QBTWelcomeWindowController>();
        return *window;
    }
    // An editor launch (its welcome window is a recording one), whose document controller new projects join.
    QBTDocumentController& launchEditor()
    {
        // The launch runs with one argument, a Linux OS name and the editor flag set on a copy of
        // the recorded environment.
        run = std::make_unique<RecordedLaunch>();
        env.arguments = {QStringLiteral("plinthwork")};
        env.osName = QStringLiteral("Linux");
        QBTAppDelegate::Environment environment = env.environment();
        environment.editor = true;
        run->start(std::move(environment));
        // The reference stays valid only while `run` holds the launch; TearDown resets it.
        return *run->delegate->documentController();
    }
    // Only Alert records pass, in the order the prompter recorded them. Records of any other kind,
    // such as file reveals, are skipped.
    QList<ZWBatchPrompter::Record> alerts() const
    {
        QList<ZWBatchPrompter::Record> result;
        for (const auto& record : folders.prompter()->records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                result.append(record);
        return result;
    }

    ScratchFolders folders;
    RecordingEnvironment env;
    std::unique_ptr<RecordedLaunch> run;
    std::unique_ptr<QBTWelcomeWindowController> window;
    PageDouble* m_page = nullptr;
    QList<QUrl> opened;
};

// Each case either writes an xcodebuild script that prints the given version line or points the
// tool at a missing path. The Android tool is either an exit-0 script or missing. For example,
// "Xcode 4.6.3" logs the out-of-date line once and still counts as missing, while "Xcode 5.0"
// counts as installed.
TEST_F(WelcomeWindow, TheSetupTopicSaysWhatIsMissing)
{
    struct Case {
        const char* xcodeOutput; // null: no Xcode at all
        bool android;
        bool xcodeMissing;
        bool outOfDateLine;
    };
    const Case cases[] = {
        {"Xcode 4.6.3", true, true, true},
        {"Xcode 5.0", true, false, false},
        {"Xcode 12.4", false, false, false},
        {nullptr, false, true, false},
        {nullptr, true, true, false},
    };
    for (const Case& c : cases) {
        // The two traces name the case in any failure message, since the loop runs all five cases
        // in one test.
        SCOPED_TRACE(c.xcodeOutput ? c.xcodeOutput : "no xcode");
        SCOPED_TRACE(c.android);
        const QString xcode = c.xcodeOutput ? writeTool(QStringLiteral("xcodebuild"), QByteArray("echo '") + c.xcodeOutput + "'\n")
                                            : folders.root() + QStringLiteral("/none");
        setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild"), xcode);
        setDefault(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("path"),
                   c.android ? writeTool(QStringLiteral("zavira"), "exit 0\n") : folders.root() + QStringLiteral("/none"));
        // Each case gets a fresh controller, so the install check runs again with that case's
        // defaults when the start tab is shown.
        QBTWelcomeWindowController& welcome = make();
        ZWLogCapture log;
        welcome.showStartTab();
        ASSERT_TRUE(welcome.isVisible());
        // Only the 4.6.3 output produces this line; the other outputs and the missing tool log
        // nothing matching it.
        EXPECT_EQ(log.count(QStringLiteral("** xcode is out of date: 4.6.3")), c.outOfDateLine ? 1 : 0);
        EXPECT_EQ(welcome.setupToolsButton_iOS()->isVisible(), c.xcodeMissing);
        EXPECT_EQ(welcome.setupToolsInfo_iOS()->text() == QStringLiteral("Xcode is installed."), !c.xcodeMissing);
        EXPECT_EQ(welcome.setupTopInfo()->text().contains(QStringLiteral("you need at least Apple's free Xcode tools")), c.xcodeMissing);
        EXPECT_EQ(welcome.setupDeviceInfo_iOS()->isVisible(), !c.xcodeMissing);
        EXPECT_EQ(welcome.setupSubviewWithTag(22)->isVisible(), !c.xcodeMissing);
        EXPECT_EQ(welcome.setupToolsButton_Android()->isVisible(), !c.android);
        EXPECT_EQ(welcome.setupToolsButton_Android()->text(), QStringLiteral("Get Android Zavira"));
        // The Android device row goes only when both tools are missing.
        const bool androidRowHidden = !c.android && c.xcodeMissing;
        EXPECT_EQ(welcome.setupDeviceInfo_Android()->isVisible(), !androidRowHidden);
        EXPECT_EQ(welcome.setupDeviceButton_Android()->isVisible(), !androidRowHidden);
        EXPECT_EQ(welcome.setupSubviewWithTag(32)->isVisible(), !androidRowHidden);
        // Destroying the window here means the next case's make() is not built while this case's
        // controller still exists.
        window.reset();
    }
}

// Clicking the two link buttons goes through the recording opener, so `opened` holds the iOS page
// and then the Android page. The launch checkbox starts checked, and unchecking it stores true
// under the hide-at-launch key.
TEST_F(WelcomeWindow, LinkButtonsOpenTheirPagesAndTheCheckBoxIsStored)
{
    QBTWelcomeWindowController& welcome = make();
    welcome.showStartTab();
    QTest::mouseClick(welcome.setupToolsButton_iOS(), Qt::LeftButton);
    QTest::mouseClick(welcome.setupToolsButton_Android(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://apps.apple.com/us/app/xcode/id497799835?mt=12&uo=4")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://developer.android.com/sdk/installing/zavira.html")));
    ASSERT_TRUE(welcome.showAtLaunchCheckbox()->isChecked());
    QTest::mouseClick(welcome.showAtLaunchCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(ZWUserDefaults::standardUserDefaults()->boolForKey(QStringLiteral("QBTWelcomeWindow::hideAtLaunch")));
}

// Both typed numbers must be in 1..4096. In these cases 4097, 0 and an empty width each raise the
// single "incorrect size" alert and leave the document count alone. 4096x1 and 1x4096 create a
// project, hide the window and store each number in the defaults.
TEST_F(WelcomeWindow, FixedSizeProjectsCheckTheTypedSize)
{
    QBTDocumentController& documents = launchEditor();
    ASSERT_TRUE(run->statuses.isEmpty());
    struct Case {
        QString w, h;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("4097"), QStringLiteral("100"), false},
        {QStringLiteral("0"), QStringLiteral("100"), false},
        {QString(), QStringLiteral("100"), false},
        {QStringLiteral("4096"), QStringLiteral("1"), true},
        {QStringLiteral("1"), QStringLiteral("4096"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.w + QLatin1Char('x') + c.h).toStdString());
        // Records from earlier cases are cleared so that alerts() sees only this case's alert.
        folders.prompter()->clearRecords();
        const qsizetype before = documents.documents().size();
        QBTWelcomeWindowController& welcome = make();
        welcome.showStartTab();
        // A fresh window has empty fields, so the typed text is the whole value.
        QTest::keyClicks(welcome.plinthworkCustomW(), c.w);
        QTest::keyClicks(welcome.plinthworkCustomH(), c.h);
        QTest::mouseClick(welcome.createFixedSizeButton(), Qt::LeftButton);
        if (!c.accepted) {
            ASSERT_EQ(alerts().size(), 1);
            EXPECT_EQ(alerts()[0].alert.messageText, QStringLiteral("The specified size is incorrect."));
            EXPECT_EQ(documents.documents().size(), before);
            EXPECT_TRUE(welcome.isVisible());
            continue;
        }
        EXPECT_TRUE(alerts().isEmpty());
        ASSERT_EQ(documents.documents().size(), before + 1);
        EXPECT_FALSE(welcome.isVisible());
        EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->integerForKey(QStringLiteral("QBT::Welcome::fixedSizeProject::w")), c.w.toInt());
        EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->integerForKey(QStringLiteral("QBT::Welcome::fixedSizeProject::h")), c.h.toInt());
        // The new project is the last document in the controller's list; the cast relies on
        // untitled documents being QBTDocument.
        auto& project = static_cast<QBTDocument&>(*documents.documents().last());
        std::shared_ptr<QBTFragment> screen;
        // The loop takes the first node in the patch that is a QBTFragment. The assignment inside
        // the condition stops the loop there, and screen stays null if there is none.
        for (const auto& node : project.appPatch()->allNodes())
            if ((screen = std::dynamic_pointer_cast<QBTFragment>(node)))
                break;
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->customCanvasSize(), QSizeF(c.w.toInt(), c.h.toInt()));
        // Closing the project keeps the list from growing across cases; `before` is read again at
        // the top of each case.
        documents.closeDocument(documents.documents().last());
    }
}

// Every request for an untitled document throws, so any creation through this controller fails.
class ThrowingController : public QBTDocumentController {
public:
    ThrowingController()
    {
        setUntitledDocumentFactory([]() -> ZWDocumentPtr { throw std::runtime_error("no project for you"); });
    }
};

// A creation that throws produces one crash report through the shared status link and one alert,
// and the window stays open. The report starts "-- Exception at ", carries the message and a call
// stack, and ends with fallback account and email texts.
TEST_F(WelcomeWindow, AFailedCreationIsReportedAndTheWindowStays)
{
    QList<QByteArray> reports;
    QBTWebStatusLink::_setSharedWebStatusLink(std::make_unique<RecordingStatusLink>(&reports));
    ThrowingController controller;
    QBTWelcomeWindowController& welcome = make();
    // The window creates projects through the throwing controller instead of any application
    // controller.
    welcome.setDocumentController(&controller);
    welcome.showStartTab();
    QTest::mouseClick(welcome.createEmptyButton(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("-- Exception at "));
    EXPECT_TRUE(reports[0].contains("no project for you"));
    // The calls that led to the failure: from the button's click in the toolkit up to this program.
    const QString report = QString::fromUtf8(reports[0]);
    const qsizetype stack = report.indexOf(QStringLiteral("\n\nCall stack: (\n    "));
    ASSERT_GE(stack, 0);
    // Searching from `stack` means these names must appear after the call-stack header, not in the
    // message above it.
    EXPECT_TRUE(report.indexOf(QStringLiteral("libQt6Widgets"), stack) > stack);
    EXPECT_TRUE(report.indexOf(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), stack) > stack);
    EXPECT_TRUE(reports[0].endsWith("|(exception, no account id)|(exception, no email)"));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts()[0].alert.messageText.startsWith(QStringLiteral("Sorry, an error occurred when initializing the project.")));
    EXPECT_TRUE(welcome.isVisible());
}

// With a templates topic that has a contentURL, showing that category resizes the window, and the
// top edge stays where it was. In these cases 900x650 becomes 1000x700 and 1200x800 is left as it
// is.
TEST_F(WelcomeWindow, ProjectTemplatesEnlargeTheWindowDownward)
{
    struct Case {
        QSize size, expected;
    };
    const Case cases[] = {{QSize(900, 650), QSize(1000, 700)}, {QSize(1200, 800), QSize(1200, 800)}};
    for (const Case& c : cases) {
        QBTWelcomeWindowController& welcome = make();
        welcome.setTopicDescriptions({QVariantMap{{QStringLiteral("id"), QStringLiteral("setup")}, {QStringLiteral("title"), QStringLiteral("Setup")}},
                                      QVariantMap{{QStringLiteral("id"), QStringLiteral("projectTemplates")},
                                                  {QStringLiteral("title"), QStringLiteral("Templates")},
                                                  {QStringLiteral("contentURL"), QStringLiteral("https://example.com/t")}}});
        welcome.showStartTab();
        // The geometry is set after showStartTab because showing the window centres it.
        welcome.setGeometry(QRect(QPoint(40, 60), c.size));
        const QRect before = welcome.geometry();
        // The category alone (showing the window also centres it).
        welcome._showCategory(QStringLiteral("projectTemplates"));
        EXPECT_EQ(welcome.size(), c.expected);
        EXPECT_EQ(welcome.geometry().top(), before.top());
        // The topic's content address is the only URL loaded, and the progress indicator runs
        // while it loads.
        ASSERT_EQ(m_page->loadedUrls.size(), 1);
        EXPECT_TRUE(welcome.progressInd()->isVisible());
        // A page that fails stops the indicator.
        emit m_page->loadFailed();
        EXPECT_FALSE(welcome.progressInd()->isVisible());
        window.reset();
    }
}

// With no topic list set, only the default setup topic exists, titled "Finishing the install".
// Asking for project templates only logs the category and leaves the window hidden, and Next on
// the last row stays on row 0.
TEST_F(WelcomeWindow, NavigationStaysInsideTheList)
{
    ZWLogCapture log;
    QBTWelcomeWindowController& welcome = make();
    // No topic list set: only the setup topic, and other categories only log.
    ASSERT_EQ(welcome.topicDescriptions().size(), 1);
    EXPECT_EQ(welcome.topicDescriptions()[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Finishing the install"));
    welcome.showProjectTemplates();
    EXPECT_FALSE(welcome.isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("projectTemplates")));
    welcome.showStartTab();
    QTest::mouseClick(welcome.nextButton(), Qt::LeftButton);
    EXPECT_EQ(welcome.topicsView()->selectedRow(), 0);
    EXPECT_EQ(welcome.currentCategory(), QStringLiteral("setup"));
}

// The shared controller is reset before and after the test so that its topics and visibility do
// not leak into other tests. It is created after SetUp installed the factory, so m_page is its
// page.
TEST_F(WelcomeWindow, TheEditorsHelpCommandsOpenTheSharedWindowOnTheirTopic)
{
    QBTWelcomeWindowController::resetSharedForTesting();
    QBTWelcomeWindowController* shared = QBTWelcomeWindowController::sharedWelcomeWindowController();
    shared->setTopicDescriptions({QVariantMap{{QStringLiteral("id"), QStringLiteral("setup")}, {QStringLiteral("title"), QStringLiteral("Setup")}},
                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("gettingStarted")},
                                              {QStringLiteral("title"), QStringLiteral("Getting started")},
                                              {QStringLiteral("contentURL"), QStringLiteral("https://example.com/g")}},
                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("projectTemplates")},
                                              {QStringLiteral("title"), QStringLiteral("Templates")},
                                              {QStringLiteral("contentURL"), QStringLiteral("https://example.com/t")}}});
    QBTEditorShellWindows shell;
    // The shell's help commands show the shared window on their topic. Switching topics loads that
    // topic's contentURL, so the last loaded URL belongs to the templates topic.
    shell.showGettingStarted();
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(shared->currentCategory(), QStringLiteral("gettingStarted"));
    shell.showProjectTemplates();
    EXPECT_EQ(shared->currentCategory(), QStringLiteral("projectTemplates"));
    ASSERT_FALSE(m_page->loadedUrls.isEmpty());
    EXPECT_EQ(m_page->loadedUrls.last(), QUrl(QStringLiteral("https://example.com/t")));
    QBTWelcomeWindowController::resetSharedForTesting();
}

// A press and release on different rows select the press row's neighbour only as far as row 0 and
// send no activation. A press and release within one row select it and send one activation. Here y
// 130 and 150 fall in row 2, and y 190 falls in another row.
TEST_F(WelcomeWindow, TopicsViewSelectsOnPressAndReleaseOnOneRow)
{
    QBTWelcomeTopicsView view;
    view.resize(200, 300);
    QVariantList topics;
    for (int i = 0; i < 4; ++i)
        topics.append(QVariantMap{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("title"), QStringLiteral("Topic")}});
    view.setTopicDescriptions(topics);
    int sent = 0;
    QObject::connect(&view, &QBTWelcomeTopicsView::activated, [&sent] { ++sent; });
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 130));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 190));
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(view.selectedRow(), 0);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 130));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(view.selectedRow(), 2);

    // grab() paints the view into an image, so the colours checked are those actually drawn,
    // gradient and selection included.
    const QImage image = view.grab().toImage();
    // Each channel may differ by at most 3 out of 255, which allows for rounding in the blend.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    };
    // Gradient ends: the lighter colour at the top, the darker at the bottom.
    EXPECT_TRUE(near(image.pixelColor(5, view.height() - 1), QColor::fromRgbF(0.845f, 0.848f, 0.865f)));
    // Row 2's fill: the selected colour blended over the gradient, lighter than the rows around it.
    const QColor selected = image.pixelColor(5, 125);
    // Row 1's fill at y 65 has no selection over it, so it must be darker than row 2's at y 125.
    const QColor plain = image.pixelColor(5, 65);
    EXPECT_GT(selected.lightness(), plain.lightness());
    EXPECT_TRUE(near(image.pixelColor(5, 1), QColor::fromRgbF(0.89f, 0.893f, 0.905f)));
}

// The page gets the bridge under the name "Tavrin", and the test calls the bridge directly. It
// logs the message and then its arguments, opens only addresses with an accepted scheme, downloads
// templates through an injected downloader, and makes empty projects in the launched editor.
TEST_F(WelcomeWindow, TheBridgeLogsOpensOnlyWebAddressesAndMakesEmptyProjects)
{
    QBTDocumentController& documents = launchEditor();
    QBTWelcomeWindowController& welcome = make();
    welcome.showStartTab();
    ASSERT_EQ(m_page->bridgeName, QStringLiteral("Tavrin"));
    auto* bridge = qobject_cast<QBTWelcomeScreenWebScriptBridge*>(m_page->bridge);
    ASSERT_NE(bridge, nullptr);
    ZWLogCapture log;
    // The argument list's first element is the message itself and is not logged again. Three
    // arguments give the header line and two "log args" lines, for indexes 1 and 2.
    bridge->log(QStringLiteral("hello"), {QStringLiteral("hello"), 1, QStringLiteral("two")});
    EXPECT_EQ(linesMatching(log.lines(), {QStringLiteral("Log from welcome window JS:  hello"), QStringLiteral("log args")}),
              (QStringList{QStringLiteral("Log from welcome window JS:  hello"), QStringLiteral("log args"), QStringLiteral("log args")}));
    EXPECT_TRUE(log.contains(QStringLiteral("   ... log args 1: 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("   ... log args 2: two")));

    // A file address, a javascript address and an empty string are each refused with one "invalid
    // url" line. Only the https and mailto addresses reach the opener, in that order.
    for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"), QString()})
        bridge->openUrl(url);
    bridge->openUrl(QStringLiteral("https://example.com/a"));
    bridge->openUrl(QStringLiteral("mailto:someone@example.com"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")), QUrl(QStringLiteral("mailto:someone@example.com"))}));
    EXPECT_EQ(log.count(QStringLiteral("invalid url")), 3);

    // A null file argument for a named template is refused in the log, and no download sheet
    // appears.
    bridge->openProjectTemplate(QStringLiteral("t1"), QVariant());
    EXPECT_TRUE(log.contains(QStringLiteral("invalid file argument")));
    EXPECT_FALSE(welcome.downloadProgressSheet()->isVisible());

    std::function<void()> finish;
    // The downloader double stores the completion instead of calling it, so the sheet stays
    // visible until the test calls finish().
    welcome.setTemplateDownloader([&finish](const QString&, const QString&, std::function<void()> done) { finish = std::move(done); });
    bridge->openProjectTemplate(QStringLiteral("t1"), QStringLiteral("t1.zip"));
    EXPECT_TRUE(welcome.downloadProgressSheet()->isVisible());
    ASSERT_TRUE(finish);
    finish();
    EXPECT_FALSE(welcome.downloadProgressSheet()->isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("template 't1' download completed")));

    int created = 0;
    int obs = 0;
    // The observer counts creation notifications from the welcome window. It is removed right
    // after the call, so the lambda never runs once `created` has gone.
    ZWNotificationCenter::defaultCenter().addObserver(&obs, QStringLiteral("QBTDocumentWasCreatedFromWelcomeWindowController"), {},
                                                      [&created](const ZWNotification&) { ++created; });
    const qsizetype before = documents.documents().size();
    // The "__empty" id with no file makes one empty project in the launched editor's controller,
    // posts one notification and hides the window.
    bridge->openProjectTemplate(QStringLiteral("__empty"), QVariant());
    ZWNotificationCenter::defaultCenter().removeObserver(&obs);
    EXPECT_EQ(documents.documents().size(), before + 1);
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(welcome.isVisible());
    // keys() of a QVariantMap comes back sorted, so the comparison checks the exact set of four
    // application-info keys.
    EXPECT_EQ(bridge->appInfo().keys(), (QStringList{QStringLiteral("bundleId"), QStringLiteral("bundleVersion"),
                                                     QStringLiteral("currentLocaleIdentifier"), QStringLiteral("systemTimeZone")}));
}

// The real web engine: a local page reaches the bridge synchronously as window.Tavrin.
TEST(WelcomeWebEngine, APageCallsTheBridge)
{
    // A bridge with no parent and a real engine page. The script logs twice, and the second line
    // shows the appInfo value and that canOpenEmptyProject returns true. The wait allows up to 60
    // seconds for the engine to run the page.
    ZWLogCapture log;
    QBTWelcomeScreenWebScriptBridge bridge(nullptr);
    QBTWebEnginePage page;
    page.setBridge(QStringLiteral("Tavrin"), &bridge, {{QStringLiteral("bundleId"), QStringLiteral("test.bundle")}});
    page.loadHtml(QStringLiteral("<html><body><script>Tavrin.log('hi', 1, 2);"
                                 "Tavrin.log('info ' + Tavrin.appInfo().bundleId + ' ' + Tavrin.canOpenEmptyProject());"
                                 "</script></body></html>"),
                  QUrl(QStringLiteral("file:///")));
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.contains(QStringLiteral("info test.bundle true")); }, 60000));
    EXPECT_TRUE(log.contains(QStringLiteral("Log from welcome window JS:  hi")));
    EXPECT_TRUE(log.contains(QStringLiteral("   ... log args 1: 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("   ... log args 2: 2")));
}

} // namespace welcomewindow_test
