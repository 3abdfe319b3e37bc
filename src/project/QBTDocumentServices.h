#pragma once

#include "QBTMobileScreenFormat.h"
#include "KMTypes.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QBTFragment;
struct ZWError;

// What the document asks of the screen preview renderer: a pixel buffer of a screen laid out and
// rendered in one format, no larger than the maximum size. The caller releases the buffer.
class QBTFragmentPreviewRendering {
public:
    virtual ~QBTFragmentPreviewRendering() = default;
    virtual void setPixelBufferMaxSize(QSize size) = 0;
    // Null when the screen cannot be rendered in the format.
    virtual KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat format) = 0;
};

// Where the document gets its preview renderer and what it asks of the iOS export about fonts. The
// renderer and the exporter install theirs at start-up; tests install doubles.
struct QBTDocumentServices {
    using PreviewRendererFactory = std::function<std::unique_ptr<QBTFragmentPreviewRendering>()>;
    // Whether the iOS export can use the font of that family.
    using ExportFontCheck = std::function<bool(const QString& family)>;

    static void setPreviewRendererFactory(PreviewRendererFactory factory);
    static const PreviewRendererFactory& previewRendererFactory();
    static void setExportFontCheck(ExportFontCheck check);
    static const ExportFontCheck& exportFontCheck();

    // Loads the plug-ins of a project's own plug-in folder before its archive is decoded (the
    // plug-in registry installs it; none installed: nothing is loaded).
    using ProjectPluginLoader = std::function<bool(const QString& folder, ZWError* error)>;
    static void setProjectPluginLoader(ProjectPluginLoader loader);
    static const ProjectPluginLoader& projectPluginLoader();
};

// A plug-in instance of the project, as the package reader describes one whose plug-in is missing.
class QBTPluginInstanceDescribing {
public:
    virtual ~QBTPluginInstanceDescribing() = default;
    // The script the instance was saved with.
    virtual QString savedPluginScript() const = 0;
    // The plug-in, for the log ("(null)" when there is none).
    virtual QString pluginDescription() const = 0;
};
