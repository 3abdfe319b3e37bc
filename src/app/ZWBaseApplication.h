#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZWApplicationDelegate;
class ZWDocumentController;

// The application object: one per process, made over the running QApplication (which main creates
// first). It carries the application's delegate and document controller, runs the launch and the
// event loop, answers where the application's resources are, and ends the process.
//
// Launch: run() tells the delegate that launching will finish, then that it did, then asks whether to
// open an untitled document when none is open, and then runs the event loop; when the loop ends the
// delegate hears that the application will terminate. finishLaunching() is the launch alone (tests
// run it in-process).
//
// Ending the process: every part of the application that must end the process at once (a failed
// start-up check, the end of a batch job) calls endProcess(status). It goes through one terminator:
// by default it writes the user defaults, flushes the standard streams and ends the process with that
// status; tests install one that records the status and returns, and the launch stops there.
class ZWBaseApplication : public QObject {
    Q_OBJECT
public:
    using Terminator = std::function<void(int status)>;

    ZWBaseApplication();
    ~ZWBaseApplication() override;

    // The application object alive, or null.
    static ZWBaseApplication* shared();

    ZWApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZWApplicationDelegate* delegate) { m_delegate = delegate; }

    // The application's document controller (owned); set once at start-up by the delegate.
    ZWDocumentController* documentController() const { return m_documentController.get(); }
    void setDocumentController(std::shared_ptr<ZWDocumentController> controller);

    // The launch, then the event loop; answers the status the process ends with.
    int run();
    void finishLaunching();
    // Tells the delegate once that the application will terminate (run() does when the loop ends).
    void notifyWillTerminate();

    // Ends the process with `status` through the terminator.
    void endProcess(int status);
    void setTerminator(Terminator terminator);
    // The status endProcess was called with, while the terminator let the process go on (tests).
    std::optional<int> endedWithStatus() const { return m_endStatus; }

    // The folder of the application's resources: the resource folder of the tree unless set.
    QString resourcePath() const;
    void setResourcePath(const QString& path) { m_resourcePath = path; }
    // "<resourcePath>/<name>.<type>" when that file exists, else empty.
    QString pathForResource(const QString& name, const QString& type) const;

    // The application's windows keep the style's light palette whatever the desktop's colour scheme.
    void useLightAppearance();
    // Brings the application's windows to the front (a batch run has none).
    void activateIgnoringOtherApps();

private:
    ZWApplicationDelegate* m_delegate = nullptr;
    std::shared_ptr<ZWDocumentController> m_documentController;
    Terminator m_terminator;
    std::optional<int> m_endStatus;
    QString m_resourcePath;
    bool m_notifiedWillTerminate = false;
};
