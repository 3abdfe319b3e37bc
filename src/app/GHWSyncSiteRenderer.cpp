/*
 * Renders a web page to a still image for the editor, off screen. Setting an address with
 * setSourceURL marks one render as due, and createImage carries it out: it checks the address,
 * builds the Engine on first use and then reuses it, loads the page and polls the engine's load
 * flags by turning short local event loops against deadlines taken from Limits. RequestGate
 * applies the same isAllowedAddress rule to every request the page itself makes, using the folder
 * of the current render. m_busy refuses a call made from inside a wait, and install places a
 * factory of these renderers with QBTSyncSiteRendering.
 */
#include "GHWSyncSiteRenderer.h"

#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>
#include <functional>
#include <memory>

namespace ghwsyncsiterenderer_impl {

// Turns the event loop until `done` answers true or `ms` milliseconds have passed; true when done.
bool turnEventLoopUntil(const std::function<bool()>& done, int ms)
{
    // The wait runs in slices of at most 5 ms, so `done` is checked again after each one. For
    // example, with ms = 600 and 598 ms gone, the last slice lasts 2 ms. If `done` is already
    // true, the function answers true without turning the loop at all.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer::singleShot(int(std::min<qint64>(left, 5)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Turns the loop for a fixed time whatever arrives, so events already queued, such as repaints,
// are handled.
void turnEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Refuses every request of the page the renderer would not load itself.
class RequestGate : public QWebEngineUrlRequestInterceptor {
public:
    // The asset folder that file addresses must stay inside. createImage sets it before every
    // load.
    QString folder;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        // data: and blob: addresses carry content that is already inside the page, so they skip
        // the address check.
        if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob"))
            return; // the page's own inline content
        if (!GHWSyncSiteRenderer::isAllowedAddress(url, folder))
            info.block(true);
    }
};

} // namespace ghwsyncsiterenderer_impl

// The view, its page and their private profile; the page goes before the profile.
class GHWSyncSiteRenderer::Engine {
public:
    Engine()
    {
        profile = new QWebEngineProfile; // no storage name: nothing is kept on disk
        profile->setUrlRequestInterceptor(&gate);
        page = new QWebEnginePage(profile);
        page->setAudioMuted(true);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        view = new QWebEngineView;
        view->setPage(page);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->setAttribute(Qt::WA_ShowWithoutActivating);
        view->setFocusPolicy(Qt::NoFocus);
        // The load signals only set flags. createImage clears the flags before each load and polls
        // them in its waits.
        QObject::connect(page, &QWebEnginePage::loadStarted, page, [this] { started = true; });
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [this](bool ok) {
            finished = true;
            succeeded = ok;
        });
    }
    ~Engine()
    {
        // The view, which shows the page, is deleted first.
        delete view;
        delete page;
        delete profile;
    }

    // The gate is a member, so it outlives the profile that points to it: the profile is deleted
    // in the destructor body, before any member is destroyed.
    ghwsyncsiterenderer_impl::RequestGate gate;
    QWebEngineProfile* profile = nullptr;
    QWebEnginePage* page = nullptr;
    QWebEngineView* view = nullptr;
    bool started = false;
    bool finished = false;
    bool succeeded = false;
};

// Delegates with the default limits: 600 ms for the load to start and 5000 ms for it to finish.
GHWSyncSiteRenderer::GHWSyncSiteRenderer() : GHWSyncSiteRenderer(Limits{}) {}

GHWSyncSiteRenderer::GHWSyncSiteRenderer(Limits limits) : m_limits(limits) {}

GHWSyncSiteRenderer::~GHWSyncSiteRenderer() = default;

bool GHWSyncSiteRenderer::isAllowedAddress(const QUrl& url, const QString& folder)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case. A web address counts only if it has a host, so
    // "http:page" is refused.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A file address with a host, or any file address when no folder is set, is refused.
    if (scheme != QLatin1String("file") || folder.isEmpty() || !url.host().isEmpty())
        return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // cleanPath folds "." and "..", so "assets/a/../../x" cannot pass the prefix test. The added
    // '/' stops a sibling such as "/assets2" from matching the root "/assets", and it also refuses
    // the folder itself.
    if (path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return false;
    // Walked on disk: a link inside the folder may not lead out of it.
    return !ZWConfinePath(root, path.mid(root.size() + 1)).isEmpty();
}

void GHWSyncSiteRenderer::setLocalFolder(const QString& folder)
{
    m_folder = folder;
}

void GHWSyncSiteRenderer::setSourceURL(const QString& url, const QSize& canvasSize)
{
    // An empty address leaves any earlier request as it was.
    if (url.isEmpty())
        return;
    m_url = QUrl(url);
    m_size = canvasSize;
    // Marks a single render as due. A second createImage without a new setSourceURL returns an
    // empty image.
    m_pending = true;
}

QImage GHWSyncSiteRenderer::createImage()
{
    using namespace ghwsyncsiterenderer_impl;
    // Asked again from inside its own wait: the page is busy.
    if (m_busy || !m_pending)
        return QImage();
    // Cleared before the checks, so a refused address or an empty size is not tried again on the
    // next call.
    m_pending = false;
    if (!isAllowedAddress(m_url, m_folder)) {
        ZWLog(QStringLiteral("** page renderer: refused to load %@ (only http, https and files of the asset folder)"),
              m_url.toString());
        return QImage();
    }
    if (m_size.width() <= 0 || m_size.height() <= 0)
        return QImage();
    // Set only once the checks have passed. It is cleared on each return from here on, either by
    // `stop` or at the end, so a nested call made during the waits returns early.
    m_busy = true;
    if (!m_engine)
        m_engine = std::make_unique<Engine>();
    Engine& engine = *m_engine;
    engine.gate.folder = m_folder;
    // The flags are reset because the engine is reused from the previous render.
    engine.started = engine.finished = engine.succeeded = false;

    QElapsedTimer clock;
    clock.start();
    engine.view->resize(m_size);
    if (!engine.view->isVisible())
        engine.view->show();
    engine.page->setZoomFactor(1.0);
    engine.page->load(m_url);
    // Every failure after the load has started goes through here: it stops the page, logs with the
    // address, clears m_busy and returns an empty image.
    const auto stop = [&](const QString& why) {
        engine.page->triggerAction(QWebEnginePage::Stop);
        ZWLog(why, m_url.toString());
        m_busy = false;
        return QImage();
    };
    // Either flag ends the first wait, so a page whose load finishes before a start is seen still
    // passes.
    if (!turnEventLoopUntil([&] { return engine.started || engine.finished; }, m_limits.commitMs))
        return stop(QStringLiteral("** could not load url for image render: %@"));
    const double commitSeconds = clock.elapsed() / 1000.0;
    // This wait gets its own full finishMs, so with the defaults a load may take up to 600 + 5000
    // ms.
    if (!turnEventLoopUntil([&] { return engine.finished; }, m_limits.finishMs))
        return stop(QStringLiteral("** page renderer: %@ did not finish loading in time"));
    if (!engine.succeeded)
        return stop(QStringLiteral("** page renderer: %@ did not load"));

    // The page has drawn once it has run two animation frames (asked in a world of our own, so the
    // page's scripts see nothing of it).
    struct FrameQuestion {
        bool answered = false;
        bool drawn = false;
    };
    engine.page->runJavaScript(QStringLiteral("window.__plinthFrames = 0;"
                                              "requestAnimationFrame(function() { requestAnimationFrame(function() {"
                                              " window.__plinthFrames = 2; }); });"),
                               QWebEngineScript::ApplicationWorld);
    // The frame polling uses the overall clock from the load call. If loading took 4.9 s of a 5000
    // ms limit, about 100 ms remain, and the picture is taken even without two frames.
    while (clock.elapsed() < m_limits.finishMs) {
        // The answer may come after this wait has given up: it goes to a question of its own.
        auto question = std::make_shared<FrameQuestion>();
        engine.page->runJavaScript(QStringLiteral("window.__plinthFrames"), QWebEngineScript::ApplicationWorld,
                                   [question](const QVariant& value) {
                                       question->drawn = value.toInt() == 2;
                                       question->answered = true;
                                   });
        // At least 1 ms, so the last question still gets a wait.
        const int left = int(std::max<qint64>(1, m_limits.finishMs - clock.elapsed()));
        // Leaves on a timeout or on the answer 2. Otherwise it waits 5 ms and asks again.
        if (!turnEventLoopUntil([&] { return question->answered; }, left) || question->drawn)
            break;
        turnEventLoopFor(5);
    }
    // Fixed short waits before and after the update let the view paint before the grab.
    turnEventLoopFor(10);
    engine.view->update();
    turnEventLoopFor(50);

    QImage image = engine.view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The ratio is set to 1 so the image's size is counted in pixels, which the size check below
    // relies on.
    image.setDevicePixelRatio(1);
    // On a screen of more than one device pixel per pixel the grab is larger: the picture is the page's size.
    if (!image.isNull() && image.size() != m_size)
        image = image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ZWLog(QStringLiteral("%s finished in %.3f s (%.3f s for commit), image: %@"), ZW_METHOD_NAME,
          clock.elapsed() / 1000.0, commitSeconds,
          image.isNull() ? QStringLiteral("none") : ZWFormat(QStringLiteral("%i x %i"), image.width(), image.height()));
    m_busy = false;
    return image;
}

void GHWSyncSiteRenderer::install()
{
    install(Limits{});
}

void GHWSyncSiteRenderer::install(Limits limits)
{
    // Each call to the factory makes a new renderer with the captured limits. The engine itself is
    // only created at that renderer's first render.
    QBTSyncSiteRendering::setFactory([limits] { return std::make_unique<GHWSyncSiteRenderer>(limits); });
}

void GHWSyncSiteRenderer::uninstall()
{
    QBTSyncSiteRendering::setFactory({});
}
