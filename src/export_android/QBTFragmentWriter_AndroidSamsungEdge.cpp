/*
 * Writes an Android edge-panel provider for one screen, made of a Java class, portrait and
 * landscape layouts and a provider XML. exportClips derives the package and class from the given
 * name, names each clip inside the screen's export context, and collects every clip's frame for
 * the edge screen format. It then builds one description map per clip through
 * _makeAndroidRemoteViewDescForClip, which calls drawingCode, addTapAction and the two layout
 * builders. While the descriptions are built, EdgeOutputScope sets the Android exporter to the
 * edge package, no device scaling and rotated output. Afterwards actionsCode and serviceRefresh
 * turn the descriptions and the screen's data sheet into template text. setFragment must be called
 * first, because exportClips fails without a screen.
 */
#include "QBTFragmentWriter_AndroidSamsungEdge.h"

#include "QBTAndroidSourceWriting.h"

#include "KMPixelBuffer.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppRootSettings.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTExportContextExit.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_Android.h"
#include "QBTScreenExportServices.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTSequenceFragment.h"
#include "QBTSubpatchTiledRenderer.h"
#include "TBNNode.h"
#include "ZWError.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

ZW_DEFINE_CLASS(QBTFragmentWriter_AndroidSamsungEdge, QBTFragmentWriter)

namespace {

// Name of the Java template that QBTReadAndroidCodeTemplate loads for the provider class.
const QString kTemplateName = QStringLiteral("android_samsungedge_cocktailprovider_java");
// The only custom screen-level action identifier that addTapAction turns into a share intent; any
// other identifier is logged and gives no action.
const QString kShareActionIdentifier = QStringLiteral("shareDataFromSheet");

// Turns a Latin-1 literal into the QString keys used in the description maps.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Formats an integer as an Android pixel dimension, for example 120 becomes "120px".
QString px(qint64 value)
{
    return ZWFormat(QStringLiteral("%ldpx"), value);
}

// Attribute lines of an element of the layouts, indented 4 and closed.
QString imageViewDecl(const QList<std::pair<QString, QString>>& attributes)
{
    // Each pair becomes one android:name="value" line, so {("id", "@+id/mIcon")} gives
    // "<ImageView", then "    android:id=\"@+id/mIcon\"", then "    />".
    QString text = QStringLiteral("<ImageView\n");
    for (const auto& [name, value] : attributes)
        text += ZWFormat(QStringLiteral("    android:%@=\"%@\"\n"), name, value);
    return text + QStringLiteral("    />\n");
}

// Empty text stays empty so that no blank line is added; "a" becomes "a\n" and "a\n" is left as it
// is.
QString withLineBreak(const QString& text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// Reads a column of the sheet's first row when there is one; `target` stays null otherwise (no row, no
// cell or no value).
QString firstRowValueCode(const QString& target, const QString& column)
{
    // The column goes in as an escaped Java string literal, but the target goes in unchanged, so
    // it must name a Java String variable that is declared before this code runs.
    return ZWFormat(QStringLiteral("if (dataSheet != null && dataSheet.getRows().size() > 0) {\n"
                                   "    HashMap<String, Object> cell = dataSheet.getRows().get(0).get(\"%@\");\n"
                                   "    if (cell != null && cell.get(\"value\") != null) {\n"
                                   "        %@ = cell.get(\"value\").toString();\n"
                                   "    }\n"
                                   "}\n"),
                    QBTJavaStringLiteralText(column), target);
}

// Puts the exporter's package id, device scaling and rotation back when the panel's elements are done,
// also when one of them leaves early.
class EdgeOutputScope {
public:
    // With a null exporter the scope does nothing at all. Otherwise it saves the three settings
    // before overriding them, so restore can put back the exact earlier values.
    EdgeOutputScope(QBTAppExporter_AndroidZavira* exporter, const QString& edgePackage) : m_exporter(exporter)
    {
        if (!m_exporter)
            return;
        m_packageId = m_exporter->packageId();
        m_scaling = m_exporter->applyDeviceScalingToGraphics();
        m_rotated = m_exporter->outputIsRotated90deg();
        m_exporter->setPackageId(edgePackage);
        m_exporter->setApplyDeviceScalingToGraphics(false);
        m_exporter->setOutputIsRotated90deg(true);
    }
    // restore clears m_exporter, so the explicit restore in exportClips followed by this
    // destructor restores only once. Copying is deleted so that two scopes can never restore the
    // same exporter.
    ~EdgeOutputScope() { restore(); }
    EdgeOutputScope(const EdgeOutputScope&) = delete;
    EdgeOutputScope& operator=(const EdgeOutputScope&) = delete;

    void restore()
    {
        if (!m_exporter)
            return;
        m_exporter->setPackageId(m_packageId);
        m_exporter->setApplyDeviceScalingToGraphics(m_scaling);
        m_exporter->setOutputIsRotated90deg(m_rotated);
        m_exporter = nullptr;
    }

private:
    // Null once restore has run, and also when no Android exporter was given.
    QBTAppExporter_AndroidZavira* m_exporter;
    QString m_packageId;
    bool m_scaling = false;
    bool m_rotated = false;
};

// Text for log lines only; for example QRectF(10, 20, 30, 40) gives "{{10, 20}, {30, 40}}".
QString rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Removes a leading 'm' from any name that starts with one: "mClock" becomes "Clock", but "map"
// also becomes "ap".
QString withoutLeadingM(const QString& varName)
{
    return varName.startsWith(QLatin1Char('m')) ? varName.mid(1) : varName;
}

} // namespace

QBTFragmentWriter_AndroidSamsungEdge::QBTFragmentWriter_AndroidSamsungEdge() = default;

QBTFragmentWriter_AndroidSamsungEdge::~QBTFragmentWriter_AndroidSamsungEdge() = default;

// Keeps the screen in m_screen as well as passing it to the base class, because exportClips and
// the description builders read it here.
void QBTFragmentWriter_AndroidSamsungEdge::setFragment(QBTFragment* fragment)
{
    m_screen = fragment;
    QBTFragmentWriter::setFragment(fragment);
}

bool QBTFragmentWriter_AndroidSamsungEdge::exportClips(const QList<std::shared_ptr<QBTClipBaseElement>>& clips,
                                                       const QString& className, QBTAppExporter& exporter,
                                                       ZWError* error)
{
    // Both the screen and an Android exporter are required. A missing one is recorded as a run
    // error on the exporter and also reported through error.
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(&exporter);
    if (!m_screen || !android) {
        const ZWError failure(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                              ZWFormat(QStringLiteral("The edge panel '%@' has no screen or no Android exporter."),
                                       className));
        exporter.recordRunError(failure);
        return ZWError::set(error, failure);
    }

    // 1. names and paths
    const qsizetype dot = className.indexOf(QLatin1Char('.'));
    // The name is split at its first dot: with "edge.MyProvider" and app package "com.app", the
    // class is MyProvider, the package is "com.app.edge" and the folder is "java/com/app/edge".
    // Without a dot, the app package and the whole name are used.
    const QString subPackage = dot < 0 ? QString() : className.left(dot);
    const QString providerClass = dot < 0 ? className : className.mid(dot + 1);
    const QString appPackage = android->packageId();
    const QString edgePackage =
        subPackage.isEmpty() ? appPackage : ZWFormat(QStringLiteral("%@.%@"), appPackage, subPackage);
    // The copy is made so that replacing dots with slashes leaves edgePackage unchanged.
    const QString javaFolder = QStringLiteral("java/") + QString(edgePackage).replace(QLatin1Char('.'), QLatin1Char('/'));

    // 2. element names, the screen's export context
    QList<ZWObjectPtr> objects;
    // Null clips are skipped both here and in step 4, so they get no name, no frame and no
    // description.
    for (const QBTClipBaseElementPtr& clip : clips)
        if (clip)
            objects.append(clip);
    // The map runs from variable name to clip. It is inverted into varNames so that step 5 can
    // find a clip's name from its pointer; a clip that got no name is skipped there.
    const std::shared_ptr<ZWOrderedMap> clipsByVarName = _assignVarNamesToClips(objects, m_screen, exporter);
    QHash<const QBTClipBaseElement*, QString> varNames;
    for (const QString& varName : clipsByVarName->allKeys())
        if (const auto clip = ZWObjectFromVariant<QBTClipBaseElement>(clipsByVarName->valueForKey(varName)))
            varNames.insert(clip.get(), varName);
    // The screen's context is entered with the name map before any element writer runs, and it is
    // left at step 6 once all descriptions are built.
    const ZWObjectPtr screenObject = m_screen->shared_from_this();
    exporter.enterContentsExportForProjectObject(screenObject, clipsByVarName);
    QBTExportContextExit context(exporter, screenObject);

    // 3. edge output
    EdgeOutputScope edgeOutput(android, edgePackage);

    // 4. frames in the edge format only
    QList<QBTClipBaseElementPtr> elements;
    // Removes duplicates while keeping the order of first appearance. That order later becomes the
    // order of the views in both layouts and of the code in the class.
    for (const QBTClipBaseElementPtr& clip : clips)
        if (clip && !elements.contains(clip))
            elements.append(clip);
    // Only kEdgeScreenFormat is requested, so every other format is left out of the frames.
    const QBTAndroidLayoutFrames frames = QBTFragmentWriter_Android::collectLayoutFramesForClips(
        elements, *clipsByVarName, {kEdgeScreenFormat}, *m_screen, nullptr, {}, exporter);
    // Puts the screen back into its default format after the frames have been collected, so the
    // later steps see the screen as it was.
    m_screen->applyScreenFormat(m_screen->defaultScreenFormat());

    // 5. descriptions
    QList<QVariantMap> descs;
    // A clip that is missing from the frames gets empty maps, so its description is built from an
    // empty frame. A clip whose description comes back empty is left out of every output file.
    for (const QBTClipBaseElementPtr& clip : elements) {
        const QString varName = varNames.value(clip.get());
        if (varName.isEmpty())
            continue;
        QMap<QBTMobileScreenFormat, QRectF> clipFrames;
        QMap<QBTMobileScreenFormat, QVariant> associatedDatas;
        if (frames.frames.value(kEdgeScreenFormat).contains(clip.get()))
            clipFrames.insert(kEdgeScreenFormat, frames.frames.value(kEdgeScreenFormat).value(clip.get()));
        if (frames.associatedDatas.value(kEdgeScreenFormat).contains(clip.get()))
            associatedDatas.insert(kEdgeScreenFormat, frames.associatedDatas.value(kEdgeScreenFormat).value(clip.get()));
        if (const std::optional<QVariantMap> desc = _makeAndroidRemoteViewDescForClip(
                *clip, varName, providerClass, clipFrames, associatedDatas, exporter))
            descs.append(*desc);
    }

    // 6. the app's output again
    edgeOutput.restore();
    // The exporter settings are restored before the context is left, the reverse order of entry.
    // This way the template, string and file steps below run with the exporter's own settings.
    context.exit();

    // 7. layouts
    QString portrait;
    QString landscape;
    // Each element's layout declaration is indented 8 and placed inside the FrameLayout; the
    // portrait and landscape texts keep the same element order.
    for (const QVariantMap& desc : descs) {
        portrait += VivuIndentedString(desc.value(key("layoutXMLDecl")).toString(), 8) + QStringLiteral("\n");
        landscape += VivuIndentedString(desc.value(key("layoutXMLDecl_landscape")).toString(), 8) + QStringLiteral("\n");
    }
    // Both layouts fill their parent and centre their contents, and they differ only in
    // orientation: vertical for portrait and horizontal for landscape.
    const auto layout = [](const QString& orientation, const QString& contents) {
        return ZWFormat(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<FrameLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                       "    android:orientation=\"%@\"\n"
                                       "    android:gravity=\"center\"\n"
                                       "    android:layout_width=\"match_parent\"\n"
                                       "    android:layout_height=\"match_parent\">\n"
                                       "%@"
                                       "</FrameLayout>\n"),
                        orientation, contents);
    };

    // 8. the class; every text is made before the first file is written
    QString templateText;
    // A template that cannot be read stops the export before any file has been written.
    if (!QBTReadAndroidCodeTemplate(exporter, kTemplateName, &templateText, error))
        return false;
    QString renderMethods;
    QString updateLines;
    // A description with empty drawing code gets neither a render method nor an update line.
    for (const QVariantMap& desc : descs) {
        const QString code = desc.value(key("renderInCanvasCode")).toString();
        if (code.isEmpty())
            continue;
        const QSizeF size = desc.value(key("renderSize")).toSizeF();
        const QString method = desc.value(key("renderMethodName")).toString();
        // The bitmap's width comes from the frame's height and its height from the frame's width,
        // and the canvas is rotated a quarter turn about (w, 0) and then translated. A 300×80
        // frame therefore gives w = 80 and h = 300, and an empty frame gives a 1×1 bitmap because
        // of the clamp.
        renderMethods += VivuIndentedString(
                             ZWFormat(QStringLiteral("Bitmap %@(Context context) {\n"
                                                     "    int w = %ld;\n"
                                                     "    int h = %ld;\n"
                                                     "    Bitmap bitmap = Bitmap.createBitmap(w, h, Bitmap.Config.ARGB_8888);\n"
                                                     "    Canvas canvas = new Canvas(bitmap);\n"
                                                     "    Path path;\n"
                                                     "    Paint paint;\n"
                                                     "    canvas.rotate(90, w, 0);\n"
                                                     "    canvas.translate(w, 0);\n"
                                                     "%@"
                                                     "    return bitmap;\n"
                                                     "}\n"),
                                      // A bitmap needs at least one pixel a side.
                                      method, std::max<qint64>(1, qint64(size.height())),
                                      std::max<qint64>(1, qint64(size.width())),
                                      VivuIndentedString(withLineBreak(code), 4)),
                             4)
                         + QStringLiteral("\n");
        // The id R.id.<varName> matches the "@+id/<varName>" given to the ImageView in both
        // layouts, which ties each bitmap to its view.
        updateLines += ZWFormat(QStringLiteral("rv.setImageViewBitmap(R.id.%@, %@(context));\n"),
                                desc.value(key("varName")).toString(), method);
    }
    // With no web-service data sheet this returns empty texts, so the PRIVATE_VARS and
    // UPDATE_FROM_SERVICE placeholders are filled with nothing.
    const ServiceRefresh refresh = serviceRefresh(*m_screen, *android);
    // The app package and the edge package fill separate placeholders, so the class can tell them
    // apart when a sub-package is used.
    const QString classText = QBTAppExporter::fillCodeTemplate(
        templateText, {{QStringLiteral("{{PACKAGE_ID_BASE}}"), appPackage},
                       {QStringLiteral("{{PACKAGE_ID}}"), edgePackage},
                       {QStringLiteral("{{CLASSNAME}}"), providerClass},
                       {QStringLiteral("{{RENDER_METHODS}}"), renderMethods},
                       {QStringLiteral("{{ONUPDATE_CALL_RENDER_METHODS}}"), VivuIndentedString(updateLines, 8)},
                       {QStringLiteral("{{ONUPDATE_ACTIONS}}"), VivuIndentedString(actionsCode(descs), 8)},
                       {QStringLiteral("{{PRIVATE_VARS}}"), VivuIndentedString(refresh.privateVars, 4)},
                       {QStringLiteral("{{UPDATE_FROM_SERVICE}}"), VivuIndentedString(refresh.updateCode, 8)}});

    // 9. strings
    const QString appName = exporter.rootNode() ? exporter.rootNode()->appDisplayName() : exporter.appName();
    // The provider's name and its description both get the app's display name, taken from the root
    // node when there is one and from the exporter's app name otherwise.
    exporter.addStringResource(appName, QStringLiteral("edge_panel_provider_name"));
    exporter.addStringResource(appName, QStringLiteral("edge_panel_provider_description"));

    // 10. files
    // The visibility and period attributes are the edge SDK's own, not the platform's: in the platform's
    // namespace the resource packager refuses them and the app does not build.
    const QString provider = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<cocktail-provider xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                            "    android:label=\"@string/edge_panel_provider_name\"\n"
                                            "    android:description=\"@string/edge_panel_provider_description\"\n"
                                            "    android:previewImage=\"@drawable/edge_panel_preview\"\n"
                                            "    android:category=\"feeds\"\n"
                                            "    permitVisibilityChanged=\"true\"\n"
                                            "    updatePeriodMills=\"60000\" />\n");
    // The text of all four files already exists here. If a write fails, the loop returns at once
    // and the files written before it are left in place.
    const QList<std::pair<QString, QString>> files{
        {QStringLiteral("res/layout/edge_panel.xml"), layout(QStringLiteral("vertical"), portrait)},
        {QStringLiteral("res/layout-land/edge_panel.xml"), layout(QStringLiteral("horizontal"), landscape)},
        {ZWFormat(QStringLiteral("%@/%@.java"), javaFolder, providerClass), classText},
        {QStringLiteral("res/xml/edge_panel_cocktail.xml"), provider},
    };
    for (const auto& [fileName, text] : files) {
        if (!QBTWriteAndroidSourceFile(exporter, text, fileName, m_screen, error))
            return false;
    }
    return true;
}

// --- descriptions

QString QBTFragmentWriter_AndroidSamsungEdge::portraitLayoutXMLDecl(const QRectF& frame, const QString& varName)
{
    // The frame is turned a quarter turn into the panel: the view's width is the frame's height,
    // its height is the frame's width, its top margin is the frame's x, and its left margin is
    // measured back from the panel edge. With panel width P, a 300×80 frame at (10, 20) gives
    // width 80px, height 300px, marginTop 10px and marginLeft P−100px.
    const qint64 width = qint64(frame.height());
    return imageViewDecl({{QStringLiteral("layout_width"), px(width)},
                          {QStringLiteral("layout_height"), px(qint64(frame.width()))},
                          {QStringLiteral("layout_marginTop"), px(qint64(frame.x()))},
                          {QStringLiteral("layout_marginLeft"), px(qint64(kPanelWidthInPixels - frame.y() - double(width)))},
                          {QStringLiteral("layout_alignParentTop"), QStringLiteral("true")},
                          {QStringLiteral("layout_alignParentLeft"), QStringLiteral("true")},
                          {QStringLiteral("id"), ZWFormat(QStringLiteral("@+id/%@"), varName)}});
}

QString QBTFragmentWriter_AndroidSamsungEdge::landscapeLayoutXMLDecl(const QRectF& frame, const QString& varName)
{
    // The view keeps the same swapped size, but its margins are the frame's own y and x. The view
    // is then rotated −90 about (width, 0) and shifted left by its width. The same 300×80 frame at
    // (10, 20) gives marginTop 20px, marginLeft 10px, pivot X 80px and translationX −80px.
    const qint64 width = qint64(frame.height());
    return imageViewDecl({{QStringLiteral("layout_width"), px(width)},
                          {QStringLiteral("layout_height"), px(qint64(frame.width()))},
                          {QStringLiteral("layout_marginTop"), px(qint64(frame.y()))},
                          {QStringLiteral("layout_marginLeft"), px(qint64(frame.x()))},
                          {QStringLiteral("layout_alignParentTop"), QStringLiteral("true")},
                          {QStringLiteral("layout_alignParentLeft"), QStringLiteral("true")},
                          {QStringLiteral("rotation"), QStringLiteral("-90")},
                          {QStringLiteral("transformPivotX"), px(width)},
                          {QStringLiteral("transformPivotY"), QStringLiteral("0px")},
                          {QStringLiteral("translationX"), px(-width)},
                          {QStringLiteral("id"), ZWFormat(QStringLiteral("@+id/%@"), varName)}});
}

// Builds one clip's description from its name, render method, render size, drawing code,
// tap-action keys and both layout declarations. The provider class and the associated data are not
// used. The result is empty only when drawingCode finds nothing to draw.
std::optional<QVariantMap> QBTFragmentWriter_AndroidSamsungEdge::_makeAndroidRemoteViewDescForClip(
    QBTClipBaseElement& clip, const QString& varName, const QString&,
    const QMap<QBTMobileScreenFormat, QRectF>& layoutFramesByScreenFormat,
    const QMap<QBTMobileScreenFormat, QVariant>&, QBTAppExporter& exporter)
{
    // 1. names and size
    const QBTMobileScreenFormat format = m_screen ? m_screen->defaultScreenFormat() : kEdgeScreenFormat;
    // With no screen the edge format is used. A format that is missing from the map gives an empty
    // rect, so the size, the margins and the layout dimensions all become 0.
    const QRectF frame = layoutFramesByScreenFormat.value(format);
    QStringList allFrames;
    for (auto it = layoutFramesByScreenFormat.cbegin(); it != layoutFramesByScreenFormat.cend(); ++it)
        allFrames.append(ZWFormat(QStringLiteral("%ld: %@"), qint64(it.key()), rectText(it.value())));
    ZWLog(QStringLiteral("exporting remote view for clip %@ as var '%@', default layout frame: %@, all frames: %@"),
          clip.name(), varName, rectText(frame), allFrames.join(QStringLiteral(", ")));
    QVariantMap desc;
    desc.insert(key("varName"), varName);
    // Drops the first character of the name, so "mIcon" gives "renderIcon".
    desc.insert(key("renderMethodName"), ZWFormat(QStringLiteral("render%@"), varName.mid(1)));
    desc.insert(key("renderSize"), frame.size());

    // 2. the screen's data sheet
    QString sheetVar;
    // A sheet variable is looked up only for a sequence fragment that takes its contents from a
    // data sheet. Otherwise it stays empty, and addTapAction then skips every action that depends
    // on the sheet.
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(m_screen);
    if (sequence && sequence->takeContentsFromDataSheet()) {
        const QBTDataSheetNodePtr sheet = sequence->sourceDataSheet();
        sheetVar = sheet ? exporter.varNameForDataSheet(sheet.get()) : QString();
        if (sheetVar.isEmpty())
            ZWLog(QStringLiteral("** exporting edge fragment: no varname for data sheet %@"),
                  sheet ? sheet->name() : QStringLiteral("(none)"));
    }

    // 3. drawing
    const std::optional<QString> code = drawingCode(clip, varName, sheetVar, exporter, desc);
    // Without drawing code the clip gets no layout, no tap action and no render method.
    if (!code)
        return std::nullopt;
    desc.insert(key("renderInCanvasCode"), *code);

    // 4. tap action
    addTapAction(clip, varName, sheetVar, exporter, desc);

    // 5., 6. layouts
    desc.insert(key("layoutXMLDecl"), portraitLayoutXMLDecl(frame, varName));
    desc.insert(key("layoutXMLDecl_landscape"), landscapeLayoutXMLDecl(frame, varName));
    return desc;
}

std::optional<QString> QBTFragmentWriter_AndroidSamsungEdge::drawingCode(QBTClipBaseElement& clip,
                                                                         const QString& varName,
                                                                         const QString& sheetVar,
                                                                         QBTAppExporter& exporter, QVariantMap& desc)
{
    // An element writer with its own canvas hook wins. If there is no hook, or the hook returns
    // nothing, the image and graphic cases below are tried in that order.
    if (const auto hook = QBTExportWriterFor<QBTAndroidCanvasDrawHook>(clip, &exporter))
        if (const std::optional<QString> code =
                hook->writeAndroidCanvasDrawCodeForContentsWithClipVarName(varName, sheetVar, 0, &exporter))
            return *code;

    // The bare name feeds both the image asset name and the custom view class name.
    const QString bareName = withoutLeadingM(varName);
    if (auto* image = dynamic_cast<QBTImageClip*>(&clip)) {
        QBTSubpatchTiledRenderer renderer(image);
        const std::shared_ptr<ZWKMPixelBuffer> picture = renderer.renderSingleImage();
        QString tempPath;
        ZWError writeError;
        // A render that produced nothing and a pixel buffer that could not be written are both
        // logged and drop the clip.
        if (!picture || !exporter.writePixelBuffer(picture->kmPixelBuffer(), false, &tempPath, &writeError)) {
            ZWLog(QStringLiteral("** %s, '%@': could not write pixbuf: %@"), ZW_METHOD_NAME,
                  clip.name(), picture ? writeError.description : QStringLiteral("nothing rendered"));
            return std::nullopt;
        }
        // For example, "mLogo" gives the asset name made from "edge panel Logo" by
        // sanitizeAssetName, and the generated Java refers to it as R.drawable.<assetName>.
        const QString assetName = exporter.sanitizeAssetName(ZWFormat(QStringLiteral("edge panel %@"), bareName));
        ZWLog(QStringLiteral("edge exporter wrote image asset '%@': %@"), assetName, tempPath);
        // The asset is filed under the temporary file's suffix plus "_xxhdpi", so "a.png" is
        // registered as "png_xxhdpi".
        exporter.writeImageAsset({{ZWFormat(QStringLiteral("%@_xxhdpi"), QFileInfo(tempPath).suffix()), tempPath}},
                                 assetName, &clip);
        // The Java code fits the drawable inside the rotated canvas with its aspect ratio kept,
        // then centres it. A 200×100 image with h = 300 and w = 80 gives scale min(1.5, 0.8) =
        // 0.8, a 160×80 draw size, left 70 and top 0.
        return ZWFormat(
            QStringLiteral("Drawable drawable = context.getResources().getDrawable(R.drawable.%@);\n"
                           "if (drawable != null && drawable.getIntrinsicWidth() > 0 && drawable.getIntrinsicHeight() > 0) {\n"
                           "    // Note that x and y are flipped in canvas because of Edge's 90-degree rotation\n"
                           "    float imageW = drawable.getIntrinsicWidth();\n"
                           "    float imageH = drawable.getIntrinsicHeight();\n"
                           "    float scale = Math.min(h / imageW, w / imageH);\n"
                           "    int drawW = (int) (imageW * scale);\n"
                           "    int drawH = (int) (imageH * scale);\n"
                           "    int left = (h - drawW) / 2;\n"
                           "    int top = (w - drawH) / 2;\n"
                           "    drawable.setBounds(left, top, left + drawW, top + drawH);\n"
                           "    drawable.draw(canvas);\n"
                           "}\n"),
            assetName);
    }

    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(&clip)) {
        // Upper-cases the first letter of the bare name, so "mclock" becomes "EdgePanelClockView".
        const QString viewClass =
            ZWFormat(QStringLiteral("EdgePanel%@%@View"), bareName.left(1).toUpper(), bareName.mid(1));
        desc.insert(kQBTAppExportKey_ViewClassName, viewClass);
        desc.insert(key("isCustomClass"), true);
        if (!QBTElementExportWriter(clip, &exporter)->exportAsAndroidClassNamed(viewClass, &exporter, nullptr))
            return std::nullopt;
        exporter._registerWrittenClassNameForClip(viewClass, &clip);
        QString code = ZWFormat(QStringLiteral("%@ view = new %@(context);\n"), viewClass, viewClass);
        // Every data slot linked to an Android method becomes a setter call on the view with the
        // slot's AppData variable. A slot with no variable name is logged and skipped, and the
        // remaining slots are still written.
        if (const QBTScriptedShapePainterBasePtr painter = graphic->scriptedShapePainter())
            if (const std::optional<QMap<QString, QString>> linked = painter->linkedDataSlotsByAndroidMethodName())
                for (auto it = linked->cbegin(); it != linked->cend(); ++it) {
                    const QString slotVar = exporter._varNameForDataSlotNamed(it.value());
                    if (slotVar.isEmpty()) {
                        ZWLog(QStringLiteral("** can't find data slot referenced by clip '%@' for method '%@'"),
                              clip.name(), it.key());
                        continue;
                    }
                    code += ZWFormat(QStringLiteral("view.%@(AppData.%@);\n"), it.key(), slotVar);
                }
        return code + QStringLiteral("view.draw(canvas);\n");
    }
    // Any other kind of clip has no drawing code, so it is dropped from the panel.
    return std::nullopt;
}

void QBTFragmentWriter_AndroidSamsungEdge::addTapAction(QBTClipBaseElement& clip, const QString& varName,
                                                        const QString& sheetVar, QBTAppExporter& exporter,
                                                        QVariantMap& desc)
{
    // Only tap interactions are turned into actions; a clip without tap enabled, or without a tap
    // sequence, adds no action keys.
    if (!(clip.enabledInteractions() & QBTTouchInteractionTap))
        return;
    const QBTInteractEventSequencePtr sequence = clip.interactEventsForTouchInteraction(QBTTouchInteractionTap);
    if (!sequence)
        return;
    // For example, sheet variable "mNews" gives "AppData.mNews". An empty sheet variable leaves
    // the expression empty, which blocks the share action and the sheet-based URL.
    const QString sheetExpression = sheetVar.isEmpty() ? QString() : ZWFormat(QStringLiteral("AppData.%@"), sheetVar);
    // Every event writes its keys into the same map.
    for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents()) {
        if (!event)
            continue;
        bool action = false;
        switch (event->eventAction()) {
        // The share action needs the share identifier, a column argument and a sheet. Its setup
        // code declares "content_<varName>" as null and then fills it from the sheet's first row.
        case QBTInteractEventActionScreenLevelAction: {
            const auto custom = std::dynamic_pointer_cast<QBTCustomInteractEventAction>(event->targetInProject());
            const QString identifier = custom ? custom->identifier() : QString();
            if (identifier != kShareActionIdentifier) {
                ZWLog(QStringLiteral("** %s: unknown action for fragment: '%@'"), ZW_METHOD_NAME,
                      identifier);
                break;
            }
            const QString column = event->argumentObject().toString();
            if (column.isEmpty()) {
                ZWLog(QStringLiteral("** copyLink action in Edge fragment: argument not set"));
                break;
            }
            if (sheetExpression.isEmpty())
                break;
            const QString contentVar = ZWFormat(QStringLiteral("content_%@"), varName);
            desc.insert(key("remoteViewActionSourceDataSheet"), sheetExpression);
            desc.insert(key("remoteViewActionContentVar"), contentVar);
            desc.insert(key("remoteViewActionSetupCode"),
                        ZWFormat(QStringLiteral("String %@ = null;\n"), contentVar) + firstRowValueCode(contentVar, column));
            action = true;
            break;
        }
        case QBTInteractEventActionOpenURL:
            // With both a column and a sheet, the URL is read from the first row at update time.
            // Otherwise the event's external target becomes an escaped Java string literal.
            if (!event->dataSourceColumnName().isEmpty() && !sheetExpression.isEmpty()) {
                desc.insert(key("remoteViewActionSourceDataSheet"), sheetExpression);
                desc.insert(key("remoteViewActionURLExpression"),
                            ZWFormat(QStringLiteral("(dataSheet != null && dataSheet.getRows().size() > 0) ? "
                                                    "dataSheet.getRows().get(0).get(\"%@\").get(\"value\").toString() : null"),
                                     QBTJavaStringLiteralText(event->dataSourceColumnName())));
            } else {
                desc.insert(key("remoteViewActionURLExpression"),
                            ZWFormat(QStringLiteral("\"%@\""), QBTJavaStringLiteralText(event->externalTargetId())));
            }
            action = true;
            break;
        // Going to a target needs the exporter to provide screen-export services and to know the
        // activity class written for that node. Without either, the case is logged and gives no
        // action.
        case QBTInteractEventActionGoToTarget: {
            const auto* target = dynamic_cast<const TBNNode*>(event->targetInProject().get());
            const auto* services = dynamic_cast<const QBTAndroidScreenExportServices*>(&exporter);
            const QString activity = target && services ? services->activityClassNameForWrittenFragment(target) : QString();
            if (activity.isEmpty()) {
                ZWLog(QStringLiteral("** writing edge fragment: no class for interact target %@"),
                      target ? target->name() : QStringLiteral("(none)"));
                break;
            }
            desc.insert(key("remoteViewActionActivityClassName"), activity);
            action = true;
            break;
        }
        default:
            break;
        }
        // True only when this event produced an action; actionsCode reads this flag to decide
        // whether to write a tap handler.
        desc.insert(key("hasRemoteViewAction"), action);
    }
}

// --- class parts

QString QBTFragmentWriter_AndroidSamsungEdge::actionsCode(const QList<QVariantMap>& descs)
{
    QString code;
    QString sheetLine;
    // The Java locals are declared once, before the first element with an action. If no element
    // has an action, the result is only the sheet line, which is then empty too.
    bool declared = false;
    for (const QVariantMap& desc : descs) {
        if (!desc.value(key("hasRemoteViewAction")).toBool())
            continue;
        if (!declared) {
            code += QStringLiteral("String urlStr = null;\nIntent intent = null;\nPendingIntent pendingIntent = null;\n");
            declared = true;
        }
        const QString sheet = desc.value(key("remoteViewActionSourceDataSheet")).toString();
        // The sheet comes from the first description that names one, and its line is put in front
        // of all the code so that dataSheet is declared before any setup code or URL expression
        // uses it.
        if (!sheet.isEmpty() && sheetLine.isEmpty())
            sheetLine = ZWFormat(QStringLiteral("// Get link actions from data sheet\nDataSheet dataSheet = %@;\n"), sheet);
        const QString varName = desc.value(key("varName")).toString();
        // Each element starts with no intent, so one element's action never reaches the next.
        code += ZWFormat(QStringLiteral("\n// tap action of %@\nurlStr = null;\nintent = null;\n"), varName);
        const QString setup = desc.value(key("remoteViewActionSetupCode")).toString();
        const QString content = desc.value(key("remoteViewActionContentVar")).toString();
        const QString activity = desc.value(key("remoteViewActionActivityClassName")).toString();
        // Only one kind of intent is chosen, in this order: a share intent when there is setup
        // code, then an activity intent, then a URL that is opened for viewing.
        if (!setup.isEmpty() && !content.isEmpty()) {
            code += withLineBreak(setup);
            code += ZWFormat(QStringLiteral("if (%@ != null) {\n"
                                            "    intent = new Intent(Intent.ACTION_SEND);\n"
                                            "    intent.putExtra(Intent.EXTRA_TEXT, %@);\n"
                                            "    intent.setType(\"text/plain\");\n"
                                            "}\n"),
                             content, content);
        } else if (!activity.isEmpty()) {
            code += ZWFormat(QStringLiteral("intent = new Intent(context, %@.class);\n"
                                            "intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);\n"),
                             activity);
        } else {
            // A missing URL expression becomes "null", so no intent is made. The try block turns
            // any exception from reading the sheet into a null URL.
            const QString url = desc.value(key("remoteViewActionURLExpression")).toString();
            code += ZWFormat(QStringLiteral("try {\n"
                                            "    urlStr = %@;\n"
                                            "} catch (Exception e) {\n"
                                            "    urlStr = null;\n"
                                            "}\n"
                                            "if (urlStr != null && urlStr.length() > 0) {\n"
                                            "    intent = new Intent(Intent.ACTION_VIEW, Uri.parse(urlStr));\n"
                                            "}\n"),
                             url.isEmpty() ? QStringLiteral("null") : url);
        }
        // Each element's intent is wrapped with request code 0 and FLAG_UPDATE_CURRENT and bound
        // to the view with the same id as the element's variable.
        code += ZWFormat(QStringLiteral("if (intent != null) {\n"
                                        "    pendingIntent = PendingIntent.getActivity(context, 0, intent, PendingIntent.FLAG_UPDATE_CURRENT);\n"
                                        "    rv.setOnClickPendingIntent(R.id.%@, pendingIntent);\n"
                                        "}\n"),
                         varName);
    }
    return sheetLine + code;
}

QBTFragmentWriter_AndroidSamsungEdge::ServiceRefresh
QBTFragmentWriter_AndroidSamsungEdge::serviceRefresh(QBTFragment& screen, QBTAppExporter_AndroidZavira& exporter)
{
    // A refresh is written only for a sequence fragment that takes its contents from a data sheet
    // with a web service node. In every other case both texts stay empty.
    const auto* sequence = dynamic_cast<const QBTSequenceFragment*>(&screen);
    const QBTDataSheetNodePtr sheet = sequence && sequence->takeContentsFromDataSheet() ? sequence->sourceDataSheet() : nullptr;
    if (!sheet || !sheet->webServiceNode())
        return {};
    const QString load = exporter.webServiceLoadStatementForDataSheet(*sheet);
    // Only a null statement counts as missing; an empty but non-null one is inserted unchanged.
    if (load.isNull()) {
        ZWLog(QStringLiteral("** exporting edge fragment: no load method for the web service of data sheet %@"),
              sheet->name());
        return {};
    }
    QString redraws;
    // Two redraws are queued on the main looper, at kFirstRedrawDelayMs and at
    // kSecondRedrawDelayMs, so that the panel is drawn again after the load has had time to
    // finish.
    for (const int delay : {kFirstRedrawDelayMs, kSecondRedrawDelayMs})
        redraws += ZWFormat(QStringLiteral("handler.postDelayed(new Runnable() {\n"
                                           "    @Override\n"
                                           "    public void run() {\n"
                                           "        doFullUpdate(ctx, cocktailBarManager, cocktailIds);\n"
                                           "    }\n"
                                           "}, %ld);\n"),
                            qint64(delay));
    ServiceRefresh refresh;
    refresh.privateVars = QStringLiteral("private long m_lastServiceUpdateT = 0;\n");
    // The load runs at most once per kServiceRefreshPeriodMs. Because m_lastServiceUpdateT starts
    // at 0, the first update loads straight away. ctx is final so that the anonymous Runnables can
    // capture it.
    refresh.updateCode = ZWFormat(QStringLiteral("long now = System.currentTimeMillis();\n"
                                                 "if (now - m_lastServiceUpdateT > %ld) {\n"
                                                 "    %@\n"
                                                 "    m_lastServiceUpdateT = now;\n"
                                                 "    final Context ctx = context;\n"
                                                 "    Handler handler = new Handler(Looper.getMainLooper());\n"
                                                 "%@"
                                                 "}\n"),
                                  qint64(kServiceRefreshPeriodMs), load, VivuIndentedString(redraws, 4));
    return refresh;
}
