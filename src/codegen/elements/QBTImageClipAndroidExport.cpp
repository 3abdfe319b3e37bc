// The image element on Android: its own Java view class (a FrameLayout with one picture, or a LinearLayout
// of tiles along the layout flow) with density drawables, and the code that fills it from data sheets and
// data slots, collects and clears its picture.
#include "QBTImageClipExport.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTImageClip.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTPlatformExporterNames.h"
#include "VivuNumberFormatting.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <cmath>

namespace {

// Appending the result adds the text only when the condition holds; otherwise the empty QString
// adds nothing.
QString lineIf(bool condition, const QString& text)
{
    return condition ? text : QString();
}

// A drawable's resource name is a Java identifier (R.drawable.<name>): whatever the exporter's asset
// names, the element's stay within letters, digits and underscores.
QString androidAssetNameForClassName(const QString& className, QBTAppExporter* exporter)
{
    // A trailing "View" is dropped before the exporter sanitizes the name, so "HeaderImageView"
    // becomes "HeaderImage". Any other character that is not a letter, digit or underscore then
    // becomes an underscore, so R.drawable.<name> compiles.
    const QString base = className.endsWith(QStringLiteral("View")) ? className.chopped(4) : className;
    return QBTCleanStringForID(exporter->sanitizeAssetName(base), QStringLiteral("_"));
}

} // namespace

// True only when the element follows the layout flow and some screen format's frame is longer than
// kAndroidMaxPictureSide along the flow: its width in a horizontal fragment, its height otherwise.
// No frames give false, so the element exports as one picture.
bool QBTImageClipExport::androidExportsAsMultipleTilesInFragment(
    const QBTFragment* fragment, const QBTLayoutFramesByScreenFormat& layoutFrames) const
{
    if (!m_clip.followsLayoutFlow())
        return false;
    const bool horizontal = fragmentLayoutIsHorizontal(fragment);
    for (const QRectF& frame : layoutFrames)
        if ((horizontal ? frame.width() : frame.height()) > kAndroidMaxPictureSide)
            return true;
    return false;
}

void QBTImageClipExport::preflightAndroidExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                                const QString& className, QBTAppExporter* exporter)
{
    // Without an exporter nothing is reset and the export mode keeps its previous value.
    if (!exporter)
        return;
    const QString assetName = androidAssetNameForClassName(className, exporter);
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(*exporter);
    // The asset list and setup code are cleared first, so assets and code from an earlier export
    // of this element don't carry into this one.
    resetImageAssetsForExport();
    exportScratch().viewSetupCode.clear();
    // The mode is fixed here and read later by exportAsAndroidClassNamed and
    // allowLayoutToModifyHeightOnAndroid, so this preflight has to run before them.
    m_androidExportMode = androidExportsAsMultipleTilesInFragment(fragment.get(), layoutFrames) ? AndroidExportFlowTiles
                                                                                                : AndroidExportPicture;
    _writeAndroidAssetsForOriginalImageWithAssetName(assetName, fragment.get(), exporter);
}

bool QBTImageClipExport::writeAndroidDrawable(KMPixelBufferRef buffer, const QString& assetName,
                                              QBTAppExporter* exporter)
{
    // False only when the full-size picture cannot be written. A failed half-size write just
    // leaves the mdpi variant out.
    const QString path = writeTemporaryPicture(buffer, exporter);
    if (path.isNull())
        return false;
    const QString extension = QFileInfo(path).suffix();
    // The keys pair the file extension with a density, such as "png_hdpi". The hdpi and xhdpi
    // variants both point at the same full-size file.
    QVariantMap variants{{ZWFormat(QStringLiteral("%@_hdpi"), extension), path},
                         {ZWFormat(QStringLiteral("%@_xhdpi"), extension), path}};
    // The mdpi variant is half size, truncated: 300x201 gives 150x100. A 1-pixel side truncates to
    // 0, and then no mdpi variant is written.
    const auto halfWidth = uint32_t(std::trunc(KMPixelBufferGetWidth(buffer) * 0.5));
    const auto halfHeight = uint32_t(std::trunc(KMPixelBufferGetHeight(buffer) * 0.5));
    if (halfWidth > 0 && halfHeight > 0) {
        if (KMPixelBufferRef half = KMPixelBufferCreateScaled(buffer, halfWidth, halfHeight, nullptr)) {
            const QString halfPath = writeTemporaryPicture(half, exporter);
            if (!halfPath.isNull())
                variants.insert(ZWFormat(QStringLiteral("%@_mdpi"), QFileInfo(halfPath).suffix()), halfPath);
            // The scaled buffer is released once written, whether or not the write succeeded.
            KMPixelBufferRelease(half);
        }
    }
    // The variants are only recorded here. _flushImageAssetsToExporter hands them to the exporter
    // after the class file is written.
    exportScratch().imageAssetsWritten.insert(assetName, variants);
    return true;
}

void QBTImageClipExport::_writeAndroidAssetsForOriginalImageWithAssetName(const QString& assetName,
                                                                          const QBTFragment* fragment,
                                                                          QBTAppExporter* exporter)
{
    // This factor ends up in m_contentOriginalScale. Tiles reset it to 1.0, and the picture path
    // gets it from createExportPixelBufferWithinSide.
    double downscale = exportDownscaleFactor();
    // creation becomes the body of the Java createViews, layout the body of the transform update,
    // and fields the private field declarations.
    QString creation = QStringLiteral("ImageView imageView;\nDrawable d = null;\n\n");
    QString layout;
    QString fields;
    const bool horizontal = fragmentLayoutIsHorizontal(fragment);

    if (m_androidExportMode == AndroidExportFlowTiles) {
        // Tiles are written without downscaling, so the recorded scale is 1.0.
        downscale = 1.0;
        const QList<std::shared_ptr<ZWKMPixelBuffer>> tiles = createFlowTilePixelBuffers(horizontal);
        const QStringList tileNames =
            writeFlowTilesWith(tiles, assetName, [this, exporter](KMPixelBufferRef tile, const QString& tileName) {
                return writeAndroidDrawable(tile, tileName, exporter);
            });
        // The LinearLayout stacks the tiles along the fragment's layout flow.
        creation += ZWFormat(QStringLiteral("this.setOrientation(%@);\n\n"),
                             horizontal ? QStringLiteral("HORIZONTAL") : QStringLiteral("VERTICAL"));
        layout += QStringLiteral("Drawable d;\nLinearLayout.LayoutParams lp;\nint w, h;\nfloat sc;\n\n");
        // One m_tile<i> field and one ImageView per tile name, in the order writeFlowTilesWith
        // returned them.
        for (qsizetype i = 0; i < tileNames.size(); ++i) {
            fields += ZWFormat(QStringLiteral("private ImageView m_tile%ld;\n"), qint64(i));
            creation += ZWFormat(QStringLiteral("imageView = new ImageView(context);\n"
                                                "d = getResources().getDrawable(R.drawable.%@);\n"
                                                "imageView.setImageDrawable(d);\n"
                                                "imageView.setScaleType(ImageView.ScaleType.FIT_XY);\n"
                                                "imageView.setLayerType(LAYER_TYPE_HARDWARE, null);\n"
                                                "this.addView(imageView);\nm_tile%ld = imageView;\n\n"),
                                 tileNames[i], qint64(i));
            // Each tile is scaled uniformly to fill the axis across the flow. Vertically, sc is
            // layoutW / w: with a layoutW of 540 and a 1080x400 tile, sc is 0.5 and the params are
            // 540x200. Horizontally, layoutH / h is used instead.
            layout += ZWFormat(QStringLiteral("d = m_tile%ld.getDrawable();\nw = d.getIntrinsicWidth();\n"
                                              "h = d.getIntrinsicHeight();\nsc = %@;\n"
                                              "lp = new LinearLayout.LayoutParams((int)(w*sc), (int)(h*sc));\n"
                                              "m_tile%ld.setLayoutParams(lp);\n\n"),
                               qint64(i), horizontal ? QStringLiteral("(float)layoutH / h") : QStringLiteral("(float)layoutW / w"),
                               qint64(i));
        }
    } else {
        // The picture is fitted within kAndroidMaxPictureSide, and the downscale applied is
        // written back into downscale.
        const std::shared_ptr<ZWKMPixelBuffer> picture =
            createExportPixelBufferWithinSide(kAndroidMaxPictureSide, &downscale);
        const KMPixelBufferRef buffer = picture ? picture->kmPixelBuffer() : nullptr;
        // The pixel size actually written becomes contentW and contentH in the generated layout
        // code. It is empty when no buffer was made.
        const QSizeF written = buffer ? QSizeF(KMPixelBufferGetWidth(buffer), KMPixelBufferGetHeight(buffer)) : QSizeF();
        // On failure a message is logged, and the ImageView is still generated.
        const bool recorded = buffer && writeAndroidDrawable(buffer, assetName, exporter);
        if (!recorded)
            ZWLog(QStringLiteral("** %s, '%@': could not write pixbuf: %p"), QBT_EXPORT_METHOD_NAME, m_clip.name(),
                  static_cast<const void*>(buffer));
        fields += QStringLiteral("private ImageView m_image;\n");
        creation += QStringLiteral("imageView = new ImageView(context);\n");
        // Without a recorded drawable the getDrawable line is left out, so d keeps the null from
        // its declaration and the view starts empty.
        if (recorded)
            creation += ZWFormat(QStringLiteral("d = getResources().getDrawable(R.drawable.%@);\n"), assetName);
        creation += QStringLiteral("imageView.setImageDrawable(d);\nimageView.setScaleType(ImageView.ScaleType.FIT_XY);\n"
                                   "imageView.setLayerType(LAYER_TYPE_HARDWARE, null);\nthis.addView(imageView);\n"
                                   "m_image = imageView;\n\n");
        // The generated update returns early when the view has no drawable, so the later divisions
        // by imgW and contentSc never run without one.
        layout += QStringLiteral("Drawable d;\nViewGroup.LayoutParams lp;\nint contentW, contentH;\nfloat sc, contentSc;\n\n"
                                 "d = m_image.getDrawable();\nif (d == null)\n    return;\n\n"
                                 "int imgW = d.getIntrinsicWidth();\nint imgH = d.getIntrinsicHeight();\n\n");
        // With relative height, the element's layout height becomes width * imgH / imgW. For
        // example, a 600-wide element with a 1000x500 drawable gets 300.
        layout += lineIf(m_clip.maintainsRelativeImageHeight(),
                         QStringLiteral("lp = getLayoutParams();\nif (lp != null) {\n"
                                        "    // Set height to match the content aspect ratio.\n"
                                        "    lp.height = (int) ((float) lp.width * imgH / imgW);\n"
                                        "    setLayoutParams(lp);\n}\n\n"));
        // contentSc compares the drawable's intrinsic width with the written pixel width, and sc
        // corrects layoutSc by it. With 1000 px written, an intrinsic width of 500 and a layoutSc
        // of 0.25, contentSc is 0.5 and sc is 0.5.
        layout += VivuCodeFormat(QStringLiteral("contentW = %.0f;\ncontentH = %.0f;\ncontentSc = (float)imgW / contentW;\n"
                                          "sc = layoutSc / contentSc;\n\n"),
                           written.width(), written.height());
        // The fragment's matrix is pre-scaled by sc, and its translation is multiplied by
        // layoutSc. It is then applied as the image matrix and kept in m_contentTransform, which
        // the touch handler builds on.
        layout += QStringLiteral("lp = new FrameLayout.LayoutParams(LayoutParams.MATCH_PARENT, LayoutParams.MATCH_PARENT);\n"
                                 "m_image.setLayoutParams(lp);\nif (matrix != null) {\n    matrix.preScale(sc, sc);\n"
                                 "    float v[] = new float[9];\n    matrix.getValues(v);\n"
                                 "    v[Matrix.MTRANS_X] *= layoutSc;\n    v[Matrix.MTRANS_Y] *= layoutSc;\n"
                                 "    matrix.setValues(v);\n    \n    m_image.setScaleType(ImageView.ScaleType.MATRIX);\n"
                                 "    m_image.setImageMatrix(matrix);\n    m_contentTransform = matrix;\n}\n");
    }

    // The downscale factor is written as a Java float literal.
    fields += ZWFormat(QStringLiteral("// This value represents scaling applied to the image by Gorvane Zavira on export.\n"
                                      "private float m_contentOriginalScale = %@f;\n\n"),
                       VivuStringFromKMFloat(downscale));
    // The effect's init code refers to imageView. In tile mode that variable holds the last tile
    // created.
    if (m_clip.scriptedImageEffect()) {
        const QString init =
            m_clip.scriptedImageEffect()->writeAndroidInitCodeWithViewVarName(QStringLiteral("imageView"));
        if (!init.isEmpty())
            creation += init + QLatin1Char('\n');
    }
    // This always closes createViews, so the view has a layout before the fragment sets the real
    // one.
    creation += QStringLiteral("applyLayoutAndContentTransform(720, 1280, null, 1.0f);  // default; will be reset by fragment\n");

    // These four scratch fields are all that exportAsAndroidClassNamed reads from this preflight.
    ExportScratch& scratch = exportScratch();
    scratch.assetName = assetName;
    scratch.viewSetupCode = creation;
    scratch.transformUpdateCode = layout;
    scratch.privatePropertyDeclarations = fields;
}

bool QBTImageClipExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    (void)error; // the class is always written
    // Without an exporter nothing is written, yet the call still reports success.
    if (!exporter)
        return true;
    const ExportScratch& scratch = exportScratch();
    // The package id comes only from an exporter that also provides Android names.
    const auto* names = dynamic_cast<const QBTAndroidExporterNames*>(exporter);
    const QString packageId = names ? names->packageId() : QString();
    const bool pinchZoom = m_clip.hasPinchZoom();
    // The mode picks the superclass and decides whether the m_image methods, onMeasure and
    // onTouchEvent are written.
    const bool tiles = m_androidExportMode == AndroidExportFlowTiles;

    QString text = ZWFormat(QStringLiteral("package %@;\n\n"), packageId);
    text += QStringLiteral("import android.content.*;\nimport android.content.res.TypedArray;\nimport android.graphics.*;\n"
                           "import android.graphics.drawable.Drawable;\nimport android.text.*;\nimport android.util.*;\n"
                           "import android.view.*;\nimport android.widget.FrameLayout;\nimport android.widget.ImageView;\n"
                           "import android.widget.LinearLayout;\n\n");
    text += ZWFormat(QStringLiteral("public class %@ extends %@ {\n\n\n"), className,
                     tiles ? QStringLiteral("LinearLayout") : QStringLiteral("FrameLayout"));
    if (!scratch.privatePropertyDeclarations.isEmpty())
        text += ZWFormat(QStringLiteral("\n%@\n"), VivuIndentedString(scratch.privatePropertyDeclarations, 4));
    // m_contentTransform and m_imageOverriden are declared in both modes.
    text += QStringLiteral("    private Matrix m_contentTransform;\n\n    private boolean m_imageOverriden = false;\n\n");
    if (pinchZoom)
        text += QStringLiteral("    private ScaleGestureDetector m_userGestureScaleDetector;\n"
                               "    private Matrix m_userGestureMatrix = new Matrix();\n"
                               "    private float m_userGesturePrevX;\n    private float m_userGesturePrevY;\n"
                               "    private int m_userGesturePointerIndex = -1;\n"
                               "    private boolean m_gesturesLocked = true;\n    \n");

    // Zoom levels are percentages: 50 and 400 become minScale 0.500f and maxScale 4.000f. Each
    // step's factor is corrected so that the matrix's absolute scale lands on the bound it would
    // cross. Gestures stay locked until the first pinch.
    const QString initBody =
        pinchZoom
            ? VivuCodeFormat(QStringLiteral(
                           "m_userGestureScaleDetector = new ScaleGestureDetector(getContext(), new "
                           "ScaleGestureDetector.SimpleOnScaleGestureListener() {\n"
                           "    @Override\n    public boolean onScale(ScaleGestureDetector detector) {\n"
                           "        m_gesturesLocked = false;\n        \n        float v[] = new float[9];\n"
                           "        m_userGestureMatrix.getValues(v);\n        \n"
                           "        float focusX = detector.getFocusX();\n        float focusY = detector.getFocusY();\n"
                           "        float scaleFactor = detector.getScaleFactor();\n        \n"
                           "        final float minScale = %.3ff;\n        final float maxScale = %.3ff;\n"
                           "        float absoluteSc = v[Matrix.MSCALE_X]*scaleFactor;\n"
                           "        if (absoluteSc < minScale) scaleFactor *= (minScale/absoluteSc);\n"
                           "        if (absoluteSc > maxScale) scaleFactor *= (maxScale/absoluteSc);\n        \n"
                           "        m_userGestureMatrix.postTranslate(-focusX, -focusY);\n"
                           "        m_userGestureMatrix.postScale(scaleFactor, scaleFactor);\n"
                           "        m_userGestureMatrix.postTranslate(focusX, focusY);\n        return true;\n    }\n});\n"),
                       m_clip.minZoomLevel() / 100.0, m_clip.maxZoomLevel() / 100.0)
            : QString();
    // All three constructors run init and then createViews, so the gesture detector exists before
    // the views do.
    text += ZWFormat(QStringLiteral("    public %@(Context context) {\n        super(context);\n        init(null, 0);\n"
                                    "        createViews(context);\n    }\n    \n"
                                    "    public %@(Context context, AttributeSet attrs) {\n        super(context, attrs);\n"
                                    "        init(attrs, 0);\n        createViews(context);\n    }\n    \n"
                                    "    public %@(Context context, AttributeSet attrs, int defStyle) {\n"
                                    "        super(context, attrs, defStyle);\n        init(attrs, defStyle);\n"
                                    "        createViews(context);\n    }\n   \n"
                                    "    private void init(AttributeSet attrs, int defStyle) {\n%@    }\n\n"),
                     className, className, className, VivuIndentedString(initBody, 8));

    QString creation = scratch.viewSetupCode;
    const double opacity = m_clip.pictureOpacity();
    // Only partial opacity adds a call; 0.5 writes "setAlpha(0.50f);".
    if (opacity < 1.0)
        creation += VivuCodeFormat(QStringLiteral("setAlpha(%.2ff);\n"), opacity);
    text += ZWFormat(QStringLiteral("    private void createViews(Context context) {\n%@    }\n\n"),
                     VivuIndentedString(creation, 8));

    if (m_clip.scriptedImageEffect()) {
        const QString preDraw = m_clip.scriptedImageEffect()->writeAndroidPreDrawCode();
        const QString postDraw = m_clip.scriptedImageEffect()->writeAndroidPostDrawCode();
        // dispatchDraw is written only when the effect has pre-draw or post-draw code. Pre-draw
        // runs before super.dispatchDraw and post-draw after it.
        if (!preDraw.isEmpty() || !postDraw.isEmpty())
            text += ZWFormat(QStringLiteral("    @Override\n    protected void dispatchDraw(Canvas canvas) {\n%@"
                                            "        super.dispatchDraw(canvas);\n%@    }\n\n"),
                             VivuIndentedString(preDraw.isEmpty() ? QString() : preDraw + QLatin1Char('\n'), 8),
                             VivuIndentedString(postDraw.isEmpty() ? QString() : QLatin1Char('\n') + postDraw, 8));
    }

    // The transform template receives the layout code from the preflight. Only the picture mode
    // adds the call to updateOverridenImageLayout.
    text += QBTAppExporter::fillCodeTemplate(
        exporter->readCodeTemplate(QStringLiteral("android_imageclip_contenttransform")),
        {{QStringLiteral("{{UPDATECONTENTTRANSFORM}}"), VivuIndentedString(scratch.transformUpdateCode, 8)},
         {QStringLiteral("{{IMAGE_OVERRIDDEN}}"),
          tiles ? QString() : QStringLiteral("\n            updateOverridenImageLayout();")}});
    if (!tiles) {
        // Crop modes 1 and 3 crop top and bottom; modes 2 and 3 crop left and right. Any other
        // value crops neither.
        const quint64 crop = m_clip.cropMode();
        const QString setHeight = m_clip.maintainsRelativeImageHeight()
                                      ? VivuIndentedString(QStringLiteral("// Set height to match the content aspect ratio.\n"
                                                                          "lp.height = (int) ((float) lp.width * imgH / imgW);\n"
                                                                          "setLayoutParams(lp);\n"),
                                                           4)
                                      : QString();
        text += VivuIndentedString(
            QBTAppExporter::fillCodeTemplate(
                exporter->readCodeTemplate(QStringLiteral("android_imageclip_imagedrawable_methods")),
                {{QStringLiteral("{{SET_LAYOUT_HEIGHT}}"), setHeight},
                 {QStringLiteral("{{CROP_TOP_BOTTOM}}"),
                  (crop == 1 || crop == 3) ? QStringLiteral("true") : QStringLiteral("false")},
                 {QStringLiteral("{{CROP_LEFT_RIGHT}}"),
                  (crop == 2 || crop == 3) ? QStringLiteral("true") : QStringLiteral("false")}}),
            4);
        // Only this mode has m_image; without a drawable (or one without a width) the measured size stays
        // the superclass's.
        if (m_clip.maintainsRelativeImageHeight())
            text += QStringLiteral("    @Override\n    protected void onMeasure(int widthMeasureSpec, int heightMeasureSpec) {\n"
                                   "        Drawable d = m_image.getDrawable();\n"
                                   "        int imgW = (d != null) ? d.getIntrinsicWidth() : 0;\n"
                                   "        int imgH = (d != null) ? d.getIntrinsicHeight() : 0;\n"
                                   "        if (imgW <= 0) {\n"
                                   "            super.onMeasure(widthMeasureSpec, heightMeasureSpec);\n"
                                   "            return;\n        }\n        \n"
                                   "        int width = MeasureSpec.getSize(widthMeasureSpec);\n"
                                   "        int height = (int) ((float) width * imgH / imgW);\n        \n"
                                   "        super.onMeasure(widthMeasureSpec, MeasureSpec.makeMeasureSpec(height, "
                                   "MeasureSpec.EXACTLY));\n    }\n    \n");
    }
    // The user's gestures move m_image, which only the single-picture mode has.
    if (pinchZoom && !tiles)
        text += QStringLiteral("    @Override\n    public boolean onTouchEvent(MotionEvent ev) {\n"
                               "        m_userGestureScaleDetector.onTouchEvent(ev);\n        \n"
                               "        if (m_gesturesLocked) {\n            return true;  // --\n        }\n        \n"
                               "        if ( !m_userGestureScaleDetector.isInProgress()) {\n"
                               "            if (ev.getActionMasked() == MotionEvent.ACTION_DOWN) {\n"
                               "                m_userGesturePointerIndex = ev.getPointerId(0);\n"
                               "            } else if (ev.getActionMasked() == MotionEvent.ACTION_MOVE && "
                               "ev.getPointerId(0) == m_userGesturePointerIndex) {\n"
                               "                m_userGestureMatrix.postTranslate(ev.getRawX() - m_userGesturePrevX, "
                               "ev.getRawY() - m_userGesturePrevY);\n"
                               "            }\n        }\n"
                               "        m_userGesturePrevX = ev.getRawX();\n        m_userGesturePrevY = ev.getRawY();\n        \n"
                               "        Matrix matrix = new Matrix(m_contentTransform);\n"
                               "        matrix.postConcat(m_userGestureMatrix);\n"
                               "        m_image.setImageMatrix(matrix);\n        \n        return true;\n    }\n");
    // Closes the generated class. The onTouchEvent above feeds every event to the scale detector,
    // consumes touches while locked, and otherwise drags by raw deltas of the first pointer on top
    // of m_contentTransform.
    text += QStringLiteral("}\n");

    // The package id's dots become folders, so the package com.example.app writes
    // java/com/example/app/<className>.java.
    QString folder = packageId;
    folder.replace(QLatin1Char('.'), QLatin1Char('/'));
    exporter->writeSourceCode(
        text, ZWFormat(QStringLiteral("%@/%@.java"), ZWFormat(QStringLiteral("java/%@"), folder), className), &m_clip);
    // Drawables recorded during preflight reach the exporter only here, after the class is
    // written.
    _flushImageAssetsToExporter(exporter);
    return true;
}

bool QBTImageClipExport::allowLayoutToModifyHeightOnAndroid() const
{
    // The layout may change the height except in the picture mode with relative height, whose
    // onMeasure derives the height from the drawable.
    return m_androidExportMode == AndroidExportFlowTiles || !m_clip.maintainsRelativeImageHeight();
}

// --- data sheets, data slots, collection and clearing

std::optional<QString> QBTImageClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    // Without an exporter there is no fragment to check for being a stencil.
    const std::shared_ptr<QBTFragment> fragment = exporter ? QBTFragmentBeingWritten(*exporter) : nullptr;
    // Only a non-null value typed "image" loads a picture; anything else clears the view in the
    // else branch.
    QString code = ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"image\")) {\n"), valueVarName, typeVarName);
    // The value is a URL. Any URL starting with "http", which includes https, hides the view until
    // loading finishes, then shows it again. Repositioning runs only once the fragment has a view.
    code += ZWFormat(
        QStringLiteral("    String url = (String) %@;\n    final boolean isWebUrl = url.startsWith(\"http\");\n"
                       "    %@.setVisibility((isWebUrl) ? View.INVISIBLE : View.VISIBLE);  // Prevent flash of old "
                       "content when loading from a web url\n"
                       "    AppData.OnLoadingDrawableFinishedListener listener = new "
                       "AppData.OnLoadingDrawableFinishedListener() {\n"
                       "        @Override\n        public void onLoadingDrawableFinished(Drawable d, boolean isAsync) {\n"
                       "            %@.setImageDrawable(d);\n"
                       "            if (getView() != null) {  // prevent if layout is not ready yet (i.e. when called "
                       "from onCreateView()).\n                repositionElements();\n            }\n"
                       "            if (isWebUrl) {\n                %@.setVisibility(View.VISIBLE);\n"),
        valueVarName, clipVarName, clipVarName, clipVarName);
    // In stencil fragments, an asynchronous load also notifies the content-change listener.
    code += lineIf(QBTFragmentIsStencil(fragment.get()),
                   QStringLiteral("                if (isAsync) {\n"
                                  "                    mOnContentChangeListener.onContentChange();\n                }\n"));
    // The element is marked as updated from the sheet, so content updates won't clear it later.
    // The listener stays in mPendingLoadImageListeners until it finishes. The column name is
    // lower-cased and escaped for the Java literal.
    code += ZWFormat(QStringLiteral("            }\n            mDataSheetUpdatedElems.add(%@);\n"
                                    "            mPendingLoadImageListeners.remove(this);\n        }\n    };\n"
                                    "    mPendingLoadImageListeners.add(listener);\n"
                                    "    dataSheet.loadImage(\"%@\", rowIndex, listener);\n"),
                     clipVarName, QBTJavaStringLiteralText(columnName.toLower()));
    code += ZWFormat(QStringLiteral("} else {\n    %@.setImageDrawable(null);\n}\n"), clipVarName);
    return code;
}

std::optional<QString> QBTImageClipExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& clipVarName,
                                                                                     const QString& sourceVarName)
{
    (void)exporter;
    // A null source wraps nothing. It clears the picture only when the element was not filled from
    // a sheet, so an empty slot doesn't wipe a loaded sheet image.
    return ZWFormat(QStringLiteral("android.graphics.drawable.BitmapDrawable d = null;\nif (%@ != null) {\n"
                                   "    d = new android.graphics.drawable.BitmapDrawable(getResources(), %@);\n}\n"
                                   "if (d != null || !mDataSheetUpdatedElems.contains(%@)) {\n    %@.setImageDrawable(d);\n}\n"),
                    sourceVarName, sourceVarName, clipVarName, clipVarName);
}

std::optional<QString> QBTImageClipExport::dataCollectionExpressionForAndroidWidgetWithExporter(
    QBTAppExporter* exporter, const QString& varName)
{
    (void)exporter;
    // The expression casts the drawable to BitmapDrawable and takes its Bitmap, the same type that
    // content updates set.
    return ZWFormat(QStringLiteral("((android.graphics.drawable.BitmapDrawable) %@.getDrawable()).getBitmap()"), varName);
}

std::optional<QString> QBTImageClipExport::dataClearingCodeForAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                        const QString& varName)
{
    (void)exporter;
    // Clearing removes the drawable and leaves the view's other state as it is.
    return ZWFormat(QStringLiteral("%@.setImageDrawable(null);\n"), varName);
}
