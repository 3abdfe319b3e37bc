#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QWidget;

// A web page shown inside one of the application's windows. It loads HTML or an address, evaluates
// scripts, and exposes one named bridge object to the page's scripts as a property of their window
// object. Controllers talk to this interface only, so that tests can drive them with a page double.
class QBTWebPage : public QObject {
    Q_OBJECT
public:
    explicit QBTWebPage(QObject* parent = nullptr) : QObject(parent) {}
    ~QBTWebPage() override;

    // The view that shows the page (owned by the page until it is put into a layout).
    virtual QWidget* view() = 0;
    virtual void loadHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void loadUrl(const QUrl& url) = 0;
    virtual void evaluateScript(const QString& script) = 0;
    // Makes `bridge` reachable as window.<name> from every document the page loads from now on.
    // `appInfo` is the dictionary the bridge's "appInfo" answers without a round trip.
    virtual void setBridge(const QString& name, QObject* bridge, const QVariantMap& appInfo) = 0;
    // Runs `source` at the creation of every document the page loads from now on, after the bridge
    // is defined.
    virtual void addDocumentScript(const QString& source) = 0;

signals:
    void loadFinished();
    void loadFailed();
    // A new document's script environment was made: the bridge is (about to be) in place.
    void scriptsCleared();
};
