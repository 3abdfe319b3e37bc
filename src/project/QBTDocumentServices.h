#pragma once

#include "QBTMobileScreenFormat.h"
#include "KMTypes.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QBTFragment;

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
};
