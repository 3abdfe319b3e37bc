// The stand-in panes of a project window: the project map's grid of screen pictures (rendered only as
// their tiles come into view) with the list of the other blocks, and the canvas's picture of the screen
// in editing.

#include "DocWindowTestDoubles.h"
#include "PixelTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTClipContainer.h"
#include "QBTDocumentPaneLayout.h"
#include "QBTDocumentWindow.h"
#include "QBTFragment.h"
#include "QBTImageClip.h"
#include "QBTMenuFragment.h"
#include "QBTScreenPictureView.h"
#include "VivuImageSourceNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledShape.h"

#include <QFile>
#include <QLabel>
#include <QtEndian>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <set>

namespace {

const QString kSamplePackage = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");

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

// The pixel of `picture` (a grab of a view showing the whole screen) at a point of the screen given in
// the screen's points.
QPoint pointInPicture(const QImage& picture, const QBTFragment& screen, const QPointF& points)
{
    const QBTMobileScreenFormat format = screen.defaultScreenFormat();
    const QSizeF pixels = screen.renderSizeForFormat(format).value_or(QSizeF(1, 1));
    const double pixelsPerPoint = QBTMobileScreenFormatRealPixelsPerWebPixel(format);
    return QPoint(int(points.x() * pixelsPerPoint / pixels.width() * picture.width()),
                  int(points.y() * pixelsPerPoint / pixels.height() * picture.height()));
}

} // namespace

// The sample package in a window: the project map alone, its three screens by name with their pictures
// (white behind the content, the header in its own colour), and the other blocks by kind.
TEST_F(DocWindowTest, TheSamplePackageShowsItsScreensInTheStandInMap)
{
    auto document = std::make_shared<QBTDocument>();
    ZWError error;
    ASSERT_TRUE(document->readFromPath(kSamplePackage, QStringLiteral("plinth"), &error)) << error.description.toStdString();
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
    EXPECT_EQ(names, QStringList({"Harbour", "Tides", "About"}));
    EXPECT_TRUE(map->otherBlockLines().contains(QStringLiteral("Harbour Guide (App Settings)")))
        << map->otherBlockLines().join(QStringLiteral("; ")).toStdString();

    waitForPictures();
    const QList<TBNNodePtr> screens = document->appPatch()->fragments();
    ASSERT_EQ(screens.size(), map->pictures().size());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const auto& screen = dynamic_cast<const QBTFragment&>(*screens.at(i));
        SCOPED_TRACE(screen.name().toStdString());
        ASSERT_TRUE(map->pictures().at(i)->hasRendered());
        const QImage picture = map->pictures().at(i)->grab().toImage();
        const std::optional<QColor> header = headerColour(screen);
        ASSERT_TRUE(header);
        // The harbour light (64 × 64 points at (20, 100) points) shows its picture file's own colour a
        // sixth of the way into it, on the blue around the disc.
        const std::optional<QRgb> light = harbourLightColourAtSixth(screen);
        ASSERT_TRUE(light);
        const double pixelsPerPoint = QBTMobileScreenFormatPixelsPerPoint(screen.defaultScreenFormat()) /
                                      QBTMobileScreenFormatRealPixelsPerWebPixel(screen.defaultScreenFormat());
        const QPointF inLight = QPointF(20 + 64 / 6.0, 100 + 64 / 6.0) * pixelsPerPoint;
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
}
