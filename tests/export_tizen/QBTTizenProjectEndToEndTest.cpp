/*
 * Builds a two-screen Tizen wearable project, exports it with TizenProjectFixture and checks the
 * result end to end. Each generated C source must compile alone, and all of them must link with
 * the EFL libraries and the platform stub. The XML files must be well formed, tap links must reach
 * the right callbacks, and texts and the picture must reach the sources and resources. A second
 * export must give identical files. WearableProject fills in element contents only after the
 * screens' tracks hold the elements and the screens are in the graph.
 */
#include "KMPixelBuffer.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTTrack.h"
#include "TizenProjectFixture.h"
#include "VivuImageSourceNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Gives the clip a single-step tap sequence: the step carries the action and, when given, the
// target screen; tap is enabled and the sequence is attached under tap.
void setTap(QBTClipBaseElement& clip, quint64 action, const ZWObjectPtr& target)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(action);
    if (target)
        step->setTargetInProject(target);
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    sequence->insertInteractEvent(step, 0);
    clip.setEnabledInteractions(QBTTouchInteractionTap);
    clip.setInteractEvents(sequence, QBTTouchInteractionTap);
}

// Every text gets a fixed 120 × 30 point content size, even when the clip has no text node, and is
// marked for a layout update.
void setText(QBTExpandingTextClip& text, const QString& value)
{
    if (text.textNode())
        text.textNode()->setText(value);
    text.setContentSizeInPoints(QSizeF(120, 30));
    text.setContentNeedsUpdateInLayout(true);
}

// A picture of 48 × 48 pixels: a white disc on dark blue.
void setPicture(QBTImageClip& image)
{
    const uint32_t side = 48;
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, side, side, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    // rowBytes receives the row stride, which may exceed side × 4, so rows are addressed through
    // it rather than through the width.
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < side; ++x) {
            // Distances run from pixel centres to the image centre at 24: pixel (24, 24) gives dx
            // = dy = 0.5, inside the radius of 15; pixel (0, 0) gives dx = dy = −23.5, a squared
            // distance of 1104.5, outside.
            const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
            row[x] = dx * dx + dy * dy < 15.0 * 15.0 ? 0xffffffffu : 0xff1a4a8au;
        }
    }
    // The pixels are unlocked before the buffer is handed to the image node, and the reference
    // created here is released afterwards.
    KMPixelBufferUnlockPixels(buffer);
    image.imageSourceNode()->setKMPixelBuffer(buffer);
    KMPixelBufferRelease(buffer);
    image.setContentSizeInPoints(QSizeF(48, 48));
}

// Two rounded colour blocks.
void setShapes(QBTGraphicClip& graphic)
{
    QList<ZWStyledShapePtr> shapes;
    for (int i = 0; i < 2; ++i) {
        auto rect = std::make_shared<ZWStyledRect>();
        // Block 0 spans x 0–60 and block 1 spans x 60–120, both 40 high, which matches the 120 ×
        // 40 content size set below.
        rect->setKMRect(KMRect{i * 60.0, 0, 60, 40});
        rect->setFillStyle(1);
        rect->setFillColor(ZWColor::colorWithRGBA_sRGB(i == 0 ? 0.8 : 0.2, 0.5, 0.3, 1));
        shapes.append(rect);
    }
    // The shape layer is added to the subpatch and given its shapes between the enter-focus and
    // exit-focus calls.
    graphic.clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic.subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes(shapes);
    graphic.clipWillExitFocus();
    graphic.setContentSizeInPoints(QSizeF(120, 40));
}

// A track of the elements, one a page.
QBTClipContainerPtr track(const QString& name, const QList<QBTClipBaseElementPtr>& elements)
{
    auto made = QBTClipContainer::create<QBTTrack>(name);
    for (const QBTClipBaseElementPtr& element : elements)
        made->addClip(element);
    return made;
}

// The project: a main screen of two pages (a picture, a graphic and a link to the detail screen; a
// greeting) and a detail screen whose text goes back.
struct WearableProject {
    // Members are constructed before this body runs, so project already has its graph and
    // satellite when the screens are added.
    WearableProject()
    {
        auto main = std::make_shared<QBTTizenWearableWidgetFragment>(QStringLiteral("Home"));
        main->makeDefaultClipContainers();
        auto detail = std::make_shared<QBTTizenWearableWidgetFragment>(QStringLiteral("Detail"));
        detail->makeDefaultClipContainers();

        image = VivuLayer::create<QBTImageClip>(QStringLiteral("harbour light"));
        auto graphic = VivuLayer::create<QBTGraphicClip>(QStringLiteral("band"));
        auto open = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("open"));
        auto greeting = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("greeting"));
        auto back = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("back"));
        // Only the labels track of main holds two elements, open then greeting; the other tracks
        // hold one each.
        main->addClipContainer(track(QStringLiteral("pictures"), {image}));
        main->addClipContainer(track(QStringLiteral("graphics"), {graphic}));
        main->addClipContainer(track(QStringLiteral("labels"), {open, greeting}));
        detail->addClipContainer(track(QStringLiteral("labels"), {back}));
        project.graph->addNode(main);
        project.graph->addNode(detail);

        // Contents once the elements are on their screens.
        setPicture(*image);
        setShapes(*graphic);
        setText(*open, QStringLiteral("Show details"));
        // The open text's tap goes to the detail screen node, which is checked below as
        // enter_screen_detail_cb.
        setTap(*open, QBTInteractEventActionGoToTarget, detail);
        // The greeting's page is shown while its text is set.
        main->applyCurrentSequencePositionToSublayers(1);
        setText(*greeting, QStringLiteral("Ahoy \"sailor\""));
        main->applyCurrentSequencePositionToSublayers(0);
        setText(*back, QStringLiteral("Go back"));
        setTap(*back, QBTInteractEventActionGoBack, nullptr);
        project.setMainScreen(main);
    }

    TizenProjectFixture project;
    std::shared_ptr<QBTImageClip> image;
};

// Keeps the keys under src/ that end in .c; QMap iterates keys in ascending order, so the list
// comes out sorted, e.g. src/wearapp.c before src/wearapp_host_data.c because '.' sorts before
// '_'.
QStringList sourcesOf(const QMap<QString, QByteArray>& files)
{
    QStringList sources;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("src/")) && it.key().endsWith(QStringLiteral(".c")))
            sources.append(it.key());
    return sources;
}

TEST(TizenProjectEndToEnd, ExportedProjectCompilesLinksAndRepeats)
{
    WearableProject wearable;
    TizenProjectFixture& project = wearable.project;
    ZWError error;
    // ASSERT stops the test when the export fails, printing the exporter's error text.
    ASSERT_TRUE(project.run(&error)) << error.description.toStdString();
    const QMap<QString, QByteArray> files = project.projectFiles();

    // Every C file compiles on its own against the EFL headers, the project's "inc" and the stubs.
    const QString includes = project.projectPath + QStringLiteral("/inc");
    const QStringList sources = sourcesOf(files);
    EXPECT_EQ(sources, QStringList({"src/sap_connection.c", "src/wearapp.c", "src/wearapp_host_data.c",
                                    "src/wearapp_screen_detail.c", "src/wearapp_screen_main.c"}));
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_TRUE(PlinthCCompiles(QString::fromUtf8(files.value(source)), {QStringLiteral("elementary")},
                                    {QStringLiteral("-std=gnu99"), QStringLiteral("-I"), includes, QStringLiteral("-I"),
                                     PlinthStubPath(QStringLiteral("tizen"))}));
    }
    // Together with the stand-in platform calls they link with the EFL libraries, nothing undefined.
    const PlinthToolRun flags = PlinthRunTool(QStringLiteral("pkg-config"), {QStringLiteral("--cflags"), QStringLiteral("--libs"),
                                                                            QStringLiteral("elementary")});
    ASSERT_TRUE(flags.succeeded()) << flags.describe().toStdString();
    QStringList arguments = {QStringLiteral("-std=gnu99"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                             QStringLiteral("-I"), includes, QStringLiteral("-I"), PlinthStubPath(QStringLiteral("tizen")),
                             QStringLiteral("-o"), project.scratch.filePath(QStringLiteral("app"))};
    for (const QString& source : sources)
        arguments.append(project.projectPath + QLatin1Char('/') + source);
    arguments.append(PlinthStubPath(QStringLiteral("tizen/PlinthTizenPlatform.c")));
    // pkg-config's output ends in a newline; splitting on whitespace with SkipEmptyParts drops the
    // empty piece that newline would leave.
    arguments += QString::fromUtf8(flags.output).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Asks the linker to reject any symbol left undefined.
    arguments.append(QStringLiteral("-Wl,--no-undefined"));
    const PlinthToolRun link = PlinthRunTool(QStringLiteral("gcc"), arguments);
    EXPECT_TRUE(link.succeeded()) << link.describe().toStdString();

    // The project's XML files.
    for (const QString& xml : {QStringLiteral("tizen-manifest.xml"), QStringLiteral("res/xml/accessoryservices.xml"),
                               QStringLiteral(".cproject"), QStringLiteral(".project"), QStringLiteral(".tproject")}) {
        SCOPED_TRACE(xml.toStdString());
        ASSERT_TRUE(files.contains(xml));
        EXPECT_TRUE(PlinthXMLIsWellFormed(files.value(xml)));
    }

    // Links name their targets; texts and the picture are the project's.
    const QString mainScreen = QString::fromUtf8(files.value(QStringLiteral("src/wearapp_screen_main.c")));
    const QString detailScreen = QString::fromUtf8(files.value(QStringLiteral("src/wearapp_screen_detail.c")));
    // The expected variable name carries screen main, page 0 and the element name open.
    EXPECT_TRUE(mainScreen.contains(QStringLiteral(
        "evas_object_smart_callback_add(ad->screen_main_page0_elemOpen, \"clicked\", enter_screen_detail_cb, ad);\n")))
        << mainScreen.toStdString();
    // The callback that enters detail is defined in the detail screen's source, while main's
    // source registers it.
    EXPECT_TRUE(detailScreen.contains(QStringLiteral("void\nenter_screen_detail_cb(void *data, Evas_Object *obj, void *event_info)")));
    EXPECT_TRUE(detailScreen.contains(QStringLiteral(
        "evas_object_smart_callback_add(ad->screen_detail_page0_elemBack, \"clicked\", _element_action_go_back_cb, ad);\n")))
        << detailScreen.toStdString();
    EXPECT_TRUE(mainScreen.contains(QStringLiteral("Show details")));
    // The expected text is Ahoy \"sailor\", with the quotes escaped for a C string literal.
    EXPECT_TRUE(mainScreen.contains(QStringLiteral("Ahoy \\\"sailor\\\"")));
    EXPECT_TRUE(detailScreen.contains(QStringLiteral("Go back")));
    // One assignment per main page: two pages give two occurrences.
    EXPECT_EQ(mainScreen.count(QStringLiteral("ad->mainScreenPages[pageIdx] = screenBg;")), 2);
    EXPECT_FALSE(detailScreen.contains(QStringLiteral("mainScreenPages")));
    EXPECT_TRUE(QString::fromUtf8(files.value(QStringLiteral("inc/wearapp.h"))).contains(QStringLiteral("#define MAIN_SCREEN_PAGE_COUNT 2\n")));
    // Captures the file name after IMAGES_DIR "/ up to the next quote; only the first match in
    // main's source is checked against res/images.
    const QRegularExpression imageFile(QStringLiteral("IMAGES_DIR \"/([^\"]+)\""));
    const QRegularExpressionMatch match = imageFile.match(mainScreen);
    ASSERT_TRUE(match.hasMatch()) << mainScreen.toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("res/images/") + match.captured(1))) << match.captured(1).toStdString();

    // The same project gives the same bytes.
    ASSERT_TRUE(project.run(&error)) << error.description.toStdString();
    const QMap<QString, QByteArray> again = project.projectFiles();
    // Equal key lists rule out added or missing files; the loop then compares each file's bytes.
    EXPECT_EQ(again.keys(), files.keys());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
}

} // namespace
