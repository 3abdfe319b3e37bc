/*
 * Connects a store web page to this object over Qt WebChannel. pageScript returns Qt's channel
 * client plus a wrapper that defines a frozen, non-writable global on the page. Its log and
 * shouldInstall calls are forwarded to the object published under kChannelName, and calls made
 * before the channel connects are queued and replayed. The page's shouldInstall answers at once by
 * itself, while the native side passes the request to the delegate later from the event loop.
 */
#include "QBTStoreWebBridge.h"

#include "QBTStoreWindowController.h"
#include "ZWLog.h"

#include <QFile>
#include <QTimer>

// The page script looks the host object up under this name, so the channel must publish the bridge
// under the same name.
const QString QBTStoreWebBridge::kChannelName = QStringLiteral("TavrinStoreHost");

QBTStoreWebBridge::QBTStoreWebBridge(QBTStoreWindowController* delegate, QObject* parent) : QObject(parent), m_delegate(delegate)
{
}

QString QBTStoreWebBridge::pageScript()
{
    // The channel's client as Qt ships it.
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // Empty when the resource cannot be opened.
    const QString clientSource = client.open(QIODevice::ReadOnly) ? QString::fromUtf8(client.readAll()) : QString();
    // The page's shouldInstall returns true for an empty product id. Otherwise it returns false
    // only when the description parses to a JSON object whose free is exactly true:
    // '{"free":true}' gives false, while '{"free":"true"}' or invalid JSON gives true. console.log
    // is routed to the host's log.
    return clientSource + QStringLiteral(R"JS(
(function () {
    var host = null, waiting = [];
    function call(name, args) {
        if (host)
            host[name].apply(host, args);
        else
            waiting.push([name, args]);
    }
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            host = channel.objects.%1;
            for (var i = 0; i < waiting.length; ++i)
                host[waiting[i][0]].apply(host, waiting[i][1]);
            waiting = [];
        });
    }
    function text(value) { return value === undefined || value === null ? '' : String(value); }
    var store = {
        log: function (message) { call('log', [text(message)]); },
        shouldInstall: function (productId, description) {
            var id = text(productId), desc = text(description), parsed = null;
            call('shouldInstall', [id, desc]);
            if (!id)
                return true;
            try { parsed = JSON.parse(desc); } catch (e) { parsed = null; }
            var isObject = parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed);
            return !(isObject && parsed.free === true);
        }
    };
    Object.freeze(store);
    Object.defineProperty(window, 'TavrinStore', { value: store, writable: false, configurable: false });
    window.console.log = function (message) { store.log(message); };
})();
)JS")
                              .arg(kChannelName);
}

void QBTStoreWebBridge::log(const QString& message)
{
    ZWLog(QStringLiteral("Store web bridge log:  %@"), message);
}

void QBTStoreWebBridge::shouldInstall(const QString& productId, const QString& descriptionJSON)
{
    // The question is asked from the event loop, not from inside the channel's message.
    QTimer::singleShot(0, this, [this, productId, descriptionJSON] {
        if (m_delegate)
            m_delegate->webShouldInstallProductId(productId, descriptionJSON);
    });
}
