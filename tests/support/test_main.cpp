#include "PlinthTestSupport.h"

#include "ZWLog.h"
#include "ZWMemorySecretStore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__) || (defined(__has_feature) && __has_feature(thread_sanitizer))
// Qt is not built with ThreadSanitizer, which therefore cannot see Qt's own locks and atomics: what Qt's
// libraries allocate, free and copy is left out of its checks. The tests and the application stay checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    PlinthTestUseProjectFonts();
    // Every standard folder (Application Support, Documents, the user defaults, temporary files) lies
    // under a fresh folder, so no test reads or writes the real user's files.
    QTemporaryDir foldersRoot;
    if (qEnvironmentVariableIsEmpty("PLINTH_FOLDERS_ROOT") && foldersRoot.isValid())
        qputenv("PLINTH_FOLDERS_ROOT", QFile::encodeName(foldersRoot.path()));
    // Passwords go to a store of this process alone, never to the user's keyring.
    ZWSecretStore::setDefaultStore(std::make_shared<ZWMemorySecretStore>());
    // The store window's web view: Chromium renders in software here, and as root its sandbox cannot
    // start. Its shared OpenGL contexts must be set up before the application object.
    QByteArray webFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    webFlags += " --disable-gpu";
    if (geteuid() == 0) {
        webFlags += " --no-sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", webFlags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("PlinthworkTests"));
    QCoreApplication::setApplicationName(QStringLiteral("PlinthworkTests"));
    if (qgetenv("PLINTH_TEST_VERBOSE_LOG").isEmpty())
        ZWLogSetStandardErrorEnabled(false);
    return RUN_ALL_TESTS();
}
