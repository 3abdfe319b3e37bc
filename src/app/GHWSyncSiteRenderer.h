#pragma once

#include "QBTSyncSiteRendering.h"

#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>

// The page renderer of the editor: a web engine view that is never put on screen, in a private profile
// that keeps nothing on disk. `createImage` loads the page at the size set and turns a local event loop
// until the load has started and finished and the page has drawn, each wait bounded; a page that does
// not load in time gives no picture (with a log line), so a layout never waits for ever.
//
// Only web addresses (http, https) and files inside the local folder set are loaded; everything else,
// the page's own requests included, is refused.
class GHWSyncSiteRenderer : public QBTSyncSiteRendering {
public:
    // The longest waits, in milliseconds, for a load to start and then to finish.
    struct Limits {
        int commitMs = 600;
        int finishMs = 5000;
    };

    GHWSyncSiteRenderer();
    explicit GHWSyncSiteRenderer(Limits limits);
    ~GHWSyncSiteRenderer() override;

    void setLocalFolder(const QString& folder) override;
    void setSourceURL(const QString& url, const QSize& canvasSize) override;
    QImage createImage() override;

    // Whether the renderer loads `url`: http and https addresses, and files inside `folder` (no file
    // without a folder).
    static bool isAllowedAddress(const QUrl& url, const QString& folder);

    // Installs the factory of these renderers (with the waits given) for the web content elements, or
    // removes it.
    static void install();
    static void install(Limits limits);
    static void uninstall();

private:
    class Engine;
    Limits m_limits;
    std::unique_ptr<Engine> m_engine;
    QString m_folder;
    QUrl m_url;
    QSize m_size;
    bool m_pending = false;
    bool m_busy = false;
};
