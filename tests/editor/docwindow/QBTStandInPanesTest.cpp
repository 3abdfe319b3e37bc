// The stand-in panes of a project window: the project map's grid of screen pictures (rendered only as
// their tiles come into view) with the list of the other blocks, and the canvas's picture of the screen
// in editing.

#include "DocWindowTestDoubles.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTAppPatch.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTClipContainer.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTFragment.h"
#include "QBTImageClip.h"
#include "QBTInspectorViewController.h"
#include "QBTPickingSessionDelegate.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTScreenPictureView.h"
#include "VivuDocumentServices.h"
#include "VivuImageSourceNode.h"
#include "VivuTiledPatch.h"
#include "ZWXSurfacePool.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuGradientInspector.h"
#include "ZWGradientStyle.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWRunLoopModeScope.h"
#include "ZWStyledShape.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QtEndian>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <set>

namespace {

const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

// The sample package, read (none, with the reason printed, when it cannot be).
std::shared_ptr<QBTDocument> readSample()
{
    auto document = std::make_shared<QBTDocument>();
    ZWError error;
    if (document->readFromPath(kSamplePackage, QStringLiteral("plinth"), &error))
        return document;
    ADD_FAILURE() << error.description.toStdString();
    return nullptr;
}

QBTProjectMapStandIn* mapStandIn(const QBTDocumentWindowController& controller)
{
    return dynamic_cast<QBTProjectMapStandIn*>(controller.projectMapPane());
}

// The colour of the first block of the screen's header graphic, as the model holds it.
std::optional<QColor> headerColour(const QBTFragment& screen)
{
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        const QBTClipBaseElementPtr graphic = container->clips().value(0);
        if (container->name() != QLatin1String("header graphic") || !graphic || !graphic->subpatch())
            continue;
        for (const VivuLayerPtr& layer : graphic->subpatch()->layers()) {
            // The drawing, not the element's mask.
            const auto* shapes = dynamic_cast<const VivuShapeLayer*>(layer.get());
            if (shapes && layer->name() == QLatin1String("shapes") && !shapes->shapesNode()->shapes().isEmpty()) {
                const ZWColor fill = shapes->shapesNode()->shapes().first()->fillColor();
                return QColor::fromRgbF(float(fill.red()), float(fill.green()), float(fill.blue()));
            }
        }
    }
    return std::nullopt;
}

// The colour of the screen's harbour light picture a sixth of the way into it, read from its file in the
// package by hand: the header, then the zlib stream of the packed rows (premultiplied ARGB words).
std::optional<QRgb> harbourLightColourAtSixth(const QBTFragment& screen)
{
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        const auto* light = dynamic_cast<const QBTImageClip*>(container->clips().value(0).get());
        if (container->name() != QLatin1String("harbour light") || !light || !light->imageSourceNode())
            continue;
        QFile file(QStringLiteral("%1/clip%2/imageSource_%3.kmpix")
                       .arg(kSamplePackage)
                       .arg(light->tag())
                       .arg(light->imageSourceNode()->tag()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray data = file.readAll();
        if (data.size() < 28 || !data.startsWith("KMPX"))
            return std::nullopt;
        const auto word = [&data](int at) { return qFromLittleEndian<quint32>(data.constData() + at); };
        const quint32 width = word(12), height = word(16), rowBytes = word(20);
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(rowBytes * height, sized.data());
        const QByteArray rows = qUncompress(sized + data.mid(28));
        const quint32 x = width / 6, y = height / 6;
        if (rows.size() != qsizetype(rowBytes * height) || x * 4 + 4 > rowBytes)
            return std::nullopt;
        return qFromLittleEndian<quint32>(rows.constData() + y * rowBytes + x * 4);
    }
    return std::nullopt;
}

// The pixel of a grab at a point of the screen given in the screen's points, where `shown` is the part
// of the grab that shows the whole screen in `format`.
QPoint pointInScreenShown(const QRect& shown, const QBTFragment& screen, QBTMobileScreenFormat format, const QPointF& points)
{
    const QSizeF pixels = screen.renderSizeForFormat(format).value_or(QSizeF(1, 1));
    const double pixelsPerPoint = QBTMobileScreenFormatRealPixelsPerWebPixel(format);
    return shown.topLeft() + QPoint(int(points.x() * pixelsPerPoint / pixels.width() * shown.width()),
                                    int(points.y() * pixelsPerPoint / pixels.height() * shown.height()));
}

// The same, for a grab of a view showing the whole screen in its default format.
QPoint pointInPicture(const QImage& picture, const QBTFragment& screen, const QPointF& points)
{
    return pointInScreenShown(picture.rect(), screen, screen.defaultScreenFormat(), points);
}

} // namespace

// The sample package in a window: the project map alone, its three screens and two stencils by name, the
// screens with their pictures (white behind the content, the header in its own colour), and the other
// blocks by kind.
TEST_F(DocWindowTest, TheSamplePackageShowsItsScreensInTheStandInMap)
{
    const std::shared_ptr<QBTDocument> document = readSample();
    ASSERT_TRUE(document);
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*document);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());
    QBTProjectMapStandIn* map = mapStandIn(*controller);
    ASSERT_TRUE(map);

    QStringList names;
    for (QWidget* tile : map->tiles()) {
        const auto* name = tile->findChild<QLabel*>(QStringLiteral("screenName"));
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->isVisible());
        names.append(name->text());
    }
    EXPECT_EQ(names, QStringList({"Harbour", "Tides", "About", "Berth Card", "Berths Head"}));
    EXPECT_TRUE(map->otherBlockLines().contains(QStringLiteral("Harbour Guide (App Settings)")))
        << map->otherBlockLines().join(QStringLiteral("; ")).toStdString();

    waitForPictures();
    const QList<TBNNodePtr> screens = document->appPatch()->fragments();
    ASSERT_EQ(screens.size(), map->pictures().size());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const auto& screen = dynamic_cast<const QBTFragment&>(*screens.at(i));
        SCOPED_TRACE(screen.name().toStdString());
        ASSERT_TRUE(map->pictures().at(i)->hasRendered());
        // (The stencils have no header and no light.)
        if (dynamic_cast<const QBTNestableFragment*>(&screen))
            continue;
        const QImage picture = map->pictures().at(i)->grab().toImage();
        const std::optional<QColor> header = headerColour(screen);
        ASSERT_TRUE(header);
        // The harbour light (64 × 64 points at (20, 100) points) shows its picture file's own colour a
        // sixth of the way into it, on the blue around the disc.
        const std::optional<QRgb> light = harbourLightColourAtSixth(screen);
        ASSERT_TRUE(light);
        const QPointF inLight(20 + 64 / 6.0, 100 + 64 / 6.0);
        expectPixelSamples([&picture](const QPoint& point) { return uint32_t(picture.pixel(point)); },
                           {{"background", pointInPicture(picture, screen, {340, 500}), 0xffffffffu},
                            {"header", pointInPicture(picture, screen, {80, 50}), uint32_t(header->rgb())},
                            {"harbour light", pointInPicture(picture, screen, inLight), *light}});
    }
}

// Only the tiles in view are rendered; scrolling renders those that come into view, once.
TEST_F(DocWindowTest, TheStandInMapRendersOnlyTheTilesThatComeIntoView)
{
    QStringList rendered;
    QBTDocumentServices::setPreviewRendererFactory([&rendered] { return std::make_unique<CountingRenderer>(rendered); });
    auto document = std::make_shared<QBTDocument>();
    for (int i = 1; i <= 60; ++i) {
        auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Screen %1").arg(i));
        document->appPatch()->addNode(screen);
    }
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    controller->window()->resize(900, 600);
    document->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QBTProjectMapStandIn* map = mapStandIn(*controller);
    ASSERT_TRUE(map);
    QScrollArea* scroll = map->scrollArea();

    // The tiles that meet the viewport where the grid is scrolled to, by name.
    const auto tilesInView = [&] {
        std::set<QString> names;
        const QRect viewport(QPoint(0, 0), scroll->viewport()->size());
        for (QWidget* tile : map->tiles()) {
            const QRect shown(tile->mapTo(scroll->viewport(), QPoint(0, 0)), tile->size());
            if (shown.intersects(viewport))
                names.insert(tile->findChild<QLabel*>(QStringLiteral("screenName"))->text());
        }
        return names;
    };
    waitForPictures();
    std::set<QString> expected = tilesInView();
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), size_t(map->tiles().size()) / 2) << "the window shows too much of the grid";
    EXPECT_EQ(std::set<QString>(rendered.begin(), rendered.end()), expected);

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    waitForPictures();
    const std::set<QString> atTheEnd = tilesInView();
    expected.insert(atTheEnd.begin(), atTheEnd.end());
    EXPECT_EQ(std::set<QString>(rendered.begin(), rendered.end()), expected);
    EXPECT_EQ(rendered.size(), qsizetype(expected.size())) << "a tile was rendered twice";
    EXPECT_TRUE(atTheEnd.count(QStringLiteral("Screen 60")));
}

// The canvas's stand-in shows the screen in editing in its edited format when asked to render.
TEST_F(DocWindowTest, TheCanvasStandInShowsTheScreenInEditing)
{
    QStringList rendered;
    QBTDocumentServices::setPreviewRendererFactory([&rendered] { return std::make_unique<CountingRenderer>(rendered); });
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    auto* canvas = dynamic_cast<QBTCanvasStandIn*>(controller->canvasPane());
    ASSERT_TRUE(canvas);
    controller->paneLayout()->setCanvasAndTimelineCollapsed(false);
    document->showWindows();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    waitForPictures();
    // No screen in editing: nothing to show (what rendered is the project map's tile).
    EXPECT_TRUE(canvas->pictureView()->hasRendered());
    EXPECT_TRUE(canvas->pictureView()->picture().isNull());
    rendered.clear();

    auto* screen = dynamic_cast<QBTFragment*>(document->appPatch()->fragments().value(0).get());
    ASSERT_TRUE(screen);
    document->setFragmentInEditing(screen);
    canvas->renderNow();
    EXPECT_EQ(rendered, QStringList({screen->name()}));
    const QImage shown = canvas->pictureView()->grab().toImage();
    // The double's grey field fills the middle of the view.
    EXPECT_TRUE(nearARGB(shown.pixel(shown.rect().center()), 0xff808080u))
        << describeARGB(shown.pixel(shown.rect().center())).toStdString();

    // Requests render after the next paint, once.
    canvas->enqueueRender();
    canvas->enqueueRender();
    waitForPictures();
    EXPECT_EQ(rendered.size(), 2);

    // A change reported by the screen's patch renders it again; one of another patch does not.
    auto other = std::make_shared<QBTMenuFragment>(QStringLiteral("Other"));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, other->tiledPatch().get());
    waitForPictures();
    EXPECT_EQ(rendered.size(), 2);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, screen->tiledPatch().get());
    waitForPictures();
    EXPECT_EQ(rendered.size(), 3);
    document->setFragmentInEditing(nullptr);
}

namespace {

QWidget* tileNamed(QBTProjectMapStandIn& map, const QString& name)
{
    for (QWidget* tile : map.tiles()) {
        if (tile->findChild<QLabel*>(QStringLiteral("screenName"))->text() == name)
            return tile;
    }
    return nullptr;
}

QBTFragment* screenNamed(QBTDocument& document, const QString& name)
{
    for (const TBNNodePtr& node : document.appPatch()->fragments()) {
        if (node->name() == name)
            return dynamic_cast<QBTFragment*>(node.get());
    }
    return nullptr;
}

} // namespace

// A double click on a screen of the map opens it: the canvas area shows it; a click on the map's
// background goes back to the map alone.
TEST_F(DocWindowTest, ADoubleClickInTheMapOpensTheScreenOnTheCanvas)
{
    const std::shared_ptr<QBTDocument> document = readSample();
    ASSERT_TRUE(document);
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*document);
    ASSERT_TRUE(controller);
    QBTProjectMapStandIn* map = mapStandIn(*controller);
    ASSERT_TRUE(map);
    auto* canvas = dynamic_cast<QBTCanvasStandIn*>(controller->canvasPane());
    ASSERT_TRUE(canvas);
    QBTFragment* tides = screenNamed(*document, QStringLiteral("Tides"));
    ASSERT_TRUE(tides);
    QWidget* tile = tileNamed(*map, QStringLiteral("Tides"));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(controller->canvasViewControllerShouldRender());

    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_TRUE(controller->window()->canvasArea()->isVisible());
    EXPECT_EQ(document->fragmentInEditing(), tides);
    EXPECT_TRUE(controller->canvasViewControllerShouldRender());
    waitForPictures();
    ASSERT_TRUE(canvas->pictureView()->hasRendered());
    ASSERT_FALSE(canvas->pictureView()->picture().isNull());
    // The view shows the picture scaled to fit, in its middle.
    const QImage shown = canvas->pictureView()->grab().toImage();
    const QSize fitted = QBTScreenPictureView::fittedSize(canvas->pictureView()->picture().size(), shown.size());
    const QPoint origin((shown.width() - fitted.width()) / 2, (shown.height() - fitted.height()) / 2);
    // White behind the content, the header in the screen's own colour.
    const std::optional<QColor> header = headerColour(*tides);
    ASSERT_TRUE(header);
    const auto at = [&](const QPointF& points) {
        return pointInScreenShown(QRect(origin, fitted), *tides, tides->screenFormatInEditing(), points);
    };
    expectPixelSamples([&shown](const QPoint& point) { return uint32_t(shown.pixel(point)); },
                       {{"background", at({340, 500}), 0xffffffffu}, {"header", at({80, 50}), uint32_t(header->rgb())}});

    QWidget* content = map->scrollArea()->widget();
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(content->width() - 4, content->height() - 4));
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());
    EXPECT_FALSE(controller->canvasViewControllerShouldRender());

    // Opening another screen lets go of the surfaces Tides drew with, and shows the canvas again.
    const std::shared_ptr<ZWXSurfacePool> pool = tides->tiledPatch()->surfacePool();
    ASSERT_TRUE(pool);
    pool->returnSurfaceToPool(pool->surfaceWithSize(QSizeF(8, 8)));
    ASSERT_GT(pool->surfaceCount(), 0u);
    QTest::mouseDClick(tileNamed(*map, QStringLiteral("Harbour")), Qt::LeftButton);
    EXPECT_EQ(document->fragmentInEditing(), screenNamed(*document, QStringLiteral("Harbour")));
    EXPECT_EQ(pool->surfaceCount(), 0u);
    EXPECT_TRUE(controller->window()->canvasArea()->isVisible());
}

// While an element is open for editing, another screen is not opened: the user is told to go back first.
TEST_F(DocWindowTest, AnElementInFocusKeepsTheScreenInEditing)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    const std::shared_ptr<QBTDocument> document = readSample();
    ASSERT_TRUE(document);
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*document);
    ASSERT_TRUE(controller);
    QBTProjectMapStandIn* map = mapStandIn(*controller);
    ASSERT_TRUE(map);
    QBTFragment* harbour = screenNamed(*document, QStringLiteral("Harbour"));
    ASSERT_TRUE(harbour);
    QTest::mouseDClick(tileNamed(*map, QStringLiteral("Harbour")), Qt::LeftButton);
    ASSERT_EQ(document->fragmentInEditing(), harbour);
    ASSERT_TRUE(prompter->records().isEmpty());
    const QBTClipBaseElementPtr element = harbour->clipContainers().value(0)->clips().value(0);
    ASSERT_TRUE(element);
    document->setClipInFocus(element.get());

    QTest::mouseDClick(tileNamed(*map, QStringLiteral("Tides")), Qt::LeftButton);
    EXPECT_EQ(document->fragmentInEditing(), harbour);
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records().at(0).alert;
    EXPECT_EQ(alert.messageText, QStringLiteral("You are currently editing an element. Please go back to the main level, then try again."));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Click on the Back button to return."));
    EXPECT_EQ(alert.buttons, QStringList({QStringLiteral("Ok")}));
    document->setClipInFocus(nullptr);
}

// The format a screen is edited in: its default one in a fixed-format app and where it takes neither
// orientation; else the one it was edited in.
TEST_F(DocWindowTest, AnOpenedScreenIsEditedInItsDefaultFormatWhereItHasNoOther)
{
    struct Case {
        const char* name;
        quint64 appType;
        bool portrait;
        bool landscape;
        QBTMobileScreenFormat expected;
    };
    const Case cases[] = {
        {"fixed-format app", 8192, true, true, 18},
        {"neither orientation", 0, false, false, 18},
        {"phone app, portrait", 0, true, false, 16},
        {"tablet app, both", 1280, true, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = std::make_shared<QBTDocument>();
        document->appPatch()->setAppType(c.appType);
        auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
        screen->setDefaultScreenFormat(18);
        screen->setScreenFormatInEditing(16);
        screen->setSupportsPortraitLayouts(c.portrait);
        screen->setSupportsLandscapeLayouts(c.landscape);
        document->appPatch()->addNode(screen);
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        QBTProjectMapStandIn* map = mapStandIn(*controller);
        ASSERT_TRUE(map);
        map->openScreen(screen);
        EXPECT_EQ(document->fragmentInEditing(), screen.get());
        EXPECT_EQ(screen->screenFormatInEditing(), c.expected);
        EXPECT_EQ(controller->currentStorypointInFragment(), 0);
        EXPECT_FALSE(controller->paneLayout()->canvasAndTimelineCollapsed());
    }
}

// A watch widget screen is edited in its first widget format; the palette learns which elements the
// screen takes before it gets the document again, and the sequence editor gets the screen.
TEST_F(DocWindowTest, AWidgetScreenLimitsThePaletteWhenOpened)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    auto watch = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("Glance"));
    watch->setScreenFormatInEditing(18);
    document->appPatch()->addNode(watch);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    auto* map = dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    log.clear();
    map->openScreen(watch);
    EXPECT_EQ(watch->screenFormatInEditing(), watch->widgetScreenFormats().value(0));
    EXPECT_NE(watch->screenFormatInEditing(), QBTMobileScreenFormat(18));
    // The classes the palette gets are the screen's own; what matters here is that they arrive.
    QStringList classes;
    for (const QVariant& entry : watch->supportedElementClasses())
        classes.append(entry.toMap().value(QStringLiteral("class")).toString());
    ASSERT_FALSE(classes.isEmpty());
    const QStringList expected = {
        QStringLiteral("Sequence Editor setFragment screen"),
        QStringLiteral("Element Palette availability 2"),
        QStringLiteral("Element Palette placeholder Apple Watch only supports a limited number of elements."),
        QStringLiteral("Element Palette classes ") + classes.join(QLatin1Char(',')),
        QStringLiteral("Element Palette setDocument doc"),
    };
    const QStringList shown = log.filter(QRegularExpression(QStringLiteral("^(Sequence Editor|Element Palette) ")));
    EXPECT_EQ(shown, expected) << log.join(QLatin1Char('\n')).toStdString();
}

// The editing commands reach the panes in their order until one takes the command.
TEST_F(DocWindowTest, EditingCommandsGoToThePanesInTurn)
{
    struct Case {
        const char* command;
        QStringList takenBy; // panes that take it, by slot name
        QStringList offeredTo;
    };
    const Case cases[] = {
        {"selectAll:", {"Project Map", "Canvas", "Sequence Editor"}, {}},
        {"duplicateSelected:", {"Project Map", "Canvas"}, {"Project Map"}},
        {"duplicateSelected:", {}, {"Project Map", "Canvas", "Sequence Editor"}},
        {"delete:", {"Sequence Editor"}, {"Canvas", "Sequence Editor"}},
        {"copy:", {"Canvas", "Project Map"}, {"Canvas"}},
        {"cut:", {"Sequence Editor"}, {"Canvas", "Sequence Editor"}},
        {"paste:", {}, {"Canvas", "Sequence Editor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PaneLog log;
        registerRecordingPanes(log);
        auto document = std::make_shared<QBTDocument>();
        std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
        ASSERT_TRUE(controller);
        for (QBTDocumentPaneSlot slot : {QBTDocumentPaneSlot::ProjectMap, QBTDocumentPaneSlot::Canvas, QBTDocumentPaneSlot::Sequence}) {
            auto* taker = dynamic_cast<TakesCommands*>(controller->pane(slot));
            ASSERT_TRUE(taker);
            if (c.takenBy.contains(QBTDocumentPaneSlotName(slot)))
                taker->commandsTaken.append(QString::fromLatin1(c.command));
        }
        log.clear();
        EXPECT_TRUE(controller->performAction(QString::fromLatin1(c.command), nullptr));
        QStringList offered;
        for (const QString& line : log.filter(QStringLiteral(" handleAction ")))
            offered.append(line.section(QStringLiteral(" handleAction "), 0, 0));
        EXPECT_EQ(offered, c.offeredTo);
    }
}

// The screen commands reach the canvas and then the sequence editor only while a screen is being edited
// and the canvas and timeline are shown.
TEST_F(DocWindowTest, ScreenCommandsGoToThePanesOnlyWithAScreenShownForEditing)
{
    const struct {
        const char* what;
        bool editing;
        bool collapsed;
        bool canvasTakesIt;
        QStringList offeredTo;
    } states[] = {
        {"no screen in editing", false, false, false, {}},
        {"canvas and timeline collapsed", true, true, false, {}},
        {"a screen shown for editing", true, false, false, {"Canvas", "Sequence Editor"}},
        {"the canvas takes it", true, false, true, {"Canvas"}},
    };
    for (const char* command : {"mergeSelectedElements:", "makeDefaultBackgroundShape:", "nestSelectedElements:",
                                "nestSelectedElementsAndMakeList:"}) {
        for (const auto& state : states) {
            SCOPED_TRACE(std::string(command) + " " + state.what);
            auto prompter = std::make_shared<ZWBatchPrompter>();
            ZWPrompter::Scope scope(prompter);
            PaneLog log;
            registerRecordingPanes(log);
            auto document = std::make_shared<QBTDocument>();
            auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
            document->appPatch()->addNode(screen);
            std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
            ASSERT_TRUE(controller);
            document->setFragmentInEditing(state.editing ? screen.get() : nullptr);
            controller->paneLayout()->setCanvasAndTimelineCollapsed(state.collapsed);
            if (state.canvasTakesIt) {
                auto* canvas = dynamic_cast<TakesCommands*>(controller->canvasPane());
                ASSERT_TRUE(canvas);
                canvas->commandsTaken.append(QString::fromLatin1(command));
            }
            log.clear();
            EXPECT_TRUE(controller->performAction(QString::fromLatin1(command), nullptr));
            QStringList offered;
            for (const QString& line : log.filter(QStringLiteral(" handleAction ")))
                offered.append(line.section(QStringLiteral(" handleAction "), 0, 0));
            EXPECT_EQ(offered, state.offeredTo);
            // Refused: the user is told there is no screen in editing.
            ASSERT_EQ(prompter->records().size(), state.offeredTo.isEmpty() ? 1 : 0);
            if (!prompter->records().isEmpty()) {
                EXPECT_EQ(prompter->records().first().alert.messageText, QStringLiteral("Nothing in editing"));
            }
        }
    }
}

// The device previews render once per canvas action, at its end; a render reported while a drag tracks
// the mouse reaches them only once the drag is over; a preview in another format gives the screen its
// edited format back.
TEST_F(DocWindowTest, ThePreviewsRenderOncePerCanvasAction)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
    screen->setSupportsPortraitLayouts(true);
    document->appPatch()->addNode(screen);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    auto* map = dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    map->openScreen(screen);
    auto* previews = dynamic_cast<RecordingDevicePreviewPane*>(controller->devicePreviewPane());
    ASSERT_TRUE(previews);
    previews->lastRendered = screen->screenFormatInEditing();
    const auto renders = [&log] { return log.filter(QStringLiteral("Device Previews enqueueRender")).size(); };

    log.clear();
    controller->actionDidStartInCanvasViewController();
    for (int i = 0; i < 3; ++i)
        controller->canvasViewControllerDidRender();
    EXPECT_EQ(renders(), 0);
    controller->actionDidEndInCanvasViewController();
    EXPECT_EQ(renders(), 1);

    log.clear();
    {
        ZWRunLoopModeScope drag(ZWRunLoopMode::EventTracking);
        controller->canvasViewControllerDidRender();
        QTest::qWait(700);
        EXPECT_EQ(renders(), 0);
    }
    EXPECT_EQ(renders(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (renders()) == (1); }, 5000));

    // With only the project map showing, nothing reaches the previews.
    controller->projectMapClicked();
    log.clear();
    controller->canvasViewControllerDidRender();
    EXPECT_EQ(renders(), 0);
}

// A preview rendered in another format leaves the screen laid out in it: the screen takes its edited
// format again.
TEST_F(DocWindowTest, APreviewInAnotherFormatGivesTheScreenItsEditedFormatBack)
{
    struct FormatRecordingScreen : QBTMenuFragment {
        using QBTMenuFragment::QBTMenuFragment;
        QList<QBTMobileScreenFormat> applied;
        void applyScreenFormat(QBTMobileScreenFormat format) override
        {
            applied.append(format);
            QBTMenuFragment::applyScreenFormat(format);
        }
    };
    auto document = std::make_shared<QBTDocument>();
    auto screen = std::make_shared<FormatRecordingScreen>(QStringLiteral("Menu"));
    screen->setSupportsPortraitLayouts(true);
    screen->setScreenFormatInEditing(16);
    document->appPatch()->addNode(screen);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    document->setFragmentInEditing(screen.get());
    screen->applied.clear();
    controller->fragmentInEditingWasRenderedForPreviews(16);
    EXPECT_TRUE(screen->applied.isEmpty());
    controller->fragmentInEditingWasRenderedForPreviews(18);
    EXPECT_EQ(screen->applied, QList<QBTMobileScreenFormat>({16}));
    document->setFragmentInEditing(nullptr);
}

// The inspectors select nodes on the map in their order, and have the project-level selection posted
// again: the screen in editing, or nothing.
TEST_F(DocWindowTest, TheInspectorsSelectNodesOnTheMapInOrder)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    auto first = std::make_shared<QBTMenuFragment>(QStringLiteral("First"));
    auto second = std::make_shared<QBTMenuFragment>(QStringLiteral("Second"));
    document->appPatch()->addNode(first);
    document->appPatch()->addNode(second);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    log.clear();
    controller->setSelectedNodes({second, first});
    EXPECT_EQ(log, QStringList({"Project Map clearSelection", "Project Map select Second", "Project Map select First"}));

    QList<QVariantList> posted;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, document.get(),
        [&posted](const ZWNotification& note) { posted.append(note.userInfo().value(QStringLiteral("selectedProjectNodes")).toList()); });
    controller->projectLevelVisualPropertiesWereUpdated();
    document->setFragmentInEditing(second.get());
    controller->projectLevelVisualPropertiesWereUpdated();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_TRUE(posted.at(0).isEmpty());
    ASSERT_EQ(posted.at(1).size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<QBTFragment>(posted.at(1).at(0)), second);

    // The host offers no effect-graph or keyframe editor; picking runs on the canvas, nudges of the
    // sequence editor reach it, and a container selected at another page makes that page current.
    EXPECT_FALSE(controller->torvixWindowController());
    EXPECT_FALSE(controller->showKeyframeEditorForParameterNamed(QStringLiteral("opacity"), nullptr));
    EXPECT_FALSE(controller->curveWindowControllerForLayer(nullptr, QStringLiteral("opacity")));
    EXPECT_FALSE(controller->inspectionUIUpdatesAreDisabled());
    log.clear();
    controller->startPickingSessionWithDelegate(nullptr);
    controller->endPickingSession();
    controller->sequenceViewControllerMayNudgeCanvasSelectionBy(QPointF(1, -1));
    EXPECT_TRUE(controller->sequenceViewControllerClipContainerWasSelected({0, 2}));
    EXPECT_TRUE(controller->sequenceViewControllerClipContainerWasSelected({2}));
    EXPECT_EQ(controller->currentStorypointInFragment(), 2);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^(Canvas|Sequence Editor) "))),
              QStringList({"Canvas startPickingSession", "Canvas endPickingSession", "Canvas nudge 1,-1",
                           "Sequence Editor setCurrentStorypoint 2"}));
    document->setFragmentInEditing(nullptr);
}

// Picking another format to edit posts the new and the old format; the sequence editor's page is the
// one laid out.
TEST_F(DocWindowTest, AnotherEditedFormatIsAnnouncedWithBothFormats)
{
    auto document = std::make_shared<QBTDocument>();
    auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
    screen->setSupportsPortraitLayouts(true);
    document->appPatch()->addNode(screen);
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    auto* map = dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    map->openScreen(screen);
    QList<QVariantMap> posted;
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTFragmentScreenFormatInEditingDidChangeNotification, screen.get(),
        [&posted](const ZWNotification& note) { posted.append(note.userInfo()); });
    screen->setScreenFormatInEditing(16);
    controller->fragmentScreenFormatInEditingDidChangeFrom(18);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.at(0).value(QStringLiteral("newValue")).toULongLong(), 16u);
    EXPECT_EQ(posted.at(0).value(QStringLiteral("oldValue")).toULongLong(), 18u);

    EXPECT_TRUE(controller->sequenceViewControllerShouldChangeCurrentStorypoint(2));
    controller->sequenceViewControllerDidChangeCurrentStorypoint(2);
    EXPECT_EQ(controller->currentStorypointInFragment(), 2);
    // A new screen starts at its first page.
    map->openScreen(screen);
    EXPECT_EQ(controller->currentStorypointInFragment(), 0);
}

// The inspector host of a project window hands a gradient panel's pick to the window's canvas, with the
// panel as the session's delegate, and the pick's end ends the canvas's session.
TEST_F(DocWindowTest, TheInspectorHostHandsAGradientPickToTheCanvas)
{
    PaneLog log;
    registerRecordingPanes(log);
    auto document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTDocumentWindowController> controller = openWindow(*document);
    ASSERT_TRUE(controller);
    auto* canvas = dynamic_cast<RecordingCanvasPane*>(controller->canvasPane());
    ASSERT_TRUE(canvas);

    QBTInspectorViewController host;
    host.setDocument(document.get());
    host.setDelegate(controller.get());
    VivuGradientInspector panel;
    panel.setDelegate(&host);
    auto shape = std::make_shared<ZWStyledShape>();
    shape->appendLinearSegmentToPoint(QPointF(0, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 0));
    shape->appendLinearSegmentToPoint(QPointF(20, 20));
    shape->close();
    shape->setFillStyle(ZWStyledShape::FillGradient);
    shape->setFillGradientStyle(ZWGradientStyle::gradientStyleWithGradient(nullptr));
    panel.inspectObject(shape.get());

    log.clear();
    panel.pickStartButton()->click();
    EXPECT_EQ(canvas->pickingDelegate, static_cast<QBTPickingSessionDelegate*>(&panel));
    panel.pickingSessionControllerMouseUpAtPointInImage(nullptr, QPointF(3, 4), {});
    EXPECT_EQ(canvas->pickingDelegate, nullptr);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^Canvas .*PickingSession"))),
              QStringList({"Canvas startPickingSession", "Canvas endPickingSession"}));
}
