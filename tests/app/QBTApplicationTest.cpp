/*
 * Tests the application object: its identity strings, how help topics map to URLs from built-in
 * and downloaded settings, loading the help document over HTTP, reading the account configuration
 * from the resources, the stack of closable pop-ups, and the current input event. Each test builds
 * its own QBTApplication, which becomes the shared instance for that test. The pop-up and event
 * tests show real widgets and send input to their native windows through QCoreApplication. That
 * way the application's own handling runs before any widget sees the input, and the tests can
 * check what was taken and what went through.
 */
#include "AppTestDoubles.h"
#include "EditorTestSupport.h"
#include "RecordingVendrilViewDelegate.h"
#include "ZWOpenGLVendrilView.h"

#include "QBTClosablePopUp.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(QBTApplication, IdentityAndHelpAddresses)
{
    QBTApplication app;
    // Construction alone registers the shared instance; NotingPopUp below reaches the application
    // only through this accessor.
    EXPECT_EQ(QBTApplication::shared(), &app);
    EXPECT_EQ(app.appDisplayName(), QStringLiteral("Gorvane Zavira"));
    EXPECT_EQ(app.appVendor(), QStringLiteral("Gorvane"));
    EXPECT_EQ(app.staticLibraryID(), QStringLiteral("gorvane::v0.83"));
    EXPECT_FALSE(app.appPackageID().isEmpty());
    EXPECT_TRUE(app.supportEmailAddress().contains(QLatin1Char('@')));
    EXPECT_FALSE(app.isTerminating());

    // Every built-in help URL is derived from this maker site, so each row of the table is written
    // relative to it.
    app.setMakerWebSiteURL(QUrl(QStringLiteral("https://site.test")));
    // Spaces in a topic become underscores under the doc path, and an empty topic gives the doc
    // path itself. The double-underscore names pick special pages; the forum has no built-in URL
    // and maps to an empty QUrl.
    const struct {
        const char* topic;
        const char* url;
    } builtIn[] = {
        {"Getting Started", "https://site.test/doc/Getting_Started"},
        {"", "https://site.test/doc"},
        {"__forum", ""},
        {"__feedback", "https://site.test/support"},
        {"__torvixdoc", "https://site.test/torvixdoc"},
    };
    // The topic is streamed after a failed expectation so that the failing row is named.
    for (const auto& row : builtIn)
        EXPECT_EQ(app.helpURLForTopic(QString::fromUtf8(row.topic)), QUrl(QString::fromUtf8(row.url))) << row.topic;
    EXPECT_EQ(app.torvixDeveloperIDRegistrationURL(), QUrl(QStringLiteral("https://site.test/developer")));

    // Once a downloaded dictionary is set, its keys take over: helpBaseURL prefixes topics,
    // devRegBaseURL gives the registration URL, and the forum and feedback keys give their special
    // topics.
    app.setWebHelpContentDictionary({
        {QStringLiteral("helpBaseURL"), QStringLiteral("https://help.test/base")},
        {QStringLiteral("devRegBaseURL"), QStringLiteral("https://dev.test/register")},
        {QStringLiteral("productForumURL"), QStringLiteral("https://forum.test")},
        {QStringLiteral("feedbackURL"), QStringLiteral("https://feedback.test")},
    });
    // The same underscore rule applies, now under the downloaded base instead of the maker site's
    // doc path.
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("Getting Started")), QUrl(QStringLiteral("https://help.test/base/Getting_Started")));
    EXPECT_EQ(app.helpURLForTopic(QString()), QUrl(QStringLiteral("https://help.test/base")));
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("__forum")), QUrl(QStringLiteral("https://forum.test")));
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("__feedback")), QUrl(QStringLiteral("https://feedback.test")));
    EXPECT_EQ(app.torvixDeveloperIDRegistrationURL(), QUrl(QStringLiteral("https://dev.test/register")));

    // A later document without "feedbackURL" (and with an empty forum) brings the built-in values back.
    app.setWebHelpContentDictionary({{QStringLiteral("productForumURL"), QString()}});
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("__feedback")), QUrl(QStringLiteral("https://site.test/support")));
    // An empty value gives an empty URL here, the same result as the built-in table, which also
    // has no forum.
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("__forum")), QUrl());
    // Without helpBaseURL, ordinary topics go back to the maker site's doc path.
    EXPECT_EQ(app.helpURLForTopic(QStringLiteral("Intro")), QUrl(QStringLiteral("https://site.test/doc/Intro")));
}

// Each row gets a fresh server and application, and the three outcomes are told apart: loaded,
// failed on an HTTP error status, and not loaded when the body is empty, is not JSON, or is JSON
// that is not an object.
TEST(QBTApplication, WebHelpContentFromTheMakersSite)
{
    const QByteArray document = R"({"helpBaseURL": "https://help.test", "latestVersion": "2.0"})";
    const struct {
        LocalHttpServer::Response response;
        quint64 status;
        const char* line; // expected log line, if any
    } rows[] = {
        {{200, document, -1}, QBTApplication::kWebHelpLoaded, nullptr},
        {{404, "not here", -1}, QBTApplication::kWebHelpFailed, "app web help could not load, status 404"},
        {{500, {}, -1}, QBTApplication::kWebHelpFailed, "app web help could not load, status 500"},
        {{200, {}, -1}, QBTApplication::kWebHelpNotLoaded, "received data is empty"},
        {{200, "{\"helpBaseURL\": ", -1}, QBTApplication::kWebHelpNotLoaded, "error decoding JSON: "},
        {{200, "[1, 2]", -1}, QBTApplication::kWebHelpNotLoaded, "error decoding JSON: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.response.status);
        SCOPED_TRACE(row.response.body.toStdString());
        LocalHttpServer server;
        server.enqueue(row.response);
        QBTApplication app;
        app.setMakerWebSiteURL(server.baseURL());
        int notifications = 0;
        // Counts the load notification posted by this application, so each row can check that only
        // a successful load announces itself, and only once.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kVivuApplicationDidLoadWebHelpContent, &app, [&](const ZWNotification&) { ++notifications; });
        // The capture starts before the load so that lines logged by the asynchronous completion
        // are caught.
        ZWLogCapture log;
        app.loadWebHelpContentAsync();
        // Spins the event loop until the single request has arrived and the load has reported
        // something: either a non-zero status, where 0 means no result yet, or a log line.
        ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1 && (app.webHelpContentLoadStatus() != 0 || log.lines().size() > 0); }));
        // One more pass, so that anything the completion queued, such as the notification, runs
        // before the counts are read.
        QCoreApplication::processEvents();
        // The help document is always fetched from this one path under the maker site.
        EXPECT_EQ(server.requestedPaths(), QStringList{QStringLiteral("/studiohelpcontent.json")});
        EXPECT_EQ(app.webHelpContentLoadStatus(), row.status);
        if (row.line) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(row.line))) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
        const bool loaded = row.status == QBTApplication::kWebHelpLoaded;
        EXPECT_EQ(notifications, loaded ? 1 : 0);
        // The dictionary is stored only on success; every failing row leaves it absent.
        EXPECT_EQ(app.webHelpContentDictionary().has_value(), loaded);
        if (loaded) {
            EXPECT_EQ(app.webHelpContentDictionary()->value(QStringLiteral("latestVersion")), QVariant(QStringLiteral("2.0")));
            // The downloaded helpBaseURL is applied at once: "A B" becomes "A_B" appended to it.
            EXPECT_EQ(app.helpURLForTopic(QStringLiteral("A B")), QUrl(QStringLiteral("https://help.test/A_B")));
        }
    }
}

TEST(QBTApplication, AWebHelpLoadCancelsTheOneInFlight)
{
    LocalHttpServer server;
    // The first reply sends half a document and stalls; the second is complete.
    const QByteArray first = R"({"helpBaseURL": "https://first.test"})";
    // The third field is 10 here and -1 for the complete reply; the stalled reply is held back
    // until release() below.
    server.enqueue({200, first, 10});
    server.enqueue({200, R"({"helpBaseURL": "https://second.test"})", -1});
    QBTApplication app;
    app.setMakerWebSiteURL(server.baseURL());
    ZWLogCapture log;
    app.loadWebHelpContentAsync();
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    // 50 ms lets the first part of the stalled reply reach the application, so the second load
    // starts while a body is half received.
    ZWRunLoop::runFor(0.05); // let the first half arrive
    // A second load while the first is in flight; the expectations below require the first reply
    // to be dropped.
    app.loadWebHelpContentAsync();
    ASSERT_TRUE(runUntil([&] { return app.webHelpContentLoadStatus() == QBTApplication::kWebHelpLoaded; }));
    // Lets the stalled first reply finish; after another 50 ms, the test checks that it neither
    // replaced the second document nor was parsed and logged as broken JSON.
    server.release();
    ZWRunLoop::runFor(0.05);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(app.helpURLForTopic(QString()), QUrl(QStringLiteral("https://second.test")));
    EXPECT_FALSE(log.contains(QStringLiteral("error decoding JSON")));
    EXPECT_EQ(app.webHelpContentLoadStatus(), QBTApplication::kWebHelpLoaded);
}

TEST(QBTApplication, BackendAccountConfigurationIsReadFromTheResources)
{
    QTemporaryDir resources;
    QBTApplication app;
    // The resource path is set before any read, because a successful read is kept for good.
    app.setResourcePath(resources.path());
    const QString path = resources.filePath(QStringLiteral("gorvane-account.conf"));
    const auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    {
        ZWLogCapture log;
        // With no file, the result is empty and a load error is logged; a failed read is not kept,
        // so the later writes are still picked up.
        EXPECT_FALSE(app.gorvaneServerConf());
        EXPECT_TRUE(log.contains(QStringLiteral("error loading gorvane-account.conf (error: ")));
    }
    write("{\"accountName\": ");
    {
        ZWLogCapture log;
        // A truncated object fails at the parse step, with its own message.
        EXPECT_FALSE(app.gorvaneServerConf());
        EXPECT_TRUE(log.contains(QStringLiteral("error parsing gorvane-account.conf (error: ")));
    }
    write(R"({"accountName": "me", "accountPassword": "secret"})");
    ASSERT_TRUE(app.gorvaneServerConf());
    EXPECT_EQ(app.gorvaneServerConf()->value(QStringLiteral("accountName")), QVariant(QStringLiteral("me")));
    // Read once: later changes to the file are not seen.
    write("{}");
    // The file now holds an empty object, but the first successful read is still the one returned.
    EXPECT_EQ(app.gorvaneServerConf()->value(QStringLiteral("accountName")), QVariant(QStringLiteral("me")));
}

namespace {

// A widget that is also a QBTClosablePopUp; the application dismisses it through hidePopUp, so
// hideCount tells whether the application asked, as opposed to the widget closing by itself.
class TestPopUp : public QWidget, public QBTClosablePopUp {
public:
    void hidePopUp() override
    {
        ++hideCount;
        // Hides after counting, so the pop-up also stops being visible, as a real dismissal would.
        hide();
    }
    int hideCount = 0;
};

// A window that counts the input it receives.
class InputTarget : public QWidget {
public:
    int keys = 0;
    int clicks = 0;

protected:
    // Counts only the input that got past the application's pop-up handling.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

void show(QWidget& widget)
{
    // Sized and shown so that a native window exists; windowHandle() is null for a widget that was
    // never shown, and the input helpers send to that handle.
    widget.resize(80, 60);
    widget.show();
    ASSERT_TRUE(widget.windowHandle());
}

// Delivers input as the platform does: to the window first.
void pressEscape(QWidget& window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the QWindow rather than the QWidget, so the application-level check for Escape runs
    // first.
    QCoreApplication::sendEvent(window.windowHandle(), &press);
}

void click(QWidget& window)
{
    // (10, 10) lies inside the 80 by 60 size given by show(), and the global position lets the
    // application tell which window was hit.
    const QPointF local(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, window.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
}

} // namespace

TEST(QBTApplication, EscapeClosesTheTopPopUpOnly)
{
    QBTApplication app;
    InputTarget target;
    TestPopUp lower, upper;
    show(target);
    show(lower);
    show(upper);

    ZWLogCapture log;
    // With no pop-up registered, Escape reaches the window it was sent to.
    pressEscape(target);
    EXPECT_EQ(target.keys, 1); // no pop-up: Esc goes through

    // Pushed in order, so upper is the top of the stack.
    app.beginClosablePopUp(&lower, true);
    app.beginClosablePopUp(&upper, true);
    // Sent to the target window, not to a pop-up, yet it still closes the top pop-up and is not
    // delivered.
    pressEscape(target);
    EXPECT_EQ(target.keys, 1); // consumed
    EXPECT_EQ(upper.hideCount, 1);
    EXPECT_EQ(lower.hideCount, 0);
    // The stack reads bottom to top; only upper has left it.
    EXPECT_EQ(app.closablePopUps(), QList<QObject*>{&lower});
    EXPECT_EQ(log.count(QStringLiteral("esc pressed, will close popup")), 1);

    // Other keys are never taken.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Only Escape is intercepted; other keys pass through even with lower still on the stack.
    QCoreApplication::sendEvent(target.windowHandle(), &other);
    EXPECT_EQ(target.keys, 2);
}

TEST(QBTApplication, ClicksOutsideThePopUpCloseItAndStillArrive)
{
    QBTApplication app;
    InputTarget target;
    TestPopUp popUp;
    show(target);
    show(popUp);

    // true asks for dismissal when a click lands outside the pop-up.
    app.beginClosablePopUp(&popUp, true);
    click(popUp); // inside: nothing closes
    EXPECT_EQ(popUp.hideCount, 0);
    // The outside click both hides the pop-up and reaches the target, so target.clicks becomes 1.
    click(target);
    EXPECT_EQ(popUp.hideCount, 1);
    EXPECT_EQ(target.clicks, 1);
    EXPECT_TRUE(app.closablePopUps().isEmpty());

    // Without dismissal on click, a click outside leaves it open.
    popUp.show();
    // Registered again with dismissal on click turned off; hideCount stays 1 after the next
    // outside click.
    app.beginClosablePopUp(&popUp, false);
    click(target);
    EXPECT_EQ(popUp.hideCount, 1);
    EXPECT_EQ(target.clicks, 2);
}

TEST(QBTApplication, ThePopUpStackKeepsOneEntryPerPopUpAndRefusesOthers)
{
    QBTApplication app;
    TestPopUp a, b;
    app.beginClosablePopUp(&a, true);
    app.beginClosablePopUp(&b, true);
    // Pushing a pop-up that is already on the stack moves it to the top instead of adding a second
    // entry, so the order becomes b then a.
    app.beginClosablePopUp(&a, true);
    EXPECT_EQ(app.closablePopUps(), (QList<QObject*>{&b, &a}));

    {
        ZWLogCapture log;
        QWidget plain;
        // A widget that does not implement QBTClosablePopUp is refused and logged with its debug
        // form, and the stack keeps its two entries.
        app.beginClosablePopUp(&plain, true);
        EXPECT_TRUE(log.contains(QStringLiteral("invalid delegate: <QWidget: 0x")));
        EXPECT_EQ(app.closablePopUps().size(), 2);
    }

    // A pop-up that closes by itself, or goes away, leaves the stack without being told to hide.
    show(b);
    // Closing by itself drops b from the stack without a call to hidePopUp, so hideCount stays 0.
    b.close();
    EXPECT_EQ(app.closablePopUps(), QList<QObject*>{&a});
    EXPECT_EQ(b.hideCount, 0);
    {
        auto transient = std::make_unique<TestPopUp>();
        // The pop-up is destroyed at the end of this block, and its entry goes with it.
        app.beginClosablePopUp(transient.get(), true);
    }
    EXPECT_EQ(app.closablePopUps(), QList<QObject*>{&a});

    // closePopUp on a pop-up that is not on the stack neither hides it nor changes the stack.
    app.closePopUp(&b); // not in the stack: nothing
    EXPECT_EQ(b.hideCount, 0);
    app.closePopUp(&a);
    EXPECT_EQ(a.hideCount, 1);
    EXPECT_TRUE(app.closablePopUps().isEmpty());
    // On an empty stack this call does nothing.
    app.closeCurrentPopupAndPopFromStack(); // empty: nothing
}

TEST(QBTApplication, TheCurrentEventIsTheLastInputAtAWindow)
{
    QBTApplication app;
    // Before any input arrives, there is no current event.
    EXPECT_FALSE(app.currentEvent().has_value());
    RecordingVendrilViewDelegate delegate;
    auto* view = new ZWOpenGLVendrilView;
    view->setDelegate(&delegate);
    EditorTestWindow canvas(view, QSize(200, 100));
    auto* field = new InputTarget;
    field->setFocusPolicy(Qt::StrongFocus);
    EditorTestWindow other(field, QSize(100, 50));

    // A pop-up that notes the event that closed it, as the inline text editor does.
    class NotingPopUp : public QWidget, public QBTClosablePopUp {
    public:
        qint64 closedBy = 0;
        void hidePopUp() override
        {
            // Reads the current event while being dismissed, so the click that closes the pop-up
            // must already be recorded as current at that point.
            closedBy = QBTApplication::shared()->currentEvent()->eventNumber();
            hide();
        }
    } popUp;
    show(popUp);
    app.beginClosablePopUp(&popUp, true);

    canvas.activate();
    // The Alt modifier is expected to show up as the Option flag in the recorded event.
    EditorInput::press(view, QPointF(30, 40), Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(app.currentEvent().has_value());
    const ZWEvent click = *app.currentEvent();
    EXPECT_EQ(click.type(), ZWEventType::LeftMouseDown);
    EXPECT_EQ(click.modifierFlags(), kZWEventModifierFlagOption);
    EXPECT_EQ(click.globalLocation(), view->mapToGlobal(QPointF(30, 40)));
    EXPECT_EQ(click.locationInWidget(*view), QPointF(30, 40));
    // The click closed the pop-up, and reached the canvas with the same number.
    EXPECT_EQ(popUp.closedBy, click.eventNumber());
    // The pop-up's dismissal did not swallow the click: the canvas delegate got exactly one
    // mouse-down, carrying the same event number.
    ASSERT_EQ(delegate.callsTo(QStringLiteral("handleMouseDown")).size(), 1);
    EXPECT_EQ(delegate.callsTo(QStringLiteral("handleMouseDown"))[0].event.eventNumber(), click.eventNumber());
    EditorInput::release(view, QPointF(30, 40));
    EXPECT_EQ(app.currentEvent()->type(), ZWEventType::LeftMouseUp);
    // Event numbers grow with each new input, so the release is numbered after the press.
    EXPECT_GT(app.currentEvent()->eventNumber(), click.eventNumber());

    other.activate();
    EditorInput::keyPress(field, Qt::Key_K, Qt::ShiftModifier);
    const ZWEvent key = *app.currentEvent();
    EXPECT_EQ(key.type(), ZWEventType::KeyDown);
    // The expected key code is the Qt key value offset by 0x100.
    EXPECT_EQ(key.keyCode(), 0x100u + Qt::Key_K);
    EXPECT_EQ(key.modifierFlags(), kZWEventModifierFlagShift);
    EXPECT_GT(key.eventNumber(), click.eventNumber());
    EditorInput::keyRelease(field, Qt::Key_K, Qt::ShiftModifier);

    // During a drag the current event carries the drag's modifiers.
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    // A drag move with the left button held is recorded as a left-mouse drag, and it takes its
    // modifiers and position from the drag event itself.
    QDragMoveEvent dragMove(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::AltModifier);
    QCoreApplication::sendEvent(canvas.windowHandle(), &dragMove);
    EXPECT_EQ(app.currentEvent()->type(), ZWEventType::LeftMouseDragged);
    EXPECT_EQ(app.currentEvent()->modifierFlags(), kZWEventModifierFlagOption);
    // The drag position is relative to the canvas window, so it is mapped through that window to
    // get the global location.
    EXPECT_EQ(app.currentEvent()->globalLocation(), canvas.window()->mapToGlobal(QPointF(20, 20)));
    view->setDelegate(nullptr);
}
