#pragma once

#include "QBTWebPage.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QWebChannel;
class QWebEngineView;

// The web page on Qt WebEngine. The bridge object is published over a web channel; a script run at
// document creation defines window.<name> at once, so pages reach it synchronously: its calls pass
// on over the channel (queued until the channel is up), "canOpenEmptyProject" answers true and
// "appInfo" answers the dictionary embedded in the script. Only the operations the bridge object
// declares (its public invokable methods) are defined. "log" gathers all its arguments into the
// list it passes on, unless the bridge's class info "logArguments" is "asPassed": then its second
// argument is passed on as the list.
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
    void addDocumentScript(const QString& source) override;

    // The script that defines window.<name> (without the channel library in front), with every
    // operation and "log" gathering its arguments.
    static QString bridgeScript(const QString& name, const QVariantMap& appInfo);
    static QString bridgeScript(const QString& name, const QVariantMap& appInfo, const QStringList& operations,
                                bool logGathersArguments);

private:
    QPointer<QWebEngineView> m_view;
    QWebChannel* m_channel = nullptr;
    void installDocumentScript();

    QString m_bridgeName;
    QVariantMap m_bridgeAppInfo;
    QStringList m_bridgeOperations;
    bool m_logGathersArguments = true;
    QStringList m_documentScripts;
};
