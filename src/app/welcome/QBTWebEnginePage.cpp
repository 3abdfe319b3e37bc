/*
 * Implements the page interface on a WebEngine view: the view's load signals are relayed as the
 * interface's signals, and the bridge object is published over a web channel. Each bridge change
 * or added document script rebuilds one named script, run at every document's creation, holding
 * the channel library, the bridge's defining script and the extra scripts in the order added.
 * setBridge reads the operations to define from the bridge's meta-object, so the page sees only
 * those.
 */
#include "QBTWebEnginePage.h"

#include "ZWLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

QBTWebEnginePage::QBTWebEnginePage(QObject* parent) : QBTWebPage(parent)
{
    // The view gets no parent, so the page owns it until a layout reparents it; the destructor
    // deletes it only while it still has none.
    m_view = new QWebEngineView;
    m_channel = new QWebChannel(this);
    m_view->page()->setWebChannel(m_channel);
    // A load starting is reported as scriptsCleared because the document script is injected into
    // each new document.
    connect(m_view, &QWebEngineView::loadStarted, this, &QBTWebPage::scriptsCleared);
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            emit loadFinished();
        else
            emit loadFailed();
    });
}

QBTWebEnginePage::~QBTWebEnginePage()
{
    // m_view is a QPointer, so a view already destroyed by its new parent reads as null here and
    // is not deleted twice.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget* QBTWebEnginePage::view()
{
    return m_view;
}

void QBTWebEnginePage::loadHtml(const QString& html, const QUrl& baseUrl)
{
    m_view->setHtml(html, baseUrl);
}

void QBTWebEnginePage::loadUrl(const QUrl& url)
{
    m_view->load(url);
}

void QBTWebEnginePage::evaluateScript(const QString& script)
{
    m_view->page()->runJavaScript(script);
}

QString QBTWebEnginePage::bridgeScript(const QString& name, const QVariantMap& appInfo)
{
    return bridgeScript(name, appInfo,
                        {QStringLiteral("log"), QStringLiteral("openUrl"), QStringLiteral("openProjectTemplate"),
                         QStringLiteral("canOpenEmptyProject"), QStringLiteral("appInfo")},
                        true);
}

QString QBTWebEnginePage::bridgeScript(const QString& name, const QVariantMap& appInfo, const QStringList& operations,
                                       bool logGathersArguments)
{
    // The name goes in through a JSON object so quotes or backslashes in it are escaped; the
    // script reads it back as (%1).n.
    const QString nameJson = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("n"), name}}).toJson(QJsonDocument::Compact));
    const QString infoJson = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(appInfo)).toJson(QJsonDocument::Compact));
    QStringList members;
    if (operations.contains(QLatin1String("log"))) {
        // Gathering sends [message, [all arguments]], so the list's element 0 is the message
        // itself; e.g. log('a', 1) sends ['a', ['a', 1]]. Otherwise the caller's second argument
        // is passed through as the list.
        members.append(logGathersArguments
                           ? QStringLiteral("log: function(message) { call('log', [message, Array.prototype.slice.call(arguments)]); }")
                           : QStringLiteral("log: function(message, args) { call('log', [message, args]); }"));
    }
    if (operations.contains(QLatin1String("openUrl")))
        members.append(QStringLiteral("openUrl: function(url) { call('openUrl', [url]); }"));
    if (operations.contains(QLatin1String("openProjectTemplate")))
        members.append(QStringLiteral("openProjectTemplate: function(id, file) { call('openProjectTemplate', [id, file]); }"));
    if (operations.contains(QLatin1String("canOpenEmptyProject")))
        members.append(QStringLiteral("canOpenEmptyProject: function() { return true; }"));
    // The round trip through JSON gives each caller its own copy, so a page changing the result
    // cannot alter the embedded appInfo.
    if (operations.contains(QLatin1String("appInfo")))
        members.append(QStringLiteral("appInfo: function() { return JSON.parse(JSON.stringify(appInfo)); }"));
    // Calls made before the channel connects wait in pending and replay in order once
    // channel.objects[name] is found; if the channel library or the named object is absent, calls
    // keep queuing.
    return QStringLiteral(R"JS(
(function() {
  var name = (%1).n;
  var appInfo = %2;
  var pending = [];
  var target = null;
  function call(op, args) {
    if (target) { target[op].apply(target, args); return; }
    pending.push([op, args]);
  }
  window[name] = {
    %3
  };
  function connect() {
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined') return;
    new QWebChannel(qt.webChannelTransport, function(channel) {
      target = channel.objects[name];
      if (!target) return;
      var queued = pending; pending = [];
      queued.forEach(function(entry) { target[entry[0]].apply(target, entry[1]); });
    });
  }
  connect();
})();
)JS")
        .arg(nameJson, infoJson, members.join(QStringLiteral(",\n    ")));
}

void QBTWebEnginePage::setBridge(const QString& name, QObject* bridge, const QVariantMap& appInfo)
{
    // The earlier bridge is looked up by its old name and deregistered, so one object is published
    // at a time.
    if (!m_bridgeName.isEmpty())
        m_channel->deregisterObject(m_channel->registeredObjects().value(m_bridgeName));
    m_bridgeName = name;
    m_bridgeAppInfo = appInfo;
    m_bridgeOperations.clear();
    m_logGathersArguments = true;
    if (bridge) {
        // Only the bridge's own invokable operations are defined on the page's object.
        const QMetaObject* meta = bridge->metaObject();
        // Starting past QObject's methods leaves those out; only public invokable methods pass the
        // Method test, since slots and signals have other method types.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Method && method.access() == QMetaMethod::Public)
                m_bridgeOperations.append(QString::fromLatin1(method.name()));
        }
        const int info = meta->indexOfClassInfo("logArguments");
        // Without this class info, or with any value but "asPassed", log gathers its arguments.
        m_logGathersArguments = info < 0 || QLatin1String(meta->classInfo(info).value()) != QLatin1String("asPassed");
    }
    m_channel->registerObject(name, bridge);
    installDocumentScript();
}

void QBTWebEnginePage::addDocumentScript(const QString& source)
{
    m_documentScripts.append(source);
    installDocumentScript();
}

void QBTWebEnginePage::installDocumentScript()
{
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    // Earlier copies are removed by name so each document gets a single script built from the
    // current bridge and extra scripts.
    for (const QWebEngineScript& old : scripts.find(QStringLiteral("plinthBridge")))
        scripts.remove(old);
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    // If the library can't be read the script still installs, but without QWebChannel defined, so
    // bridge calls stay queued.
    if (library.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(library.readAll());
    else
        ZWLog(QStringLiteral("** %s: the web channel library is missing"), ZW_METHOD_NAME);
    QWebEngineScript script;
    script.setName(QStringLiteral("plinthBridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    if (!m_bridgeName.isEmpty())
        source += bridgeScript(m_bridgeName, m_bridgeAppInfo, m_bridgeOperations, m_logGathersArguments);
    for (const QString& extra : m_documentScripts)
        source += QStringLiteral("\n") + extra;
    script.setSourceCode(source);
    scripts.insert(script);
}
