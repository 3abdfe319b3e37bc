#pragma once

#include <QObject>
#include <QPointer>

class QBTStoreWindowController;

// The store page's way into the application, published on the page's web channel. The page itself
// meets it as `window.TavrinStore`, made by pageScript(), which only offers "log" and "shouldInstall".
class QBTStoreWebBridge : public QObject {
    Q_OBJECT
public:
    // The name the bridge is published under on the channel.
    static const QString kChannelName;

    explicit QBTStoreWebBridge(QBTStoreWindowController* delegate, QObject* parent = nullptr);

    QBTStoreWindowController* delegate() const { return m_delegate; }

    // The script injected into every page before its own: the web channel's client, `window.TavrinStore`
    // and console.log routed to "log". "shouldInstall" answers the page at once: true without an
    // identifier or with a description that is not a JSON object, false when it says "free": true (the
    // bridge then asks the user), true otherwise.
    static QString pageScript();

public slots:
    // Written to the application log.
    void log(const QString& message);
    // The install request, carried out by the window controller.
    void shouldInstall(const QString& productId, const QString& descriptionJSON);

private:
    QPointer<QBTStoreWindowController> m_delegate;
};
