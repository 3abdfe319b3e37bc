#pragma once

#include "QBTWebPage.h"

#include <QPointer>
#include <memory>

class QWebChannel;
class QWebEngineView;

// The web page on Qt WebEngine. The bridge object is published over a web channel; a script run at
// document creation defines window.<name> at once, so pages reach it synchronously: its calls pass
// on over the channel (queued until the channel is up), "canOpenEmptyProject" answers true and
// "appInfo" answers the dictionary embedded in the script.
class QBTWebEnginePage : public QBTWebPage {
    Q_OBJECT
public:
    explicit QBTWebEnginePage(QObject* parent = nullptr);
    ~QBTWebEnginePage() override;

    QWidget* view() override;
    void loadHtml(const QString& html, const QUrl& baseUrl) override;
    void loadUrl(const QUrl& url) override;
    void evaluateScript(const QString& script) override;
    void setBridge(const QString& name, QObject* bridge, const QVariantMap& appInfo) override;

    // The script that defines window.<name> (without the channel library in front).
    static QString bridgeScript(const QString& name, const QVariantMap& appInfo);

private:
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    QString m_bridgeName;
};
