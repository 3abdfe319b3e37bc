#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

// An offscreen web page renderer that answers synchronously: an element hands it an address and a size in
// web pixels, then asks for the page's picture; the call blocks until the page has loaded or the
// renderer's wait has run out, and keeps the main event loop turning meanwhile (so other main-thread
// work, another layout of the same element among it, can run during the call).
//
// The model knows only this interface. The application installs the factory that makes real renderers
// (on the web engine); without one (batch runs, tests that install none) no renderer is made and
// elements show their placeholder.
class QBTSyncSiteRendering {
public:
    virtual ~QBTSyncSiteRendering() = default;

    // The folder whose files may be loaded (the asset folder shown); none for no local files.
    virtual void setLocalFolder(const QString& folder) { (void)folder; }
    // The page to load and the size of the picture, in web pixels.
    virtual void setSourceURL(const QString& url, const QSize& canvasSize) = 0;
    // The page's picture at the size set, or a null image when the page could not be rendered.
    virtual QImage createImage() = 0;

    using Factory = std::function<std::unique_ptr<QBTSyncSiteRendering>()>;
    // Installs the factory (an empty one uninstalls it). Main thread only.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new renderer from the factory; none without a factory.
    static std::unique_ptr<QBTSyncSiteRendering> create();
};
