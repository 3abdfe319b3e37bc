// The project window's media imports: pictures, SVG graphics (as a graphic element or as the icon of a new
// button) and movies, which are checked against the publishing rules and converted into a proxy file when
// they do not meet them. Except for the button, the new element waits for its placement
// (QBTDocumentWindowAdditions.cpp) before its content is loaded.

#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "QBTFragment.h"
#include "QBTAdditionUndo.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTLayoutRule.h"
#include "QBTMobileScreenFormat.h"
#include "QBTMovieImporting.h"
#include "QBTScreenElements.h"
#include "QBTVideoClip.h"
#include "QBTVideoImporter.h"
#include "VivuBitmapLayer.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuDocumentServices.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "VivuMovieLayerInspector.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWSVGToShapesTranslator.h"
#include "ZWErrorText.h"
#include "ZWStringFormat.h"
#include "ZWUndoManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Each fallback name is used only when the file's base name comes out empty; importName then makes
// it unique on the screen like any other name.
const QString kImageFallbackName = QStringLiteral("Image");
const QString kVectorImageFallbackName = QStringLiteral("Vector image");
const QString kVideoFallbackName = QStringLiteral("Video");
// Names longer than this are cut by importName to the first 33 and last 6 characters joined by
// "__". A 50-character name therefore becomes 33 + 2 + 6 = 41 characters.
constexpr qsizetype kLongestImportName = 40;
// Compared with the whole mebibytes of the source file, rounded down. A 20.9 MiB file counts as 20
// and gets no extra note; a 21 MiB file counts as 21 and gets one.
constexpr qint64 kLargeMovieMebibytes = 20;

// A function-local static, so one factory serves every window controller in the process. It stays
// empty until setMovieImporterFactory is called, and while it is empty importMovie uses
// QBTMovieImporting::forPath.
QBTDocumentWindowController::MovieImporterFactory& movieImporterFactory()
{
    static QBTDocumentWindowController::MovieImporterFactory factory;
    return factory;
}

// The chosen file through the prompter's open panel, or none.
std::optional<QString> chooseFile(const QStringList& types, const QString& accessoryText, QObject* window)
{
    ZWOpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowedFileTypes = types;
    options.message = accessoryText;
    options.window = window;
    // Both a cancelled panel and an empty path count as no choice, so callers only need to test
    // for nullopt.
    const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options);
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

QStringList bitmapTypes()
{
    return VivuBitmapLayerInspector::acceptedImageFileTypes();
}

QString baseNameOf(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// The element name of a file: its name without the extension, shortened when asked, or the fallback,
// made unique on the screen.
QString importName(const QBTFragment& screen, const QString& path, bool shorten, const QString& fallback)
{
    // completeBaseName drops only the last extension, so "intro.final.png" gives "intro.final".
    QString name = baseNameOf(path);
    if (shorten && name.size() > kLongestImportName)
        name = ZWFormat(QStringLiteral("%@__%@"), name.left(33), name.right(6));
    if (name.isEmpty())
        name = fallback;
    // The fallback is checked after shortening, so an empty name is never shortened and always
    // becomes the fallback before the uniqueness check.
    return screen.validateClipContainerName(name);
}

} // namespace

void QBTDocumentWindowController::setMovieImporterFactory(MovieImporterFactory factory)
{
    // The factory is moved into the shared static and replaces any earlier one for all
    // controllers. Passing an empty factory restores the default importer lookup.
    movieImporterFactory() = std::move(factory);
}

// --- SVG and the finishers

namespace {

// The shapes of the SVG file at the scale of the format in editing; none after the alert.
std::optional<QList<ZWStyledShapePtr>> readSVG(const QBTFragment& screen, const QString& path, QObject* window)
{
    ZWSVGToShapesTranslator translator;
    // The shapes are scaled by the pixels per point of the screen's format in editing. The same
    // SVG can therefore give shapes of different sizes on screens edited in different formats.
    translator.setScaleFactor(QBTMobileScreenFormatPixelsPerPoint(screen.screenFormatInEditing()));
    ZWError error;
    QList<ZWStyledShapePtr> shapes = translator.styledShapesFromSVGFileAtPath(path, &error);
    // Failure is judged only by the error. Any shapes the translator returned alongside an error
    // are dropped, and the caller gets nullopt after the alert closes.
    if (!error.isNull()) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Warning;
        alert.messageText = QStringLiteral("The file could not be imported.");
        alert.informativeText =
            ZWFormat(QStringLiteral("It may be in an unsupported format. The error was:\n\n%@"), error.description);
        alert.buttons = {QStringLiteral("Ok")};
        alert.window = window;
        ZWPrompter::current()->runAlert(alert);
        return std::nullopt;
    }
    return shapes;
}

// The finisher runs later, once setPendingNewTrack completes the placement. It captures the
// container and path by value so they stay valid until then.
QBTDocumentWindowController::PendingTrackFinisher imageFinisher(const std::shared_ptr<QBTClipContainer>& container,
                                                                const QString& path)
{
    return [container, path] {
        const auto image = std::dynamic_pointer_cast<QBTImageClip>(QBTElementOfClipContainer(container));
        if (!image)
            return;
        // A failed load is only logged. The anchor point is still centred, and the element stays
        // in the screen.
        if (const auto layer = std::dynamic_pointer_cast<VivuBitmapLayer>(image->baseBitmapLayer()))
            if (!layer->loadImageFromPath(path))
                ZWLog(QStringLiteral("** could not load image from path: %@"), path);
        image->centerContentAnchorPoint();
    };
}

// logs is true only from importVectorGraphics. The combined picture/SVG import places the same
// shapes without the log line.
QBTDocumentWindowController::PendingTrackFinisher shapesFinisher(const std::shared_ptr<QBTClipContainer>& container,
                                                                 const QList<ZWStyledShapePtr>& shapes, bool logs)
{
    return [container, shapes, logs] {
        const auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(QBTElementOfClipContainer(container));
        if (!graphic)
            return;
        if (logs)
            ZWLog(QStringLiteral("placing shapes: %ld shapes"), qint64(shapes.size()));
        std::shared_ptr<VivuShapeLayer> layer = graphic->baseShapeLayer();
        // A graphic with no base shape layer gets a new layer named "shapes". The layer is added
        // to the graphic's subpatch between the enter/exit focus calls. If there is no subpatch,
        // the layer still receives the shapes but is not attached anywhere.
        if (!layer) {
            graphic->clipWillEnterFocus();
            layer = std::make_shared<VivuShapeLayer>();
            layer->initWithName(QStringLiteral("shapes"));
            if (const std::shared_ptr<VivuPatch> patch = graphic->subpatch())
                patch->addLayer(layer);
            graphic->clipWillExitFocus();
        }
        if (const std::shared_ptr<VivuShapesNode> node = layer->shapesNode())
            node->setShapes(shapes);
    };
}

// path is the file the movie node loads. After a conversion this is the proxy file, while the
// element's original path was already set by _finishMovieImportWithPath.
QBTDocumentWindowController::PendingTrackFinisher movieFinisher(const std::shared_ptr<QBTClipContainer>& container,
                                                                const QString& path)
{
    return [container, path] {
        const auto video = std::dynamic_pointer_cast<QBTVideoClip>(QBTElementOfClipContainer(container));
        if (!video)
            return;
        const std::shared_ptr<VivuMovieLayer> layer = video->baseMovieLayer();
        const std::shared_ptr<VivuMovieBaseNode> node = layer ? layer->movieNode() : nullptr;
        ZWLog(QStringLiteral("%s - clip %@ - layer %@, node %@ - loaded path %@"), ZW_METHOD_NAME, video->name(),
              layer ? layer->name() : QStringLiteral("(null)"), node ? QStringLiteral("movie node") : QStringLiteral("(null)"),
              path);
        // A missing layer, a missing node and a failed load all end in the same log line. The
        // video element stays in the screen either way.
        if (!node || !node->loadMovieFromPath(path))
            ZWLog(QStringLiteral("** could not load movie from path: %@"), path);
    };
}

} // namespace

// --- the commands

void QBTDocumentWindowController::importImageOrGraphics(QObject*)
{
    QBTFragment* screen = fragmentForAddition(true);
    if (!screen)
        return;
    QStringList types = bitmapTypes();
    types.append(QStringLiteral("svg"));
    const std::optional<QString> path =
        chooseFile(types, QStringLiteral("Choose a picture, or an SVG file to import as vector shapes."), m_window.get());
    if (!path)
        return;
    // The suffix is lower-cased first, so "Logo.SVG" also takes the vector route. The SVG is read
    // before any container is made, so a failed read leaves the screen untouched.
    if (QFileInfo(*path).suffix().toLower() == QStringLiteral("svg")) {
        const std::optional<QList<ZWStyledShapePtr>> shapes = readSVG(*screen, *path, m_window.get());
        if (!shapes)
            return;
        // Only this combined command shortens long names; the single-type imports pass false and
        // keep the full base name.
        const auto container = makeClipContainer(*screen, importName(*screen, *path, true, kVectorImageFallbackName),
                                                 &QBTGraphicClip::staticClassInfo(), true);
        if (container)
            setPendingNewTrack(container, shapesFinisher(container, *shapes, false));
        return;
    }
    const auto container = makeClipContainer(*screen, importName(*screen, *path, true, kImageFallbackName),
                                             &QBTImageClip::staticClassInfo(), true);
    if (container)
        setPendingNewTrack(container, imageFinisher(container, *path));
}

void QBTDocumentWindowController::importVectorGraphics(QObject*)
{
    QBTFragment* screen = fragmentForAddition(true);
    if (!screen)
        return;
    // The panel accepts only the "svg" type. The shapes are read before the container is made, as
    // in the combined import.
    const std::optional<QString> path = chooseFile({QStringLiteral("svg")},
                                                   QStringLiteral("The SVG file becomes a graphic element."), m_window.get());
    if (!path)
        return;
    const std::optional<QList<ZWStyledShapePtr>> shapes = readSVG(*screen, *path, m_window.get());
    if (!shapes)
        return;
    const auto container = makeClipContainer(*screen, importName(*screen, *path, false, kVectorImageFallbackName),
                                             &QBTGraphicClip::staticClassInfo(), true);
    if (container)
        setPendingNewTrack(container, shapesFinisher(container, *shapes, true));
}

void QBTDocumentWindowController::importImage(QObject*)
{
    QBTFragment* screen = fragmentForAddition(true);
    if (!screen)
        return;
    const std::optional<QString> path = chooseFile(bitmapTypes(), QString(), m_window.get());
    if (!path)
        return;
    const auto container = makeClipContainer(*screen, importName(*screen, *path, false, kImageFallbackName),
                                             &QBTImageClip::staticClassInfo(), true);
    if (container)
        setPendingNewTrack(container, imageFinisher(container, *path));
}

// Unlike the other imports, the button is added, recorded for undo and laid out at once, with no
// pending placement. The shapes go into the button's inner icon layer instead of a graphic
// element.
void QBTDocumentWindowController::importGraphicsAsButton(QObject*)
{
    QBTFragment* screen = fragmentForAddition(true);
    if (!screen)
        return;
    const std::optional<QString> path = chooseFile(
        {QStringLiteral("svg")}, QStringLiteral("The SVG file becomes the icon of a new button."), m_window.get());
    if (!path)
        return;
    const std::optional<QList<ZWStyledShapePtr>> shapes = readSVG(*screen, *path, m_window.get());
    if (!shapes)
        return;
    ZWLog(QStringLiteral("---starting button import---"));
    const auto container = makeClipContainer(*screen, importName(*screen, *path, false, kVectorImageFallbackName),
                                             &QBTButtonClip::staticClassInfo(), true);
    // A failed container gives no button, and the import ends with nothing added and no alert.
    const auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(container));
    if (!button)
        return;
    // These settings match the ones addDefaultTabBarButtons gives its buttons, apart from the
    // size, which is 54 × 30 points here instead of 50 × 20. The top rule's offset is then set to
    // 8 points.
    button->setButtonStyle(2);
    button->setIconPosition(2);
    button->setContentSizeInPoints(QSizeF(54, 30));
    button->setDefaultLayoutRules();
    if (const QBTLayoutRulePtr top = button->priorityRuleForEdge(QBTLayoutEdgeTop))
        top->setPointOffsetFromConstrainer(8);
    // The container is added to the screen before its undo is registered, and the sequence is
    // refreshed before the icon shapes are set.
    screen->addClipContainer(container);
    registerContainerAdditionUndo(*screen, container, QStringLiteral("Import Button"));
    trackContentsInSequenceDidChange();
    // The icon shapes are set only when the button has an icon layer. Without one, the button is
    // still kept and the alert still claims the icon was applied.
    if (button->iconLayer()) {
        if (const std::shared_ptr<VivuShapeLayer> icon = button->innerIconShapeLayer()) {
            if (const std::shared_ptr<VivuShapesNode> node = icon->shapesNode())
                node->setShapes(*shapes);
        }
    }
    // The focus pair runs after the icon shapes are set. The layout is then redone for the
    // screen's format in editing, so the notification below reports the final layout.
    button->clipWillEnterFocus();
    button->clipWillExitFocus();
    button->setNeedsLayout(true);
    screen->performClipLayoutForFormat(screen->screenFormatInEditing());
    ZWLog(QStringLiteral("---finished button import---"));
    // The notification names this controller as sender and lists the new button under
    // "layoutModifiedForClips" so that observers can refresh its layout.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(screen->tiledPatch()),
        {{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))},
         {QStringLiteral("layoutModifiedForClips"), QVariantList{ZWVariant(QBTClipBaseElementPtr(button))}}});
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("The new button was placed in the top-left corner of the canvas.");
    alert.informativeText = QStringLiteral("The imported vector graphics image has been applied as the icon on the new button.");
    alert.buttons = {QStringLiteral("Ok")};
    alert.window = m_window.get();
    ZWPrompter::current()->runAlert(alert);
}

void QBTDocumentWindowController::importAudio(QObject*)
{
    fragmentForAddition(true);
}

// --- movies

QString QBTDocumentWindowController::proxyPathForVideoAtPath(const QString& path)
{
    // The proxy file name joins the base name, the hex form of SHA1DigestFromNSString(path) and
    // "mp4". For "/Movies/Trip.mov" this gives "Trip_<hex>.mp4" in "Converted Videos" under
    // _tavrinDocumentsPath(). Because the digest is taken from the whole path, the same source
    // always maps to the same proxy name.
    const QString digest = QString::fromLatin1(SHA1DigestFromNSString(path).toHex());
    const QString fileName = ZWFormat(QStringLiteral("%@_%@.%@"), baseNameOf(path), digest, QStringLiteral("mp4"));
    return QDir(_tavrinDocumentsPath()).filePath(QStringLiteral("Converted Videos/") + fileName);
}

void QBTDocumentWindowController::importMovie(QObject*)
{
    // The screen is only tested here. _finishMovieImportWithPath reads the screen in editing again
    // when the import ends, which after a conversion can be much later.
    if (!fragmentForAddition(true))
        return;
    const std::optional<QString> path = chooseFile(VivuMovieLayerInspector::acceptedImageFileTypes(), QString(), m_window.get());
    if (!path)
        return;
    const MovieImporterFactory& factory = movieImporterFactory();
    // An importer from the factory takes precedence. With neither a factory result nor a default
    // importer, the import ends silently.
    const std::shared_ptr<QBTMovieImporting> importer = factory ? factory(*path) : QBTMovieImporting::forPath(*path);
    if (!importer)
        return;
    ZWError error;
    const bool compatible = importer->checkForCompatibilityWithFormats(QBTVideoImporter::kAppFormat, &error);
    ZWLog(QStringLiteral("video file %@, compatible %i, error %@"), *path, int(compatible),
          error.isNull() ? QStringLiteral("(null)") : ZWErrorLogText(error));
    // A compatible movie is used in place with no original path, so the element's original path
    // becomes empty. Any other result starts a conversion into a proxy file.
    if (compatible)
        _finishMovieImportWithPath(*path, std::nullopt);
    else
        _startVideoImporterConversion(importer, *path);
}

void QBTDocumentWindowController::_startVideoImporterConversion(const std::shared_ptr<QBTMovieImporting>& importer,
                                                                const QString& originalPath)
{
    const QString proxyPath = proxyPathForVideoAtPath(originalPath);
    ZWLog(QStringLiteral("writing proxy video file: %@"), proxyPath);
    // Integer division by 1048576 gives whole mebibytes, rounded down, for the size check below. A
    // missing file reads as size 0.
    const qint64 mebibytes = QFileInfo(originalPath).size() / 1048576;
    QString info = QStringLiteral("Importing...");
    if (mebibytes > kLargeMovieMebibytes)
        info += QStringLiteral(" (This may take a while.)");
    _showProgressSheetWithLabel(info);
    // Only a weak reference goes into the callbacks, so a window that closes during a long
    // conversion is released. The finishing steps are then skipped.
    std::weak_ptr<QBTDocumentWindowController> self = weak_from_this();
    importer->writeFileToPath(proxyPath, QBTVideoImporter::kAppFormat,
                              [self, proxyPath, originalPath](bool success, const std::optional<ZWError>& error) {
        ZWLog(QStringLiteral("%s, %i, %@"), ZW_METHOD_NAME, int(success),
              error ? ZWErrorLogText(*error) : QStringLiteral("(null)"));
        // The sheet, the new element and any alert are handled in a block posted to the main
        // queue. The completion itself only logs.
        ZWMainQueue::async([self, success, error, proxyPath, originalPath] {
            const std::shared_ptr<QBTDocumentWindowController> controller = self.lock();
            if (!controller)
                return;
            // The progress sheet is ended before either outcome, so the failure alert never
            // appears over it.
            controller->_videoImportSheetDidEnd(success ? 1 : 0);
            if (success) {
                // Success passes both paths. The element takes its name and original path from the
                // source file, while the movie node loads the proxy.
                controller->_finishMovieImportWithPath(proxyPath, originalPath);
                return;
            }
            ZWAlert alert;
            alert.style = ZWAlertStyle::Warning;
            alert.messageText = QStringLiteral("The movie could not be converted.");
            // The informative text falls back to a fixed sentence when the converter returns no
            // error.
            alert.informativeText = error ? error->description : QStringLiteral("The converter gave no reason.");
            alert.buttons = {QStringLiteral("OK")};
            alert.window = controller->window();
            ZWPrompter::current()->runAlert(alert);
        });
    });
}

void QBTDocumentWindowController::_videoImportSheetDidEnd(int)
{
    _endProgressSheet();
}

// originalPath is set only after a conversion. The name comes from it when present, so
// "/x/Trip.mov" names the element "Trip" and not the proxy's "Trip_<hex>".
void QBTDocumentWindowController::_finishMovieImportWithPath(const QString& moviePath, const std::optional<QString>& originalPath)
{
    QBTFragment* screen = m_document.fragmentInEditing();
    if (!screen)
        return;
    const QString name = importName(*screen, originalPath ? *originalPath : moviePath, false, kVideoFallbackName);
    // No element or screen gives an early return with nothing added. The pending placement then
    // loads moviePath through movieFinisher.
    const auto container = makeClipContainer(*screen, name, &QBTVideoClip::staticClassInfo(), false);
    const auto video = std::dynamic_pointer_cast<QBTVideoClip>(QBTElementOfClipContainer(container));
    if (!video)
        return;
    video->setOriginalPath(originalPath.value_or(QString()));
    ZWLog(QStringLiteral("%s"), ZW_METHOD_NAME);
    setPendingNewTrack(container, movieFinisher(container, moviePath));
}
