#pragma once

#include "ZWBaseApplication.h"
#include "ZWEvent.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <optional>

class QBTAppDelegate;
class QInputEvent;
class QNetworkAccessManager;
class QNetworkReply;

// Posted by the application object when web help content was loaded (no user info).
extern const QString kVivuApplicationDidLoadWebHelpContent;

// The application object of Gorvane Zavira: its identity, the addresses of its help, the web help
// content from the maker's web site (whose values override the built-in addresses), the backend
// account configuration that ships with the application, the stack of closable pop-ups, and whether
// the application is terminating.
//
// Closable pop-ups: an object registered with beginClosablePopUp is a window (QWidget or QWindow)
// that implements QBTClosablePopUp. The application watches every event as the application's event
// filter: Esc closes the top pop-up and goes no further; a left click in any other window closes the
// top pop-up (when the latest registration asked for it) and still reaches its window. A pop-up that
// closes or is destroyed leaves the stack by itself.
//
// The current event: the same filter records the last input event that reached one of the
// application's windows (mouse, key, wheel, native gesture, touch, drag) as a ZWEvent, before the
// pop-ups see it. Every input event takes its number from one counter (nextEventNumber); the canvas
// view's event for the same input carries the same number (eventNumberFor), so a click that closed a
// pop-up is recognised when it reaches the canvas.
class QBTApplication : public ZWBaseApplication {
    Q_OBJECT
public:
    QBTApplication();
    ~QBTApplication() override;

    // The application object alive, or null.
    static QBTApplication* shared();
    QBTAppDelegate* appDelegate() const;

    // Identity.
    QString appDisplayName() const;
    // The same, without an application object.
    static QString displayName();
    QString appVendor() const;
    QString appPackageID() const;
    QString staticLibraryID() const;
    QString supportEmailAddress() const;

    // The maker's web site, base of every built-in address and of the web help content; a constant
    // of this edition unless set (tests point it at a local server).
    QUrl makerWebSiteURL() const { return m_makerWebSiteURL; }
    void setMakerWebSiteURL(const QUrl& url) { m_makerWebSiteURL = url; }

    // Help addresses: "__forum", "__feedback" and "__torvixdoc" name special pages; any other topic
    // is a page under the help base (blanks become "_"; an empty topic gives the base itself).
    QUrl helpURLForTopic(const QString& topic) const;
    QUrl torvixDeveloperIDRegistrationURL() const;

    // Web help content: loaded from "/studiohelpcontent.json" of the web site, ignoring cached data,
    // with a 2-second time-out. Status 0 not loaded, 32 loaded, 255 failed (an empty or unreadable
    // document leaves it where it was). A load cancels the one in flight.
    enum : quint64 { kWebHelpNotLoaded = 0, kWebHelpLoaded = 32, kWebHelpFailed = 255 };
    void loadWebHelpContentAsync();
    quint64 webHelpContentLoadStatus() const { return m_webHelpStatus; }
    std::optional<QVariantMap> webHelpContentDictionary() const { return m_webHelpDict; }
    // Keeps the content, takes its address overrides and posts kVivuApplicationDidLoadWebHelpContent.
    void setWebHelpContentDictionary(const QVariantMap& content);

    // The backend account configuration ("gorvane-account.conf" among the resources), read once;
    // none (logged) when it cannot be read or parsed, and the next call tries again.
    std::optional<QVariantMap> gorvaneServerConf();

    // Closable pop-ups (most recent on top).
    void beginClosablePopUp(QObject* popUp, bool dismissOnClickOutside);
    void closePopUp(QObject* popUp);
    void closeCurrentPopupAndPopFromStack();
    QList<QObject*> closablePopUps() const;

    // The last input event seen at a window: its kind, number, modifiers, location in the window and on
    // the screen. None before the first.
    std::optional<ZWEvent> currentEvent() const { return m_currentEvent; }
    // The next event number of the process (numbers only grow).
    static qint64 nextEventNumber();
    // The number of `event` as a widget receives it: the current event's number when `event` is that
    // event passed on from its window (same kind and time stamp; once), else the next number.
    static qint64 eventNumberFor(const QInputEvent& event);

    bool isTerminating() const { return m_terminating; }
    void setTerminating(bool terminating) { m_terminating = terminating; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recordCurrentEvent(QObject* window, QEvent* event);
    void popupWillClose(QObject* popUp);
    void pruneClosedPopUps();
    void webHelpReplyHasData(QNetworkReply* reply);
    void webHelpReplyFinished(QNetworkReply* reply);
    bool webHelpReplyIsRefused(QNetworkReply* reply);
    void dropWebHelpConnection();
    QString siteAddress(const QString& path) const;

    QUrl m_makerWebSiteURL;
    quint64 m_webHelpStatus = kWebHelpNotLoaded;
    std::optional<QVariantMap> m_webHelpDict;
    QString m_helpBaseURL;
    QString m_devRegBaseURL;
    QString m_forumURL;
    QString m_feedbackURL;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_activeConnection;
    QByteArray m_activeConnData;
    QList<QPointer<QObject>> m_popupCloseStack;
    bool m_dismissPopupOnClick = false;
    bool m_terminating = false;
    std::optional<QVariantMap> m_gorvaneServerConf;
    std::optional<ZWEvent> m_currentEvent;
    int m_currentEventQtType = 0;
    quint64 m_currentEventTimestamp = 0;
    bool m_currentEventNumberPassedOn = false;
};
