/*
 * Checks the scripted plug-in element against real plug-in bundles. The fixture writes a bundle
 * from a script string into a temporary folder, loads it and lists it in a test registry that it
 * installs as the shared one. It then places an element of the plug-in on a stage's screen, bound
 * to a document's app patch. Each test observes the result through the element's API, through
 * rendered pixels, or by evaluating JavaScript in that patch, where the plug-in's script keeps
 * counters on `app`. `SetUp` installs the registry and `TearDown` removes it again, so no later
 * code reaches the fixture's registry after it is gone.
 */
#include "ElementStage.h"
#include "FragmentTestDoubles.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "PluginTestBundles.h"
#include "QBTAppPatch.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDocument.h"
#include "QBTMobileScreenFormat.h"
#include "QBTPluginKinds.h"
#include "QBTPluginsTypes.h"
#include "QBTProjectNotifications.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "VivuBitmapLayer.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuTiledPatch.h"
#include "ZWBatchPrompter.h"
#include "ZWCairoBitmap.h"
#include "ZWJSValue.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Folder of the application's own plug-in bundles; `defaultPlugin` appends the bundle name and
// ".plugin" to it.
const QString kArchives = QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/");

// A pixel of a cairo bitmap as a premultiplied ARGB word.
uint32_t bitmapPixel(ZWCairoBitmap& bitmap, int x, int y)
{
    // Wraps the bitmap's pixel buffer so the same `pixelAt` helper serves bitmaps and rendered
    // regions.
    return pixelAt(ZWKMPixelBuffer(bitmap.kmPixelBuffer(), true), x, y);
}

// The registry archives find their plug-ins in.
class TestRegistry : public QBTPluginRegistry {
public:
    // Linear search that returns the first loaded plug-in with that package identifier and skips
    // null entries, which a bundle that failed to load leaves behind; an identifier that was never
    // loaded gives nullptr.
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override
    {
        for (const auto& plugin : plugins) {
            if (plugin && plugin->packageIdentifier() == identifier)
                return plugin;
        }
        return nullptr;
    }
    // Filled only by the fixture's `plugin()`, in load order; `defaultPlugin` bundles are not
    // added.
    QList<QBTScriptedPluginPtr> plugins;
};

class ScriptedClipTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs in every test before any bundle is loaded or any archive is read.
        QBTPluginsRegisterTypes();
        QBTPluginRegistry::setShared(&registry);
    }
    // The registry is a fixture member, so the shared pointer is cleared before the member is
    // destroyed.
    void TearDown() override { QBTPluginRegistry::setShared(nullptr); }

    // A plug-in bundle of the kind `typeId` whose main script is `script`.
    QBTScriptedPluginPtr plugin(const QByteArray& script, const QString& typeId = kQBTElementPluginHostClassId,
                                const QString& name = QStringLiteral("Gauge"))
    {
        PluginTestBundle bundle;
        // The counter is raised before use, so the first bundle is "com.x.p1" in folder "1" and
        // the next "com.x.p2" in folder "2". Two plug-ins built from the same script therefore
        // never share an identifier or a folder.
        const QString identifier = QStringLiteral("com.x.p") + QString::number(++m_bundles);
        bundle.info = PluginTestInfo(identifier, typeId, name);
        bundle.mainScript = script;
        const QString path = PluginTestWriteBundle(m_folder->filePath(QString::number(m_bundles)),
                                                   identifier + QStringLiteral(".plugin"), bundle);
        // The result is appended even if it is null; the registry lookup skips null entries.
        QBTScriptedPluginPtr loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(path));
        registry.plugins.append(loaded);
        return loaded;
    }
    // One of the application's own element plug-ins, by bundle name.
    QBTScriptedPluginPtr defaultPlugin(const QString& bundleName)
    {
        // Loaded straight from the resource folder and not entered in the test registry.
        return QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(kArchives + bundleName + QStringLiteral(".plugin")));
    }

    // An element of the plug-in on the stage's screen, with scene tag `tag`, bound to the document's graph.
    QBTScriptedClipPtr place(const QBTScriptedPluginPtr& plugin, qint64 tag = 7, const QString& name = QStringLiteral("gauge"))
    {
        // Steps: initialise with the plug-in, set the tag, add to the stage's container, then bind
        // to the graph. The tests reach the element's script object as "clip" plus the tag, e.g.
        // `this.clip7` for the default tag 7.
        auto element = VivuLayer::create<QBTScriptedClip>(name);
        // EXPECT rather than ASSERT because the helper returns a value; a failed init is reported,
        // but the element is still placed.
        EXPECT_TRUE(element->initWithNameAndPlugin(name, plugin));
        element->setTag(tag);
        stage.container->addElement(element);
        element->setAppPatch(document.appPatch());
        return element;
    }

    // Wraps the expression in a function that JSON-encodes its value, so results compare as text:
    // an array becomes `[1,"canvas"]`. `undefined` becomes the word undefined, because
    // JSON.stringify would give no string for it. A null result from `executeScript` becomes
    // "<error>".
    QString eval(const QString& script)
    {
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(v){ return v === undefined ? 'undefined' : JSON.stringify(v); })(") + script +
            QStringLiteral(")"));
        return value ? value->stringValue() : QStringLiteral("<error>");
    }

    // Holds the bundles written by `plugin()`, one subfolder per bundle.
    std::unique_ptr<QTemporaryDir> m_folder = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("scripted"));
    int m_bundles = 0;
    // Declared before the document and stage, so it is destroyed after the elements they hold.
    TestRegistry registry;
    QBTDocument document;
    // A 400 by 400 stage whose screen holds the placed elements.
    ElementStage stage{QSizeF(400, 400)};
};

// Counts every drawing in `app.draws` and records the canvas name and the editing scale. A drawing
// throws before painting when the clip object's `fail` is set; otherwise it fills the whole canvas
// with `this.colour`, or red when none is set. The top-level line resets `app.draws` to 0 whenever
// the script body runs.
const QByteArray kRedScript = "app.draws = 0;\n"
                              "this.fail = false;\n"
                              "this.renderEditingCanvasPreview = function(canvas, editing) {\n"
                              "  app.draws++; app.lastName = canvas.name; app.ppw = editing.renderPixelsPerWebPixel;\n"
                              "  if (this.fail) throw new Error('broken');\n"
                              "  var c = canvas.getContext('2d'); c.fillStyle = this.colour || 'red';\n"
                              "  c.fillRect(0, 0, canvas.width, canvas.height);\n"
                              "};\n";

// The picture the script draws shows in the element's layer at the frame, is drawn again after a resize,
// not again for an unchanged frame, and a throwing drawing keeps what was shown.
TEST_F(ScriptedClipTest, CanvasPictureFollowsTheFrameAndSurvivesAFailedDrawing)
{
    // Default tag 7, so the script object is `this.clip7`.
    auto element = place(plugin(kRedScript));
    ASSERT_TRUE(element->baseBitmapLayer());
    EXPECT_EQ(element->baseBitmapLayer()->name(), QStringLiteral("image"));

    // The bitmap takes the frame's size, 60 by 40, not its origin.
    element->applyLayoutFrame(QRectF(20, 30, 60, 40));
    ASSERT_TRUE(element->contentBitmap());
    EXPECT_EQ(element->contentBitmap()->size(), QSizeF(60, 40));
    EXPECT_EQ(element->layoutFrame(), QRectF(20, 30, 60, 40));
    // The frame spans x 20 to 80 and y 30 to 70. So (22,32) and (78,68) are red, while (10,50) is
    // left of it and (50,80) below it, and both stay 0.
    const std::shared_ptr<ZWKMPixelBuffer> shown = renderRegion(*stage.screen->patch, QRectF(0, 0, 100, 100));
    ASSERT_TRUE(shown);
    // Opaque red as a premultiplied ARGB word.
    const uint32_t red = 0xffff0000u;
    expectPixelSamples(*shown, {{"inside, top left", QPoint(22, 32), red},
                                {"inside, bottom right", QPoint(78, 68), red},
                                {"left of the frame", QPoint(10, 50), 0},
                                {"below the frame", QPoint(50, 80), 0}});
    // The first layout draws exactly once, on a canvas named "canvas".
    EXPECT_EQ(eval(QStringLiteral("[app.draws, app.lastName]")), QStringLiteral("[1,\"canvas\"]"));

    // The same frame again is skipped, so the count stays at 1.
    element->applyLayoutFrame(QRectF(20, 30, 60, 40));
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("1")) << "an unchanged frame draws nothing again";

    // A new size, 90 by 50, redraws: count 2.
    element->applyLayoutFrame(QRectF(10, 10, 90, 50));
    EXPECT_EQ(element->contentBitmap()->size(), QSizeF(90, 50));
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("2"));

    // A failing drawing at another size and at the same size keeps the picture.
    document.appPatch()->executeScript(QStringLiteral("this.clip7.fail = true; this.clip7.colour = 'blue';"));
    // Kept to check that failed drawings leave the very same bitmap object in place.
    const std::shared_ptr<ZWCairoBitmap> before = element->contentBitmap();
    // The first frame differs in size and the second equals the current one; `refresh` forces a
    // drawing in both cases. Each drawing throws before painting, so the blue colour never shows.
    // The bitmap keeps its object, its 90 by 50 size and its red pixel.
    for (const QRectF& frame : {QRectF(10, 10, 30, 30), QRectF(10, 10, 90, 50)}) {
        element->refresh(); // asks for a drawing even at an unchanged size
        element->applyLayoutFrame(frame);
        EXPECT_EQ(element->contentBitmap(), before);
        EXPECT_EQ(element->contentBitmap()->size(), QSizeF(90, 50));
        EXPECT_TRUE(nearARGB(bitmapPixel(*element->contentBitmap(), 5, 5), red));
    }
    // Two earlier successful drawings plus the two failed ones make 4.
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("4"));
}

// A non-visual plug-in's picture is transparent without a call; while only code is exported, or the
// screen's format changes nothing, layout calls no script.
TEST_F(ScriptedClipTest, NonVisualAndExportOnlyElementsDrawWithoutTheScript)
{
    // Non-visual host class, tag 3: the script never draws and the picture stays transparent.
    auto nonVisual = place(plugin(kRedScript, kQBTNonVisualElementPluginHostClassId), 3, QStringLiteral("timer"));
    EXPECT_TRUE(nonVisual->isNonVisualElement());
    nonVisual->applyLayoutFrame(QRectF(0, 0, 20, 20));
    ASSERT_TRUE(nonVisual->contentBitmap());
    // Pixel 0 and no draw counted: the bitmap exists but the script was not asked for it.
    EXPECT_EQ(bitmapPixel(*nonVisual->contentBitmap(), 10, 10), 0u);
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("0"));

    auto visual = place(plugin(kRedScript), 4);
    EXPECT_FALSE(visual->isNonVisualElement());
    // Export-only: layout records the frame, but no bitmap is made and no script draws.
    visual->setCodeExportOnly(true);
    visual->applyLayoutFrame(QRectF(0, 0, 20, 20));
    EXPECT_FALSE(visual->contentBitmap());
    EXPECT_EQ(visual->layoutFrame(), QRectF(0, 0, 20, 20));
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("0"));

    // A bundled non-visual plug-in that still publishes actions.
    auto timer = place(defaultPlugin(QStringLiteral("Interval Timer")), 5, QStringLiteral("interval"));
    EXPECT_TRUE(timer->isNonVisualElement());
    EXPECT_FALSE(timer->publishedCustomInteractEventActions().isEmpty());
}

// A container makes the element from a plug-in; while its screen is exported, layout places the element
// without calling the script.
TEST_F(ScriptedClipTest, ContainerMakesTheElementAndExportLayoutCallsNoScript)
{
    // The container builds the element from the class info and the plug-in. The screen lists the
    // container and is told of the change before the container is given its owner.
    auto screen = std::make_shared<ListFragment>(QStringLiteral("Main"));
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(
        QStringLiteral("gauge"), &QBTScriptedClip::staticClassInfo(), plugin(kRedScript));
    screen->containers.append(container);
    screen->clipContainersDidChange();
    container->setOwner(screen);
    auto element = std::dynamic_pointer_cast<QBTScriptedClip>(container->clip());
    ASSERT_TRUE(element);
    ASSERT_TRUE(element->pluginInstance());
    // The base bitmap layer is checked only after the element has joined the screen's tiled patch.
    screen->tiledPatch()->addLayer(element);
    ASSERT_TRUE(element->baseBitmapLayer());
    // Tag 51 and the graph binding, as `place` would set them.
    element->setTag(51);
    element->setAppPatch(document.appPatch());

    // While exporting, layout stores the frame without drawing. Afterwards the same 30 by 30 frame
    // still draws once, so an export layout does not count as a drawn frame.
    screen->setInExport(true);
    element->applyLayoutFrame(QRectF(0, 0, 30, 30));
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("0"));
    EXPECT_EQ(element->layoutFrame(), QRectF(0, 0, 30, 30));
    screen->setInExport(false);
    element->applyLayoutFrame(QRectF(0, 0, 30, 30));
    EXPECT_EQ(eval(QStringLiteral("app.draws")), QStringLiteral("1"));

    // Not a scripted plug-in: no element.
    ZWLogCapture log;
    // A plain `ZWObject` is not a scripted plug-in: the container gets no element and the log says
    // "invalid plugin".
    auto refused = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("x"), &QBTScriptedClip::staticClassInfo(),
                                                                    std::make_shared<ZWObject>());
    EXPECT_FALSE(refused->clip());
    EXPECT_TRUE(log.contains(QStringLiteral("invalid plugin")));
    // Both containers are torn down explicitly, including the one that made no element.
    container->teardown();
    refused->teardown();
}

// Default sizes from the script's values.
TEST_F(ScriptedClipTest, DefaultSizeFromPointsOrWebPixels)
{
    // Pixels per point for screen format 18, about 4.5228.
    const double p = QBTMobileScreenFormatPixelsPerPoint(18);
    EXPECT_NEAR(p, 4.5228, 1e-3);
    // Each row pairs script values with the expected default size in points. A zero, out-of-range,
    // negative, one-item or non-array value gives 0 by 0. The row with points [0, 50] also gives 0
    // by 0, even though web pixels are given too. A numeric string such as '40' is accepted. Web
    // pixels are divided by half the pixels per point.
    const struct {
        const char* values;
        QSizeF expected;
    } rows[] = {
        {"this.defaultContentSizeInPhysicalPoints = [0, 50]; this.defaultContentSizeInWebPixels = [200, 100];", {0, 0}},
        {"this.defaultContentSizeInPhysicalPoints = [99999, 10];", {0, 0}},
        {"this.defaultContentSizeInPhysicalPoints = [40, 20];", {40, 20}},
        {"this.defaultContentSizeInPhysicalPoints = ['40', 20];", {40, 20}},
        {"this.defaultContentSizeInPhysicalPoints = [40];", {0, 0}},
        {"this.defaultContentSizeInWebPixels = [200, 100];", {200 / (p * 0.5), 100 / (p * 0.5)}},
        {"this.defaultContentSizeInWebPixels = [200, -1];", {0, 0}},
        {"this.defaultContentSizeInPhysicalPoints = 'big';", {0, 0}},
        {"", {0, 0}},
    };
    // Incremented before each use, so tags run from 101 and every row gets its own script object.
    qint64 tag = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.values);
        auto element = place(plugin(row.values), ++tag);
        EXPECT_NEAR(element->defaultSizeInPoints().width(), row.expected.width(), 1e-6);
        EXPECT_NEAR(element->defaultSizeInPoints().height(), row.expected.height(), 1e-6);
        // The intrinsic content rectangle is the default size placed at the origin.
        EXPECT_EQ(element->intrinsicContentRect(), QRectF(QPointF(), element->defaultSizeInPoints()));
    }
    // Worked number: 200 / (4.5228 × 0.5) = 200 / 2.2614 ≈ 88.44 points.
    EXPECT_NEAR(200 / (p * 0.5), 88.44, 0.01);

    // Bundled plug-ins: Dial Gauge is 120 by 120 and keeps its aspect ratio; Star Rating is 160 by
    // 32 and does not.
    auto gauge = place(defaultPlugin(QStringLiteral("Dial Gauge")), 200);
    EXPECT_EQ(gauge->defaultSizeInPoints(), QSizeF(120, 120));
    EXPECT_TRUE(gauge->maintainsRelativeImageHeight());
    EXPECT_TRUE(gauge->maintainsIntrinsicContentAspectByResizingInLayoutDirection());
    auto stars = place(defaultPlugin(QStringLiteral("Star Rating")), 201);
    EXPECT_EQ(stars->defaultSizeInPoints(), QSizeF(160, 32));
    EXPECT_FALSE(stars->maintainsRelativeImageHeight());
    EXPECT_EQ(stars->displayableTypeString(), QStringLiteral("Plugin"));
}

// Published actions after the base's, and what a throwing list function does.
TEST_F(ScriptedClipTest, PublishedActionsFromTheScript)
{
    // Of the four entries, the one without an id and the one with an empty id are dropped, leaving
    // 'a' and 'b'. Flags count by presence, not value: takesArgument false, isAsync 0 and
    // isInteractive null all read as true, and 'b', which has none of them, reads false.
    // `implementsCustomTouchInteractions` = 1 is true.
    auto element = place(plugin(
        "this.publishedInteractActions = function() { if (app.broken) throw new Error('no actions'); return [\n"
        "  {id: 'a', displayName: 'A', shortDisplayText: 'does a', takesArgument: false, argumentLabel: 'L',\n"
        "   argumentValues: ['x', 'y'], isAsync: 0, isInteractive: null},\n"
        "  {displayName: 'no id'}, {id: '', displayName: 'empty id'}, {id: 'b'}]; };\n"
        "this.getLinkedElements = function() { if (app.broken) throw new Error('no links');\n"
        "  return [{propertyName: 'label', elementId: 12}]; };\n"
        "this.implementsCustomTouchInteractions = 1;\n"));
    // The base class publishes none here, so only the script's two actions appear.
    const auto actions = element->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("a"));
    EXPECT_EQ(actions[0]->name(), QStringLiteral("A"));
    EXPECT_EQ(actions[0]->displayDescription(), QStringLiteral("does a"));
    EXPECT_TRUE(actions[0]->takesArgument()) << "present with any value";
    EXPECT_EQ(actions[0]->argumentLabel(), QStringLiteral("L"));
    EXPECT_EQ(actions[0]->argumentValues(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(actions[0]->isAsync());
    EXPECT_TRUE(actions[0]->isInteractive());
    // Each action's owner is the element itself.
    EXPECT_EQ(actions[0]->owner().get(), element.get());
    EXPECT_EQ(actions[1]->identifier(), QStringLiteral("b"));
    EXPECT_FALSE(actions[1]->takesArgument());
    EXPECT_FALSE(actions[1]->isAsync());
    EXPECT_TRUE(element->implementsCustomTouchInteractions());
    // Each linked entry arrives as a map keyed like the script's object.
    const QVariantList linked = element->propertyDescriptionsForLinkedClips();
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked[0].toMap().value(QStringLiteral("propertyName")), QStringLiteral("label"));

    // Throwing: the actions are cleared, the linked elements stay, the user is told through the prompter.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Alerts go to the batch prompter for this scope, where they are recorded instead of shown.
    ZWPrompter::Scope quiet(prompter);
    ZWLogCapture log;
    // Both list functions now throw on the next refresh.
    document.appPatch()->executeScript(QStringLiteral("app.broken = true;"));
    element->refresh();
    // The actions are emptied, but the linked list keeps its last good value. Two alerts are
    // recorded, the first carrying the actions' error text.
    EXPECT_TRUE(element->publishedCustomInteractEventActions().isEmpty());
    EXPECT_EQ(element->propertyDescriptionsForLinkedClips(), linked);
    ASSERT_EQ(prompter->records().size(), 2);
    EXPECT_TRUE(prompter->records()[0].alert.informativeText.contains(QStringLiteral("no actions")));

    // A plain list instead of a function.
    auto listed = place(plugin("this.publishedInteractActions = [{id: 'tick', displayName: 'Tick'}];"), 8);
    // A plain array instead of a function is read the same way; without the touch flag, custom
    // touch stays false.
    ASSERT_EQ(listed->publishedCustomInteractEventActions().size(), 1);
    EXPECT_EQ(listed->publishedCustomInteractEventActions()[0]->identifier(), QStringLiteral("tick"));
    EXPECT_FALSE(listed->implementsCustomTouchInteractions());
}

// Each element has its own script object "clip<tag>"; the same owner again keeps its state; an archive
// and a copy keep the instance's data; an archive without the instance is reported.
TEST_F(ScriptedClipTest, ScriptObjectsArchivesAndCopies)
{
    // `persist` and `unpersist` carry `count` through archives and copies; `describePlugin`
    // supplies the display name.
    const QByteArray script = "this.count = 0;\n"
                              "this.persist = function() { return {count: this.count}; };\n"
                              "this.unpersist = function(d) { this.count = d.count; };\n"
                              "this.describePlugin = function(id) { return id == 'displayName' ? 'My cool plugin' : undefined; };\n";
    // One plug-in, two elements: tags 21 and 22 give separate objects `clip21` and `clip22` with
    // their own counts.
    const QBTScriptedPluginPtr counter = plugin(script);
    auto first = place(counter, 21, QStringLiteral("one"));
    auto second = place(counter, 22, QStringLiteral("two"));
    EXPECT_EQ(first->nameInJSRootCallback(), QStringLiteral("clip21"));
    document.appPatch()->executeScript(QStringLiteral("this.clip21.count = 5; this.clip22.count = 9;"));
    EXPECT_EQ(eval(QStringLiteral("[this.clip21.count, this.clip22.count]")), QStringLiteral("[5,9]"));

    // Setting the owner it already has keeps the script object and its count of 5.
    first->setOwner(first->owner());
    EXPECT_EQ(eval(QStringLiteral("this.clip21.count")), QStringLiteral("5")) << "the same owner keeps the object";

    // Archive round trip.
    first->pluginInstance()->_runPersist();
    auto decoded = PlinthRoundTrip<QBTScriptedClip>(first);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->pluginInstance());
    EXPECT_EQ(decoded->scriptData().value(QStringLiteral("count")).toInt(), 5);
    // Rebound under tag 31, the decoded element's object is `this.clip31`, restored to 5 by
    // `unpersist`.
    decoded->setTag(31);
    decoded->setAppPatch(document.appPatch());
    EXPECT_EQ(decoded->displayName(), QStringLiteral("My cool plugin"));
    EXPECT_EQ(eval(QStringLiteral("this.clip31.count")), QStringLiteral("5"));

    // A copy takes the data current when it is made.
    auto copy = std::static_pointer_cast<QBTScriptedClip>(second->copyObject());
    ASSERT_TRUE(copy && copy->pluginInstance());
    EXPECT_NE(copy->pluginInstance(), second->pluginInstance());
    EXPECT_EQ(copy->scriptData().value(QStringLiteral("count")).toInt(), 9);
    EXPECT_EQ(copy->pluginInstance()->owner(), copy.get());

    // An archive without the instance is reported to the reader.
    auto bare = VivuLayer::create<QBTScriptedClip>(QStringLiteral("bare"));
    // Named without a plug-in, the element archives without an instance.
    bare->initWithName(QStringLiteral("bare"));
    VivuKeyedUnarchiver unarchiver(PlinthArchive(bare), nullptr, QString());
    auto read = std::dynamic_pointer_cast<QBTScriptedClip>(unarchiver.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->pluginInstance());
    // The reader lists the element once as invalid from a missing plug-in. The element reads back
    // with size 0 by 0 and no actions.
    ASSERT_EQ(unarchiver.projectObjectsInInvalidStateFromMissingPlugin().size(), 1);
    EXPECT_EQ(unarchiver.projectObjectsInInvalidStateFromMissingPlugin()[0].get(), read.get());
    EXPECT_EQ(read->defaultSizeInPoints(), QSizeF(0, 0));
    EXPECT_TRUE(read->publishedCustomInteractEventActions().isEmpty());

    // An instance of the wrong kind (a damaged file) counts as missing.
    QFile damaged(PlinthFixturePath(QStringLiteral("hostile/element_archive/scripted-clip-wrong-instance.xml")));
    // A damaged archive whose instance has the wrong kind is read the same way as one without an
    // instance.
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    VivuKeyedUnarchiver damagedReader(damaged.readAll(), nullptr, QString());
    auto damagedClip = std::dynamic_pointer_cast<QBTScriptedClip>(damagedReader.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(damagedClip);
    EXPECT_FALSE(damagedClip->pluginInstance());
    EXPECT_EQ(damagedReader.projectObjectsInInvalidStateFromMissingPlugin().size(), 1);

    // Without a plug-in object: refused.
    auto plain = VivuLayer::create<QBTScriptedClip>(QStringLiteral("x"));
    ZWLogCapture log;
    // A plain object as plug-in fails init and logs "invalid plugin".
    EXPECT_FALSE(plain->initWithNameAndPlugin(QStringLiteral("x"), std::make_shared<ZWObject>()));
    EXPECT_TRUE(log.contains(QStringLiteral("invalid plugin")));
}

// A change of the project graph refreshes every element, and each element's post of the change does not
// echo: the change and one post per element.
TEST_F(ScriptedClipTest, GraphChangesRefreshElementsWithoutEchoingWithoutEnd)
{
    // Each call of the action list adds one to `app.reads`, so refreshes can be counted.
    const QBTScriptedPluginPtr counting = plugin("this.publishedInteractActions = function() {\n"
                                                 "  app.reads = (app.reads || 0) + 1; return [{id: 'go'}]; };\n");
    place(counting, 41, QStringLiteral("one"));
    place(counting, 42, QStringLiteral("two"));
    // Reset after placing, so only reads caused by the notification below are counted.
    document.appPatch()->executeScript(QStringLiteral("app.reads = 0;"));
    int posted = 0;
    // Counts every post of the modification notification for this patch. The test posts once; each
    // of the two elements refreshes, reading its actions at least once, and posts once more. Three
    // in total shows the elements' posts set off no further round.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, document.appPatch(), [&](const ZWNotification&) { ++posted; });
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, document.appPatch());
    EXPECT_GE(eval(QStringLiteral("app.reads")).toInt(), 2);
    EXPECT_EQ(posted, 3) << "the change and one post per element";
}

// The class names the exports give a plug-in's view.
TEST(ScriptedClipNames, ExportClassNameFromTheDisplayName)
{
    // Words are capitalised and joined after trimming and collapsing spaces. Accents are stripped
    // and a hyphen splits words. A leading digit gets an "n" prefix, and an empty name gives just
    // "n".
    const std::pair<const char*, const char*> rows[] = {
        {"My cool plugin", "MyCoolPlugin"},
        {"  My  cool plugin ", "MyCoolPlugin"},
        {"3D Box", "n3DBox"},
        {"caf\u00e9 r\u00e4del", "CafeRadel"},
        {"a-b c", "AbC"},
        {"", "n"},
    };
    // The input name is streamed with a failure so the failing row can be identified.
    for (const auto& [name, expected] : rows)
        EXPECT_EQ(QBTScriptedClip::exportClassNameForDisplayName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

} // namespace
