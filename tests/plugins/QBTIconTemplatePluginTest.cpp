/*
 * Tests icon templates, which are SVG files loaded as shape plug-ins. The fixture makes a
 * temporary root per test, builds a controller over a given resources folder with empty built-in
 * and archive paths, and loads single templates from written files. The tests cover how the
 * registry names and orders templates from an icons.json listing, and that the application's own
 * resources load cleanly. They also check a template's shift to the origin and its copies, refusal
 * of unusable files, the black centred preview, and a button that draws the default arrow only
 * while a shared registry is set.
 */
#include "ClipElementTestDoubles.h"
#include "PixelTestSupport.h"
#include "PlinthResourceDir.h"
#include "QBTButtonClip.h"
#include "QBTIconTemplatePlugin.h"
#include "QBTPluginController.h"
#include "QBTSubimageLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This is the application's real resource folder. It supplies the four built-in SVGs and also
// serves as a complete registry.
const QString kResources = QStringLiteral(PLINTH_RESOURCE_DIR);

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT in a void helper only returns from the helper, so a failed write does not stop the
    // calling test by itself.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray svgOf(const QByteArray& body)
{
    // Every document is 40 × 40 units around the given body. kSquare puts a 10-unit square well
    // away from the origin, so the shift to the origin can be seen.
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">" + body +
           "</svg>\n";
}

const QByteArray kSquare = svgOf("<rect x=\"50\" y=\"40\" width=\"10\" height=\"10\" fill=\"red\"/>");

QStringList namesOf(const QList<ZWObjectPtr>& plugins)
{
    QStringList names;
    for (const ZWObjectPtr& plugin : plugins)
        names << dynamic_cast<const QBTIconTemplateProviding&>(*plugin).pluginName();
    return names;
}

// The first handle point of a shape (its first segment's start).
QPointF firstPoint(const ZWStyledShape& shape)
{
    QPointF points[2];
    // The call asks for at most two handle points; only the first is used.
    shape.getHandlePointsInArray(points, 2);
    return points[0];
}

class IconTemplates : public testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> m_root = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("icon-templates"));

    QString path(const QString& relative) const { return m_root->path() + QLatin1Char('/') + relative; }
    // A registry over the resources folder `resources` and nothing else.
    std::unique_ptr<QBTPluginController> registryOver(const QString& resources) const
    {
        QBTPluginFolders folders;
        // The built-in and archive paths are never created, so neither adds templates and the
        // resources folder is the only source.
        folders.builtInPluginsPath = path(QStringLiteral("none/PlugIns"));
        folders.resourcesPath = resources;
        QBTPluginController::Services services;
        services.defaultPluginArchivesPath = path(QStringLiteral("none/archives"));
        return std::make_unique<QBTPluginController>(folders, services);
    }
    QBTIconTemplatePluginPtr templateFrom(const QString& relative, const QByteArray& data) const
    {
        writeFile(path(relative), data);
        auto plugin = std::make_shared<QBTIconTemplatePlugin>();
        // Success is decided by initWithURL. A refused file yields a null pointer, so callers can
        // ASSERT on the result.
        return plugin->initWithURL(QUrl::fromLocalFile(path(relative))) ? plugin : nullptr;
    }
};

} // namespace

TEST_F(IconTemplates, TheRegistryNamesTheListedIconsAfterTheBuiltIns)
{
    const QString resources = path(QStringLiteral("Resources"));
    ASSERT_TRUE(QDir().mkpath(resources));
    // The four built-in SVGs are copied from the real resources, because the registry lists those
    // templates before any listed group.
    for (const char* builtIn : {"ios-leftarrow", "ios-rightarrow", "ios-menulines", "ic_done_black_48px"}) {
        const QString name = QLatin1String(builtIn) + QStringLiteral(".svg");
        ASSERT_TRUE(QFile::copy(kResources + QLatin1Char('/') + name, resources + QLatin1Char('/') + name));
    }
    const QString folder = resources + QStringLiteral("/Icon templates/");
    // All seven files share one square. extra.svg appears in no list, and ignored.svg is listed
    // only under a group's second key, which is not read.
    for (const char* name : {"a1.svg", "a2.svg", "one.svg", "long.svg", "first.svg", "extra.svg", "ignored.svg"})
        writeFile(folder + QLatin1String(name), kSquare);
    // A hidden file, and a file outside the folder that is listed by a relative path, are written
    // to show that neither is picked up.
    writeFile(folder + QStringLiteral(".hidden.svg"), kSquare);
    writeFile(resources + QStringLiteral("/outside.svg"), kSquare);
    writeFile(folder + QStringLiteral("broken.svg"), "<svg");
    // Keys in an order a sorted reader would change: only each group's first value counts.
    writeFile(folder + QStringLiteral("icons.json"), R"({"iconGroups": [
        {"zeta": [{"names": ["arrow", "back"], "icons": ["a1.svg", "a2.svg"]},
                  {"names": ["arrow", "back"], "icons": ["one.svg"]},
                  {"names": ["abcdefghij", "klmnopqrst", "uvwxyzabcd"], "icons": ["long.svg"]},
                  {"names": ["gone"], "icons": ["missing.svg", "broken.svg", "../outside.svg"]}],
         "alpha": [{"names": ["ignored"], "icons": ["ignored.svg"]}]},
        {"beta": [{"names": ["über", "first"], "icons": ["first.svg"]}]}
    ]})");

    ZWLogCapture log;
    const auto registry = registryOver(resources);
    const QStringList names = namesOf(registry->iconTemplatePlugins());
    // Built-ins come first, then groups in file order with keys in written order. Names are
    // capitalised and joined with ', '. An entry with several icons numbers them #1, #2, while a
    // single-icon entry is not numbered even when its names repeat an earlier entry. The 'gone'
    // entry adds nothing, since none of its files loads.
    EXPECT_EQ(names, QStringList({"Left arrow", "Right arrow", "Menu lines", "Done (checkmark)", "Arrow, back #1",
                                  "Arrow, back #2", "Arrow, back", "Abcdefghij, klmnopqrst, uvwxy...", "Über, first"}));
    // 'Abcdefghij, klmnopqrst, uvwxyzabcd' is 34 characters, over 32, so it keeps 29 and gains
    // '...': 10 + 2 + 10 + 2 + 5 = 29, plus 3 makes 32.
    EXPECT_EQ(names[7].size(), 32);
    EXPECT_EQ(log.count(QStringLiteral("** missing icon template file 'missing.svg'")), 1);
    // Only files of the folder itself are read.
    EXPECT_EQ(log.count(QStringLiteral("** missing icon template file '../outside.svg'")), 1);
    // A listed file that fails to load is used all the same; unlisted ones are redundant, hidden ones unseen.
    EXPECT_FALSE(log.contains(QStringLiteral("redundant icon template file 'broken.svg'")));
    // extra.svg is in the folder but in no list, and ignored.svg is listed only under the skipped
    // key. Both therefore count as redundant, and they are the only two.
    EXPECT_EQ(log.count(QStringLiteral("** redundant icon template file 'extra.svg'")), 1);
    EXPECT_EQ(log.count(QStringLiteral("** redundant icon template file 'ignored.svg'")), 1);
    EXPECT_EQ(log.count(QStringLiteral("redundant icon template file")), 2);
    // Lookup by the generated name returns the same object as list entry 5: four built-ins, then
    // 'Arrow, back #1', then this one.
    EXPECT_EQ(registry->iconTemplatePluginNamed(QStringLiteral("Arrow, back #2")), registry->iconTemplatePlugins()[5]);
    // No template exists for the 'gone' entry, whose listed files are missing, broken or outside
    // the folder.
    EXPECT_FALSE(registry->iconTemplatePluginNamed(QStringLiteral("Gone #2")));

    // The cut: 32 characters stay, 33 become 29 and "...".
    const struct {
        QStringList names;
        QString base;
    } cuts[] = {
        {{}, {}},
        {{QString(32, QLatin1Char('x'))}, QString(32, QLatin1Char('x'))},
        {{QString(33, QLatin1Char('x'))}, QString(29, QLatin1Char('x')) + QStringLiteral("...")},
        {{QString(19, QLatin1Char('a')), QString(19, QLatin1Char('b'))},
         QString(19, QLatin1Char('a')) + QStringLiteral(", ") + QString(8, QLatin1Char('b')) + QStringLiteral("...")},
    };
    // Empty names give an empty base. Two 19-character names join to 40 characters, which are cut
    // to 29 and gain '...': 19 + 2 + 8 = 29.
    for (const auto& cut : cuts)
        EXPECT_EQ(QBTPluginController::iconTemplateBaseName(cut.names), cut.base) << cut.names.join('|').toStdString();
}

TEST_F(IconTemplates, TheApplicationsIconsAllLoadAndEveryFileIsListed)
{
    ZWLogCapture log;
    const auto registry = registryOver(kResources);
    EXPECT_FALSE(log.contains(QStringLiteral("missing icon template file")));
    EXPECT_FALSE(log.contains(QStringLiteral("redundant icon template file")));
    EXPECT_FALSE(log.contains(QStringLiteral("unable to load any shapes")));
    const QStringList names = namesOf(registry->iconTemplatePlugins());
    EXPECT_EQ(names.mid(0, 4), QStringList({"Left arrow", "Right arrow", "Menu lines", "Done (checkmark)"}));
    // The element palette's buttons name these.
    for (const char* wanted : {"Add #5", "Arrow, back #1", "Arrow, back #2"})
        EXPECT_TRUE(names.contains(QLatin1String(wanted))) << wanted;
    // Every file of the folder is one template.
    const QStringList files = QDir(kResources + QStringLiteral("/Icon templates")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    // The four built-ins sit outside the Icon templates folder, so the count is those four plus
    // one for each SVG file inside it.
    EXPECT_EQ(names.size(), 4 + files.size());
}

TEST_F(IconTemplates, ATemplateStartsAtTheOriginAndHandsOutCopies)
{
    // The upper-case .SVG extension is accepted and stripped from the plug-in name, while
    // templateFileName keeps it.
    const QBTIconTemplatePluginPtr plugin = templateFrom(QStringLiteral("Square Icon.SVG"), kSquare);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->pluginName(), QStringLiteral("Square Icon"));
    EXPECT_EQ(plugin->templateFileName(), QStringLiteral("Square Icon.SVG"));
    EXPECT_EQ(plugin->modificationDate(), QFileInfo(path(QStringLiteral("Square Icon.SVG"))).lastModified());
    EXPECT_FALSE(plugin->pluginsAreBundles());
    // The square of 10 units at (50, 40) at three pixels a unit: 30 × 30 pixels, moved to the origin.
    ASSERT_EQ(plugin->baseShapes().size(), 1);
    EXPECT_EQ(plugin->shapesSize(), QSizeF(30, 30));
    // The square's corner sat at (50, 40) units, which is (150, 120) pixels at three pixels a
    // unit; a first point of (0, 0) shows the whole shape was moved.
    EXPECT_EQ(firstPoint(*plugin->baseShapes().first()), QPointF(0, 0));

    const QList<ZWStyledShapePtr> first = plugin->shapesForBasePlatform();
    const QList<ZWStyledShapePtr> second = plugin->shapesForBasePlatform();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // Each call hands out new shape objects, distinct from one another and from the base shapes.
    EXPECT_NE(first.first(), second.first());
    EXPECT_NE(first.first(), plugin->baseShapes().first());
    const QTransform away = QTransform::fromTranslate(100, 100);
    // Moving and recolouring one copy that was handed out must leave the base shape and later
    // copies unchanged.
    first.first()->transformUsingAffineTransform(&away);
    first.first()->setFillColor(ZWColor::black());
    EXPECT_EQ(firstPoint(*plugin->baseShapes().first()), QPointF(0, 0));
    EXPECT_EQ(firstPoint(*plugin->shapesForBasePlatform().first()), QPointF(0, 0));
    EXPECT_TRUE(plugin->shapesForBasePlatform().first()->isEqual(*second.first()));

    auto untitled = std::make_shared<QBTIconTemplatePlugin>();
    // An empty name and no shapes fall back to the default name and produce no shapes.
    untitled->initWithName(QString(), {});
    EXPECT_EQ(untitled->pluginName(), QStringLiteral("Untitled icon template"));
    EXPECT_TRUE(untitled->shapesForBasePlatform().isEmpty());
    // Even with no shapes, the preview has the requested size at twice the pixel density: 10 × 10
    // gives 20 × 20.
    EXPECT_TRUE(untitled->previewImageWithSize(QSize(10, 10)).size() == QSize(20, 20));
}

TEST_F(IconTemplates, FilesThatGiveNoWholeIconAreRefused)
{
    const struct {
        const char* name;
        QUrl url;
        QByteArray data;
        const char* logged;
    } cases[] = {
        {"not a file", QUrl(QStringLiteral("https://example.org/a.svg")), {}, "expected file url"},
        {"not svg", QUrl::fromLocalFile(path(QStringLiteral("square.png"))), kSquare, "unsupported format"},
        {"no shapes", QUrl::fromLocalFile(path(QStringLiteral("empty.svg"))), svgOf(""), "unable to load any shapes"},
        {"missing", QUrl::fromLocalFile(path(QStringLiteral("missing.svg"))), {}, "unable to load any shapes"},
        // Its first shape reads well, then the document breaks off.
        {"cut short", QUrl::fromLocalFile(path(QStringLiteral("cut.svg"))),
         kSquare.left(kSquare.indexOf("/>") + 2) + "<rect x=\"1\"", "error on load"},
        {"entity bomb", QUrl::fromLocalFile(path(QStringLiteral("bomb.svg"))),
         "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
         "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]><svg xmlns=\"http://www.w3.org/2000/svg\">"
         "<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/><desc>&g;</desc></svg>",
         "error on load"},
    };
    // Data is written only when given, so 'missing' and the non-file URL have nothing on disk.
    // Each refusal must log its own reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.data.isEmpty())
            writeFile(c.url.toLocalFile(), c.data);
        ZWLogCapture log;
        auto plugin = std::make_shared<QBTIconTemplatePlugin>();
        EXPECT_FALSE(plugin->initWithURL(c.url));
        EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(IconTemplates, ThePreviewIsTheIconInBlackCentredAtEightyFivePercent)
{
    // A red square of 10 units: 30 × 30 pixels.
    const QBTIconTemplatePluginPtr plugin = templateFrom(QStringLiteral("square.svg"), kSquare);
    ASSERT_TRUE(plugin);
    // The image has twice the requested pixel size and records the requested size as its
    // device-independent size.
    const QImage image = plugin->previewImageWithSize(QSize(20, 30));
    ASSERT_EQ(image.size(), QSize(40, 60));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(20, 30));
    const ZWPointSizedImage sized = plugin->previewPointSizedImageWithSize(QSizeF(20, 30));
    EXPECT_EQ(sized.pointSize, QSizeF(20, 30));
    EXPECT_EQ(sized.representation.size(), QSize(40, 60));

    // The canvas is 40 × 60 pixels; the shorter side limits: the square takes 0.85 × 40 = 34 pixels each
    // way, centred: 3 to 37 across, 13 to 47 down.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Black means almost fully opaque with a colour sum of 6 or less; clear means alpha of 2 or
    // less.
    auto expectPixel = [&](int x, int y, bool black) {
        const QRgb p = argb.pixel(x, y);
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ") = " << std::hex << p);
        if (black) {
            EXPECT_GE(qAlpha(p), 253);
            EXPECT_LE(qRed(p) + qGreen(p) + qBlue(p), 6);
        } else {
            EXPECT_LE(qAlpha(p), 2);
        }
    };
    expectPixel(20, 30, true);
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 59), QPoint(39, 59)})
        expectPixel(corner.x(), corner.y(), false);
    const struct {
        int x, y;
        bool black;
    } edges[] = {{4, 30, true}, {35, 30, true}, {1, 30, false}, {38, 30, false},
                 {20, 14, true}, {20, 45, true}, {20, 11, false}, {20, 48, false}};
    // Points just inside and just outside each edge of the square, which spans 3 to 37 across and
    // 13 to 47 down: x 4 and 35 are inside, 1 and 38 outside; y 14 and 45 are inside, 11 and 48
    // outside.
    for (const auto& edge : edges)
        expectPixel(edge.x, edge.y, edge.black);

    ZWLogCapture log;
    // A zero size or an infinite size gives a null image, and whatever that logs goes to the
    // capture.
    EXPECT_TRUE(plugin->previewImageWithSize(QSize(0, 10)).isNull());
    EXPECT_TRUE(plugin->previewPointSizedImageWithSize(QSizeF(qInf(), 10)).isNull());
}

TEST_F(IconTemplates, ANewButtonDrawsTheRegistrysRightArrow)
{
    registerClipTestTypes();
    const auto registry = registryOver(kResources);
    const ZWObjectPtr arrow = registry->iconTemplatePluginNamed(QBTButtonClip::kDefaultIconTemplateName);
    // The button's default template name must be 'Right arrow', one of the four built-in names the
    // registry lists first.
    ASSERT_EQ(QBTButtonClip::kDefaultIconTemplateName, QStringLiteral("Right arrow"));
    ASSERT_TRUE(dynamic_cast<const QBTIconTemplateProviding*>(arrow.get()));

    auto iconPixels = [&](bool withRegistry) {
        // The shared registry is set only around the render and cleared before the pixels are
        // counted, so the second run, which passes false, renders with no registry.
        QBTPluginRegistry::setShared(withRegistry ? registry.get() : nullptr);
        auto graph = FakeAppPatch::make(true);
        auto screen = std::make_shared<FakeScreen>();
        auto container = std::make_shared<FakeContainer>();
        screen->graph = graph.get();
        screen->patch->setCanvasSize(QSizeF(200, 100));
        container->screen = screen;
        auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("button"));
        container->addElement(button);
        button->setButtonStyle(QBTButtonStyleIcon);
        button->setContentSizeInPoints(QSizeF(40, 40));
        button->applySuggestedLayoutSize(QSizeF(40, 40), 999);
        button->applyLayoutFrame(QRectF(20, 20, 40, 40));
        // The button holds no template plug-in of its own, so any icon that is drawn must come
        // through the shared registry.
        EXPECT_FALSE(button->iconTemplatePlugin());
        const auto buffer = renderRegion(*screen->patch, QRectF(0, 0, 200, 100));
        QBTPluginRegistry::setShared(nullptr);
        int inked = 0;
        if (!buffer)
            return -1;
        const auto* transform = dynamic_cast<VivuLayerTransformNode*>(button->iconLayer()->transformNode().get());
        if (!transform)
            return -1;
        // Only pixels inside the icon layer's region, clipped to the 200 × 100 render, are
        // counted, and a pixel counts as inked when its alpha is above 128.
        const QRect icon = transform->regionOfDefinition().toAlignedRect().intersected(QRect(0, 0, 200, 100));
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x)
                inked += qAlpha(pixelAt(*buffer, x, y)) > 128 ? 1 : 0;
        }
        return inked;
    };
    // With the registry, more than 20 pixels are inked; without it, none are. A result of -1 means
    // the render or the transform node was missing.
    EXPECT_GT(iconPixels(true), 20);
    EXPECT_EQ(iconPixels(false), 0);
}
