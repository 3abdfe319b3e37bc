#pragma once

#include "ZWPopUpWindow.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QBTIntercomWindowWebScriptBridge;
class QBTWebPage;
class QAbstractButton;

// The support chat window: a web page that hosts the chat service's widget, loaded from a small local
// page whose one script loads the widget. The page's console output goes to the application's log
// through window.TavrinIntercom. A mini pop-up can invite the user to chat; closing it with its close
// control is remembered in "QBTIntercomMiniPopUpDismissed".
//
// The page answers commands ("show", "shutdown") once its script environment is set up and its
// document has loaded; a show asked for before then runs as soon as it is.
class QBTIntercomWindowController : public QWidget {
    Q_OBJECT
public:
    using WebPageFactory = std::function<std::unique_ptr<QBTWebPage>()>;

    explicit QBTIntercomWindowController(QWidget* parent = nullptr);
    ~QBTIntercomWindowController() override;

    // The one window of the run, made on first use.
    static QBTIntercomWindowController* sharedController();
    static bool hasSharedController();
    // Destroys the shared window (tests).
    static void resetSharedForTesting();
    // What makes the page (default: the web engine's); tests install a double, empty restores.
    static void setWebPageFactory(WebPageFactory factory);

    // "store::<account>" with the store's account, else "inst::<installation UUID>".
    static QString makeIntercomUserIdWithAccountOrInstallationId();
    // The script element that loads the widget.
    static QString IntercomScriptElementCode();
    // The local page's text.
    static QString pageText();
    // The script that replaces the page's console with one that logs through the bridge.
    static QString consoleSetupScript();
    static QString showCommand();
    static QString shutdownCommand();

    // The mini pop-up's frame in y-up screen terms (origin at the bottom left of the main screen),
    // from the main screen's visible frame in the same terms and the content view's size.
    static QRect miniPopUpFrame(const QRect& visibleFrameYUp, const QSize& contentSize);
    // A y-up frame on a screen whose frame (in Qt's global coordinates) is `screenGeometry`, in Qt's
    // global coordinates.
    static QRect qtFrameFromYUp(const QRect& frameYUp, const QRect& screenGeometry);
    // Qt's available geometry of a screen in y-up terms.
    static QRect yUpFrameFromQt(const QRect& frame, const QRect& screenGeometry);

    void showIntercom();
    void shutdownIntercom();
    void openIntercomAction();
    ZWPopUpWindow* helpMiniPopUp();
    bool hasMiniPopUp() const { return m_miniPopUp != nullptr; }

    bool webViewReady() const { return m_webViewReady; }
    QBTWebPage* webPage() const { return m_webPage.get(); }
    QWidget* webView() const { return m_webView; }
    QWidget* miniPopUpContentView() const { return m_miniPopUpContentView; }
    // The content's subview with `tag` (401: the chat control).
    QWidget* miniPopUpSubviewWithTag(int tag) const;
    QAbstractButton* miniPopUpCloseControl() const { return m_closeControl; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void windowDidLoad();
    void webViewDidClearWindowObject();
    void webViewDidFinishLoad();
    bool acceptsCommands() const { return m_webViewReady && m_pageLoaded; }
    void helpMiniPopUpWillClose();

    std::unique_ptr<QBTWebPage> m_webPage;
    QWidget* m_webView = nullptr;
    QBTIntercomWindowWebScriptBridge* m_bridge = nullptr;
    bool m_webViewReady = false;
    bool m_pageLoaded = false;
    bool m_showPending = false;

    QWidget* m_miniPopUpContentView = nullptr;
    QAbstractButton* m_chatControl = nullptr;
    QAbstractButton* m_closeControl = nullptr;
    QPointer<ZWPopUpWindow> m_miniPopUp;
    bool m_closingByCloseControl = false;
};
