// The image element on the Tizen wearable: its sub-patch rendered and cut to the layout frame, shown by
// an elementary image object.
#include "QBTImageClipExport.h"

#include "KMPixelBuffer.h"
#include "KMPool.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTImageClip.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <cmath>

namespace {

// The asset name becomes the picture's file name in the app's image folder and a C string: it keeps
// letters, digits, "_" and "-", everything else becomes "_".
QString tizenFileSafeName(const QString& name)
{
    // Only ASCII letters, digits, "_" and "-" pass, so an accented letter also becomes "_". Each
    // character maps to exactly one character, so the length never changes: "my pic.png" becomes
    // "my_pic_png".
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        safe += plain ? c : QLatin1Char('_');
    }
    return safe;
}

// The region the sub-patch is rendered from is the tile's full size at the origin. A null patch
// gives a zero-sized rectangle, so both the render region and the out-of-flow intersection in the
// Tizen export come out empty.
QRectF tileRect(const VivuTiledPatch* patch)
{
    return QRectF(QPointF(0, 0), patch ? patch->tileSize() : QSizeF());
}

} // namespace

// Renders the picture before code generation and records it under the element's asset name. The
// two name parameters are unused. A null exporter returns at once; a failed lock, render or write
// logs and returns without recording an asset here.
void QBTImageClipExport::preflightTizenExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                              const QString& varName, QBTAppExporter* exporter)
{
    (void)layoutFrames;
    (void)varName;
    if (!exporter)
        return;
    // The exporter's sanitising runs first and the file-safe filter second, so the result is
    // usable both as an asset name and as a plain file name. For example, tag 3 and name "Logo"
    // format as "image3_Logo" before sanitising.
    const QString assetName = tizenFileSafeName(
        exporter->sanitizeAssetName(ZWFormat(QStringLiteral("image%ld_%@"), m_clip.tag(), m_clip.name())));
    // The reset comes before the render, so it happens even when a later step returns early.
    resetImageAssetsForExport();

    std::shared_ptr<ZWKMPixelBuffer> picture;
    // Rendering needs the KM surface held on this thread. Without it nothing is drawn, and the
    // method returns before any pool is created.
    if (!KMSurfaceBeginAccessOnThread()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context for render"), QBT_EXPORT_METHOD_NAME);
        return;
    }
    // The pool is created after the surface access is taken and released before that access ends.
    KMPoolRef pool = KMPoolCreateForThread();
    const QRectF region = tileRect(m_clip.tiledSubpatch());
    // The whole tile is rendered, then cut to the layout frame. When cropping fails, the uncropped
    // render is kept rather than dropped.
    picture = m_clip.QBTClipBaseElement::_createPixelBufferFromSubpatchWithRegion(region);
    if (!picture) {
        ZWLog(QStringLiteral("** %s: could not create pixbuf, %@, region %@"), QBT_EXPORT_METHOD_NAME, &m_clip,
              QVariant(m_clip.layoutFrame()));
    } else if (const std::shared_ptr<ZWKMPixelBuffer> cropped = m_clip._createCroppedPixbufFrom(
                   picture->kmPixelBuffer(), m_clip.layoutFrame(), QPointF(0, 0), false)) {
        picture = cropped;
    }
    KMPoolRelease(pool);
    KMSurfaceEndAccessOnThread();
    // This check comes only after the surface access is ended, so a failed render never returns
    // with the access still held.
    if (!picture)
        return;

    const KMPixelBufferRef buffer = picture->kmPixelBuffer();
    // A null path, rather than an empty one, marks a failed write.
    const QString path = writeTemporaryPicture(buffer, exporter);
    if (path.isNull()) {
        ZWLog(QStringLiteral("** %s, '%@': could not write pixbuf: %p"), QBT_EXPORT_METHOD_NAME, m_clip.name(),
              static_cast<const void*>(buffer));
        return;
    }
    // The entry maps the written file's suffix to its path, for example {"png": path}. The code
    // writer looks up exactly the "png" and "jpg" keys of this map.
    exportScratch().imageAssetsWritten.insert(assetName, QVariantMap{{QFileInfo(path).suffix(), path}});
}

// Builds EFL code that adds an elm image to the container, loads the picture recorded by the
// preflight from IMAGES_DIR, and places the image by size and padding hints. The result always
// holds a map.
std::optional<QVariantMap> QBTImageClipExport::exportForTizenEFLWithExporter(QBTAppExporter* exporter,
                                                                             const QString& varName,
                                                                             const QString& containerVarName,
                                                                             ZWError* error)
{
    (void)error; // the code is always written
    // Only the first asset is used. QVariantMap is key-sorted, so the first asset is the one with
    // the alphabetically smallest name. A "png" suffix wins over "jpg", and any other suffix
    // leaves the file name empty; "image3_Logo" with a png gives "image3_Logo.png".
    const QVariantMap& assets = exportScratch().imageAssetsWritten;
    QString fileName;
    if (!assets.isEmpty()) {
        const QVariantMap variants = assets.first().toMap();
        if (variants.contains(QStringLiteral("png")))
            fileName = ZWFormat(QStringLiteral("%@.%@"), assets.firstKey(), QStringLiteral("png"));
        else if (variants.contains(QStringLiteral("jpg")))
            fileName = ZWFormat(QStringLiteral("%@.%@"), assets.firstKey(), QStringLiteral("jpg"));
    }

    QVariantMap description;
    // The generated code assigns to a local named img, declared through this map as an Evas_Object
    // pointer.
    description.insert(kQBTAppExportKey_ViewCVarDecls, QVariantMap{{QStringLiteral("img"), QStringLiteral("Evas_Object *")}});

    QRectF frame = m_clip.layoutFrame();
    const bool inFlow = m_clip.followsLayoutFlow();
    // An element outside the layout flow is clipped to the rendered tile, so its frame never
    // reaches past the picture.
    if (!inFlow) {
        const QRectF tile = tileRect(m_clip.tiledSubpatch());
        frame = frame.intersected(tile);
        ZWLog(QStringLiteral("... clip '%@' not in flow, so intersecting with %@"), m_clip.name(), QVariant(tile));
    }
    // Sizes round up so the hint covers the whole picture: a 10.2 by 4.0 frame becomes 11 by 4.
    frame.setWidth(std::ceil(frame.width()));
    frame.setHeight(std::ceil(frame.height()));

    QString code =
        ZWFormat(QStringLiteral("// Element '%@'\n// layout frame is %@; %@\n"), QBTCommentSafeString(m_clip.name()),
                 QVariant(frame), inFlow ? QStringLiteral("is in layout flow") : QStringLiteral("not in layout flow"));
    // In flow, the top padding is zero; out of flow, it is the frame's y.
    const double y = inFlow ? 0.0 : frame.y();
    if (!fileName.isEmpty()) {
        // The escaped name goes into the path, joined to IMAGES_DIR by literal concatenation, and
        // into the error message. The %%s sequences come out as %s for dlog_print.
        const QString literal = QBTAppExporter::escapeStringForSourceCode(fileName);
        code += ZWFormat(QStringLiteral("img = elm_image_add(%@);\n"
                                        "if ( !elm_image_file_set(img, IMAGES_DIR \"/%@\", NULL)) {\n"
                                        "    dlog_print(DLOG_ERROR, LOG_TAG, \"** %%s: could not set image %%s\", __func__, \"%@\");\n"
                                        "}\n"),
                         containerVarName, literal, literal);
    } else {
        // Without a picture the image object still exists, so the element's variable is valid.
        code += ZWFormat(QStringLiteral("img = elm_image_add(%@);  // no picture was written for this element\n"),
                         containerVarName);
        // The warning is only added when an exporter is given; the generated code is the same
        // either way.
        if (exporter)
            exporter->warnings().append(
                ZWFormat(QStringLiteral("The image element '%@' was exported without its picture."), m_clip.name()));
    }
    // The minimum size and the left and top padding use rounded-up values, so x 3.4 gives padding
    // 4. The x padding is written whether or not the element is in flow.
    code += ZWFormat(QStringLiteral("evas_object_show(img);\nevas_object_size_hint_min_set(img, %ld, %ld);\n"
                                    "evas_object_size_hint_align_set(img, 0.0, 0.0);  // zero for both means 'align top-left'\n"
                                    "evas_object_size_hint_padding_set(img, %ld, 0, %ld, 0);  // inside stack layout these work as x/y coords\n"
                                    "%@ = img;\n"),
                     qint64(std::ceil(frame.width())), qint64(std::ceil(frame.height())), qint64(std::ceil(frame.x())),
                     qint64(std::ceil(y)), varName);
    description.insert(kQBTAppExportKey_ViewInitString, code);
    // The recorded assets are handed to the exporter only after the code naming them has been
    // built.
    _flushImageAssetsToExporter(exporter);
    return description;
}
