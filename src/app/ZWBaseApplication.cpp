/*
 * Keeps the one application object in a file-level pointer and drives its launch. run() calls
 * finishLaunching(), which tells the delegate three things in order and stops as soon as an end
 * status is recorded, then enters the Qt event loop and announces termination once. endProcess()
 * records the status before passing it to the installed terminator, or to the default one that
 * writes the defaults, flushes the streams and exits without unwinding. Resource lookup joins the
 * resource folder, a name and a type, and answers the path only when a file is there.
 */
#include "ZWBaseApplication.h"

#include "PlinthResourceDir.h"
#include "ZWApplicationDelegate.h"
#include "ZWDocumentController.h"
#include "ZWUserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

// Each constructor sets this, and only the destructor of that same object clears it, so shared()
// answers null once that object is gone.
ZWBaseApplication* g_application = nullptr;

void endProcessNow(int status)
{
    if (auto defaults = ZWUserDefaults::standardUserDefaults())
        defaults->synchronize();
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors, which is why the defaults and both
    // standard streams are written out by hand just before it.
    std::_Exit(status);
}

} // namespace

ZWBaseApplication::ZWBaseApplication()
{
    g_application = this;
    // Tied to aboutToQuit so termination is announced even when the loop is quit from elsewhere;
    // notifyWillTerminate's flag keeps the later call in run() from telling the delegate a second
    // time.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ZWBaseApplication::notifyWillTerminate);
}

ZWBaseApplication::~ZWBaseApplication()
{
    if (g_application == this)
        g_application = nullptr;
}

ZWBaseApplication* ZWBaseApplication::shared()
{
    return g_application;
}

void ZWBaseApplication::setDocumentController(std::shared_ptr<ZWDocumentController> controller)
{
    m_documentController = std::move(controller);
}

int ZWBaseApplication::run()
{
    finishLaunching();
    // A delegate that called endProcess during launch under a terminator that returns makes run()
    // answer that status without entering the event loop.
    if (m_endStatus)
        return *m_endStatus;
    const int status = QCoreApplication::exec();
    notifyWillTerminate();
    // A status recorded by endProcess while the loop ran takes precedence over the status exec()
    // returned.
    return m_endStatus.value_or(status);
}

void ZWBaseApplication::finishLaunching()
{
    if (m_endStatus)
        return;
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching(*this);
    if (m_endStatus)
        return;
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching(*this);
    if (m_endStatus)
        return;
    const bool noDocuments = !m_documentController || m_documentController->documents().isEmpty();
    // No untitled document is opened here: the application offers none yet.
    if (m_delegate && noDocuments)
        m_delegate->applicationShouldOpenUntitledFile(*this);
}

void ZWBaseApplication::notifyWillTerminate()
{
    if (m_notifiedWillTerminate)
        return;
    m_notifiedWillTerminate = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
}

void ZWBaseApplication::endProcess(int status)
{
    // Recorded before the terminator runs, so finishLaunching and run see it when a test
    // terminator returns instead of exiting.
    m_endStatus = status;
    if (m_terminator)
        m_terminator(status);
    else
        endProcessNow(status);
}

void ZWBaseApplication::setTerminator(Terminator terminator)
{
    m_terminator = std::move(terminator);
}

QString ZWBaseApplication::resourcePath() const
{
    // An empty path set by setResourcePath also falls back to the build's resource folder.
    return m_resourcePath.isEmpty() ? QStringLiteral(PLINTH_RESOURCE_DIR) : m_resourcePath;
}

QString ZWBaseApplication::pathForResource(const QString& name, const QString& type) const
{
    // With resource folder "/res", name "icon" and type "png" this tests "/res/icon.png"; an empty
    // type tests "/res/icon" with no dot.
    const QString path = resourcePath() + QLatin1Char('/') + name + (type.isEmpty() ? QString() : QLatin1Char('.') + type);
    return QFileInfo(path).isFile() ? path : QString();
}

void ZWBaseApplication::useLightAppearance()
{
    // Only a widget application has a palette to set; under a plain core application this does
    // nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(QApplication::style()->standardPalette());
}

void ZWBaseApplication::activateIgnoringOtherApps()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Hidden top-level widgets are skipped, so only windows the user can already see are raised
    // and activated.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
}
