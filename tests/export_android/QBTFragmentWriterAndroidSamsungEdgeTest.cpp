/*
 * Tests the export of an edge-panel screen by building a small project, running the whole Android
 * export through a fixture and checking the written Java, layouts and resources. EdgeExport holds
 * the shared setup: its constructor registers the writers and links an edge-panel node to the edge
 * screen, `useSheet`, `add` and `drawn` fill the screen, and `run` exports. After a run,
 * `provider` and `layout` read the written files, and `runPanel` compiles every Java file with an
 * aapt-made R and a probe program against stubs. The probe prints, for each view id, what the
 * panel draws and what a tap opens. Two graphic classes with their own export writers stand for a
 * view class that throws or refuses to be written.
 */
#include "AndroidExportTestSupport.h"
#include "GraphicClipTestSupport.h"
#include "KMPixelBuffer.h"
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthRecordingElement.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCardClip.h"
#include "QBTClipContainer.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExportersTypes.h"
#include "QBTExpandingTextClip.h"
#include "QBTFragmentWriter_AndroidSamsungEdge.h"
#include "QBTGraphicClip.h"
#include "QBTGraphicClipExport.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTSamsungEdgeWidgetFragment.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTTrack.h"
#include "VivuImageSourceNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using DrawnElement = PlinthRecordingElementWith<QBTAndroidCanvasDrawHook>;

// Provider class name relative to the app's package, handed straight to `exportClips` in
// TheExporterIsPutBackOnEveryPath.
const QString kProvider = QStringLiteral("samsungEdgePanel.EdgePanelProvider");
// Folder of the edge-panel Java package inside the exported project; `provider()` and the
// view-class checks append file names to it.
const QString kEdgeJava = QStringLiteral("app/src/main/java/com/example/MyApp/samsungEdgePanel/");
// Resource folder of the exported project; layout, drawable, values and xml paths are joined to
// it.
const QString kRes = QStringLiteral("app/src/main/res/");

// A painter whose plug-in links two setters of the exported view to data slots.
class LinkingPainter : public QBTScriptedShapePainterBase {
public:
    // Maps setter name to data slot name. "setLevel" matches the slot node "level" that
    // DrawingCodeByKind adds, while no slot is named "nowhere". That test therefore expects no
    // `setMissing` call in the provider and a log line about it.
    std::optional<QMap<QString, QString>> linkedDataSlotsByAndroidMethodName() const override
    {
        return QMap<QString, QString>{{QStringLiteral("setLevel"), QStringLiteral("level")},
                                      {QStringLiteral("setMissing"), QStringLiteral("nowhere")}};
    }
};

// A graphic whose view class throws while it is written.
class ThrowingGraphic : public QBTGraphicClip {
    // The registry is given ThrowingGraphicExport, whose Model alias names this class, so elements
    // of this type are written by that writer.
    ZW_OBJECT(ThrowingGraphic, QBTGraphicClip)
public:
    using QBTGraphicClip::QBTGraphicClip;
};

class ThrowingGraphicExport : public QBTGraphicClipExport {
public:
    using Model = ThrowingGraphic;
    explicit ThrowingGraphicExport(ThrowingGraphic& clip) : QBTGraphicClipExport(clip) {}
    // Throws instead of returning so TheExporterIsPutBackOnEveryPath can check that the exception
    // leaves `exportClips` and the exporter's settings are still restored.
    bool exportAsAndroidClassNamed(const QString&, QBTAppExporter*, ZWError*) override
    {
        throw std::runtime_error("the view class breaks");
    }
};

// A graphic whose view class cannot be written.
class RefusingGraphic : public QBTGraphicClip {
    ZW_OBJECT(RefusingGraphic, QBTGraphicClip)
public:
    using QBTGraphicClip::QBTGraphicClip;
};

class RefusingGraphicExport : public QBTGraphicClipExport {
public:
    using Model = RefusingGraphic;
    explicit RefusingGraphicExport(RefusingGraphic& clip) : QBTGraphicClipExport(clip) {}
    // Returns false without filling the error; the panel is still written without this element, as
    // the refusing case of TheExporterIsPutBackOnEveryPath expects.
    bool exportAsAndroidClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return false; }
};

} // namespace

// Pairs with the ZW_OBJECT lines of the two graphic classes above.
ZW_DEFINE_CLASS(ThrowingGraphic, QBTGraphicClip)
ZW_DEFINE_CLASS(RefusingGraphic, QBTGraphicClip)

namespace {

// Builds a descriptor with only its action set; the helpers below and the tests fill in the
// target, URL or argument.
QBTInteractEventDescriptorPtr step(quint64 action)
{
    auto made = std::make_shared<QBTInteractEventDescriptor>();
    made->setEventAction(action);
    return made;
}

QBTInteractEventDescriptorPtr openURL(const QString& url, const QString& column = {})
{
    auto made = step(QBTInteractEventActionOpenURL);
    made->setExternalTargetId(url);
    made->setDataSourceColumnName(column);
    return made;
}

// The panel opens the target's activity, such as StartActivity for the start screen. A target that
// has no written class opens nothing, as the "URL then nowhere" case shows.
QBTInteractEventDescriptorPtr goTo(const ZWObjectPtr& target)
{
    auto made = step(QBTInteractEventActionGoToTarget);
    made->setTargetInProject(target);
    return made;
}

// `touch` is both the enabled-interaction mask and the key the sequence is stored under. A
// sequence stored under long press is therefore not what a tap on the panel opens, and the "Long
// press" case expects "none".
void setActions(QBTClipBaseElement& element, const QList<QBTInteractEventDescriptorPtr>& steps,
                quint64 touch = QBTTouchInteractionTap)
{
    element.setEnabledInteractions(touch);
    element.setInteractEvents(std::make_shared<QBTInteractEventSequence>(steps), qint64(touch));
}

// The attributes of the layout's view with that id, by name without the namespace prefix.
QMap<QString, QString> viewAttributes(const QString& xml, const QString& varName)
{
    // `readNextStartElement` returns false at each end element, so the `!atEnd()` half keeps the
    // walk going through the rest of the document. `atEnd()` also turns true on a parse error,
    // which ends the loop on malformed XML.
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        QMap<QString, QString> attributes;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            attributes.insert(attribute.name().toString(), attribute.value().toString());
        // `name()` drops the namespace prefix, so keys read "layout_width" rather than
        // "android:layout_width". The first element whose id matches is returned; with no match
        // the map is empty.
        if (attributes.value(QStringLiteral("id")) == QStringLiteral("@+id/") + varName)
            return attributes;
    }
    return {};
}

// A project with an edge-panel node and its edge screen, exported as a whole Android project.
struct EdgeExport {
    // Members are initialised in declaration order, so the fixture exists before `start` is added
    // to it as a screen.
    AndroidExportFixture fixture;
    std::shared_ptr<AndroidTestScreen> start = fixture.addScreen(QStringLiteral("Start"));
    // The edge fragment and the panel node are created outside the graph; the constructor adds
    // both.
    std::shared_ptr<QBTSamsungEdgeWidgetFragment> edge = std::make_shared<QBTSamsungEdgeWidgetFragment>(QStringLiteral("Edge"));
    std::shared_ptr<QBTSamsungEdgeSatelliteAppNode> node =
        std::make_shared<QBTSamsungEdgeSatelliteAppNode>(QStringLiteral("Edge panel"));
    // Stays null until `useSheet`; `runPanel` only writes the sheet setup into the probe when it
    // is set.
    std::shared_ptr<QBTDataSheetNode> sheet;

    EdgeExport()
    {
        // All writers, the two test graphic writers among them, are registered before anything is
        // exported.
        QBTExportersRegisterTypes();
        RegisterAndroidExportTestWriters();
        PlinthRegisterRecordingWriters();
        QBTExportWriterRegistry::shared().registerWriter<ThrowingGraphicExport>();
        QBTExportWriterRegistry::shared().registerWriter<RefusingGraphicExport>();
        // The start screen is the first launch node, and its StartActivity is what the goTo taps
        // are expected to open.
        fixture.setFirstLaunchNode(start);
        edge->makeDefaultClipContainers();
        fixture.graph->addNode(edge);
        fixture.graph->addNode(node);
        // Links the edge-panel node's input to the edge screen's output.
        node->primeInput()->connectToOutput(edge->primeOutput());
    }

    // The edge screen shows the rows of a sheet with the columns "title" and "link".
    void useSheet(const QList<QVariantMap>& rows)
    {
        // With an empty row list the sheet has no rows, which ASheetWithoutRowsOpensNothing relies
        // on.
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Menu"));
        QVariantList array;
        for (const QVariantMap& row : rows)
            array.append(row);
        sheet->parseRowsFromJSONArray(array);
        fixture.graph->addNode(sheet);
        edge->setSourceDataSheet(sheet);
        // The edge screen takes its contents from the sheet, so hooks get its var name and the
        // panel shows first-row values such as "Soup of the day".
        edge->setTakeContentsFromDataSheet(true);
    }

    // Each element gets its own track, so every element is one clip container, and
    // `displayOrderedClipContainers` later yields one single-clip container per element.
    template <class T> std::shared_ptr<T> add(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        auto track = QBTClipContainer::create<QBTTrack>(name);
        track->addClip(element);
        edge->addClipContainer(track);
        // Applies sequence position 0 to the sublayers after each addition, so every element added
        // so far is placed at the start.
        edge->applyCurrentSequencePositionToSublayers(0);
        return element;
    }

    // A recording element at `frame` drawing with `code`.
    std::shared_ptr<DrawnElement> drawn(const QString& name, const QRectF& frame,
                                        const QString& code = QStringLiteral("paint = new Paint();\n"))
    {
        auto element = add<DrawnElement>(name);
        // The recording element answers its hooks with canned values: the frame the layout uses,
        // and the Java pasted into its render method. It also journals the calls it gets, which
        // `callsOf` reads in DrawingCodeByKind.
        element->setAnswer(QStringLiteral("layoutFrameForExporter"), QVariantMap{{QStringLiteral("answer"), frame}});
        element->setAnswer(QStringLiteral("writeAndroidCanvasDrawCodeForContentsWithClipVarName"), code);
        return element;
    }

    // May be called more than once on the same project; the first test runs twice to compare the
    // bytes.
    bool run(ZWError* error = nullptr) { return fixture.run(error); }
    QString provider() const { return fixture.text(kEdgeJava + QStringLiteral("EdgePanelProvider.java")); }
    // Portrait comes from "layout", landscape from "layout-land"; both hold edge_panel.xml.
    QString layout(bool landscape = false) const
    {
        return fixture.text(kRes + (landscape ? QStringLiteral("layout-land") : QStringLiteral("layout")) +
                            QStringLiteral("/edge_panel.xml"));
    }

    // R of the exported resources; the manifest and resources pass aapt on the way.
    ::testing::AssertionResult makeR(const QString& folder, QMap<QString, QString>& sources) const
    {
        // aapt with -m and -J writes R.java under `gen`, from the project's resources plus the
        // stub android resources. A packaging failure is returned unchanged so its message reaches
        // the test.
        const QString gen = folder + QStringLiteral("/gen");
        QDir().mkpath(gen);
        const ::testing::AssertionResult packaged =
            PlinthAaptPackages(fixture.manifestForAapt(folder),
                               {fixture.projectPath + QStringLiteral("/") + kRes, PlinthStubPath(QStringLiteral("android-res"))},
                               {QStringLiteral("-m"), QStringLiteral("-J"), gen});
        if (!packaged)
            return packaged;
        // Stored under the app package's path, beside the other sources, so the probe's
        // `com.example.MyApp.*` import finds R.
        sources.insert(QStringLiteral("com/example/MyApp/R.java"),
                       QString::fromUtf8(PlinthAndroidTestReadFile(gen + QStringLiteral("/com/example/MyApp/R.java"))));
        return ::testing::AssertionSuccess();
    }

    // Every Java file of the project with R and a program that updates the panel the way the system does
    // and prints, for each view of the panel, what it shows and what a tap on it opens.
    QMap<QString, QString> panelProgramSources(const QString& folder, const QString& sheetSetup)
    {
        // The probe makes a stub Context, runs `onUpdate` with cocktail id 7 and reads the
        // RemoteViews of that id. Because it walks every field of R.id, ids with no bitmap still
        // print as "none". The TreeMap sorts lines by id name. The tap part is action, component,
        // data, type and EXTRA_TEXT, where Java prints a missing value as "null" and the probe
        // prints "-" for a missing component or data. `%1` places the sheet setup before the
        // manager is made.
        QMap<QString, QString> sources = fixture.javaSources();
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in void functions; a
        // missing R then shows again as a compile failure in `runPanel`.
        EXPECT_TRUE(makeR(folder, sources));
        sources.insert(QStringLiteral("PanelProbe.java"),
                       QStringLiteral(
                           "import android.app.PendingIntent;\n"
                           "import android.content.Context;\n"
                           "import android.content.Intent;\n"
                           "import android.graphics.Bitmap;\n"
                           "import android.widget.RemoteViews;\n"
                           "import com.samsung.android.sdk.look.cocktailbar.SlookCocktailManager;\n"
                           "import com.example.MyApp.*;\n"
                           "\n"
                           "public class PanelProbe {\n"
                           "    public static void main(String[] args) throws Exception {\n"
                           "        Context context = new Context();\n"
                           "%1"
                           "        SlookCocktailManager manager = SlookCocktailManager.getInstance(context);\n"
                           "        new com.example.MyApp.samsungEdgePanel.EdgePanelProvider().onUpdate(context, manager, new int[] {7});\n"
                           "        RemoteViews views = manager.viewsOf(7);\n"
                           "        java.util.TreeMap<String, String> lines = new java.util.TreeMap<>();\n"
                           "        for (java.lang.reflect.Field field : R.id.class.getFields()) {\n"
                           "            int id = field.getInt(null);\n"
                           "            Bitmap bitmap = views.bitmaps.get(id);\n"
                           "            PendingIntent click = views.clickIntents.get(id);\n"
                           "            String shown = bitmap == null ? \"none\" : bitmap.width + \"x\" + bitmap.height + \" \" + bitmap.drawnTexts;\n"
                           "            String tap = \"none\";\n"
                           "            if (click != null) {\n"
                           "                Intent intent = click.intent;\n"
                           "                tap = intent.action + \" \" + (intent.component == null ? \"-\" : intent.component.getSimpleName())\n"
                           "                    + \" \" + (intent.data == null ? \"-\" : intent.data.toString()) + \" \" + intent.type\n"
                           "                    + \" \" + intent.textExtras.get(Intent.EXTRA_TEXT);\n"
                           "            }\n"
                           "            lines.put(field.getName(), shown + \" | \" + tap);\n"
                           "        }\n"
                           "        for (java.util.Map.Entry<String, String> line : lines.entrySet())\n"
                           "            System.out.println(line.getKey() + \": \" + line.getValue());\n"
                           "    }\n"
                           "}\n")
                           .arg(sheetSetup));
        return sources;
    }

    // The program's lines by view id; empty when it does not compile or run.
    QMap<QString, QString> runPanel(const QString& folder)
    {
        // With a sheet, the setup line reads like `AppData.<sheet var> = new <sheet
        // class>(context);`, so the AppData field the panel code names holds a sheet when
        // `onUpdate` runs.
        QString sheetSetup;
        if (sheet) {
            const QString className = fixture.exporter->classNameForWrittenFragment(sheet.get());
            sheetSetup = QStringLiteral("        AppData.%1 = new %2(context);\n")
                             .arg(fixture.exporter->varNameForDataSheet(sheet.get()), className);
        }
        const QMap<QString, QString> sources = panelProgramSources(folder, sheetSetup);
        const ::testing::AssertionResult compiled = PlinthJavaCompiles(folder, sources);
        EXPECT_TRUE(compiled);
        // An empty map makes every later `panel.value` lookup empty, so the test's own
        // expectations fail too.
        if (!compiled)
            return {};
        const PlinthToolRun run = PlinthRunJava(folder, QStringLiteral("PanelProbe"));
        EXPECT_TRUE(run.succeeded()) << run.describe().toStdString();
        QMap<QString, QString> lines;
        for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            lines.insert(line.left(colon), line.mid(colon + 2));
        }
        return lines;
    }
};

} // namespace

// A whole export of a project whose edge screen shows a text, a picture and a graphic with the three
// kinds of tap action: the panel's classes compile and, run as the system runs them, show the project's
// text and open what the actions name; the resources package; every XML file is well-formed; the same
// project gives the same bytes.
TEST(EdgePanelExport, TheWholePanelShowsAndOpensWhatTheProjectSays)
{
    EdgeExport project;
    project.useSheet({{{QStringLiteral("title"), QStringLiteral("Soup of the day")},
                       {QStringLiteral("link"), QStringLiteral("https://example.com/soup?a=1&b=\"2\"")}}});
    // The text starts as "Fallback"; the panel is expected to show the sheet's first-row title in
    // its place.
    auto title = project.add<QBTExpandingTextClip>(QStringLiteral("Title"));
    title->textNode()->setText(QStringLiteral("Fallback"));
    title->setContentSizeInPoints(QSizeF(300, 40));
    title->setContentNeedsUpdateInLayout(true);
    auto share = std::make_shared<QBTInteractEventDescriptor>();
    share->setEventAction(QBTInteractEventActionScreenLevelAction);
    // Picks the edge screen's published share action by identifier. If none matched, the step
    // would keep no target, and the mTitle check would fail.
    for (const auto& action : project.edge->publishedCustomInteractEventActions())
        if (action->identifier() == QLatin1String("shareDataFromSheet"))
            share->setTargetInProject(action);
    // The argument is the column whose first-row value is shared, here "title", giving "Soup of
    // the day" as the SEND text.
    share->setArgumentObject(QStringLiteral("title"));
    setActions(*title, {share});

    auto photo = project.add<QBTImageClip>(QStringLiteral("Photo"));
    // A 40×20 RGBA buffer filled with one 32-bit value per pixel, so every pixel of the written
    // picture should carry the same colour.
    KMPixelBufferRef pixels = KMPixelBufferCreate(nullptr, 40, 20, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(pixels, &rowBytes, nullptr));
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            reinterpret_cast<uint32_t*>(rows + y * rowBytes)[x] = 0xff20a040u;
    KMPixelBufferUnlockPixels(pixels);
    photo->imageSourceNode()->setKMPixelBuffer(pixels);
    KMPixelBufferRelease(pixels);
    setActions(*photo, {openURL(QStringLiteral("https://example.com/photo"))});

    auto badge = project.add<QBTGraphicClip>(QStringLiteral("Badge"));
    // A graphic gets its own view class, whose file EdgePanelBadgeView.java is checked below.
    fillGraphicWithRect(*badge, QSizeF(60, 60), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    setActions(*badge, {goTo(project.start)});

    ZWError error;
    // The error's description is printed if the export fails.
    ASSERT_TRUE(project.run(&error)) << error.description.toStdString();

    // The provider's package and files.
    const QString provider = project.provider();
    EXPECT_TRUE(provider.startsWith(QStringLiteral("package com.example.MyApp.samsungEdgePanel;\n"))) << provider.toStdString();
    EXPECT_FALSE(project.fixture.text(kEdgeJava + QStringLiteral("EdgePanelBadgeView.java")).isEmpty());
    EXPECT_TRUE(project.fixture.text(kEdgeJava + QStringLiteral("EdgePanelBadgeView.java"))
                    .startsWith(QStringLiteral("package com.example.MyApp.samsungEdgePanel;")));
    const QString strings = project.fixture.text(kRes + QStringLiteral("values/strings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("<string name=\"edge_panel_provider_name\">My App</string>"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("<string name=\"edge_panel_provider_description\">My App</string>")));
    const QString manifest = project.fixture.text(QStringLiteral("app/src/main/AndroidManifest.xml"));
    EXPECT_TRUE(manifest.contains(QStringLiteral("android:name=\"com.example.MyApp.samsungEdgePanel.EdgePanelProvider\"")));

    // The picture: one file of the project's picture, in the one density the panel uses.
    QStringList pictures;
    // Searches every resource subfolder so the check also proves that no other density of the
    // picture was written.
    QDirIterator it(project.fixture.projectPath + QStringLiteral("/") + kRes, {QStringLiteral("edgepanel_photo.*")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pictures.append(QDir(project.fixture.projectPath).relativeFilePath(it.next()));
    ASSERT_EQ(pictures, QStringList{QStringLiteral("app/src/main/res/drawable-xxhdpi/edgepanel_photo.png")});
    const QImage picture(project.fixture.projectPath + QStringLiteral("/") + pictures.first());
    ASSERT_FALSE(picture.isNull());
    // The picture is uniform, so any pixel would do; the centre stays clear of the edges.
    const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(QColor(centre), QColor(0x20, 0xa0, 0x40)) << QColor(centre).name().toStdString();
    EXPECT_TRUE(provider.contains(QStringLiteral("R.drawable.edgepanel_photo")));

    // XML files, the panel's among them.
    const QMap<QString, QByteArray> files = project.fixture.projectFiles();
    for (const QString& file : {QStringLiteral("layout/edge_panel.xml"), QStringLiteral("layout-land/edge_panel.xml"),
                                QStringLiteral("xml/edge_panel_cocktail.xml")})
        EXPECT_TRUE(files.contains(kRes + file)) << file.toStdString();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!file.key().endsWith(QLatin1String(".xml")))
            continue;
        EXPECT_TRUE(PlinthXMLIsWellFormed(file.value())) << file.key().toStdString();
    }

    // What the panel shows and opens, run against the stubs: the text of the sheet's first row, the
    // share of its title, the photo's URL and the start screen's activity.
    QTemporaryDir work;
    const QMap<QString, QString> panel = project.runPanel(work.path());
    // The text's bitmap has the size of its view in the layout.
    const QMap<QString, QString> textView = viewAttributes(project.layout(), QStringLiteral("mTitle"));
    EXPECT_EQ(panel.value(QStringLiteral("mTitle")),
              QStringLiteral("%1x%2 [Soup of the day] | android.intent.action.SEND - - text/plain Soup of the day")
                  .arg(textView.value(QStringLiteral("layout_width")).chopped(2),
                       textView.value(QStringLiteral("layout_height")).chopped(2)));
    // Only the tap half of the photo's line is checked: VIEW with the URL as data and no type or
    // text.
    EXPECT_TRUE(panel.value(QStringLiteral("mPhoto")).endsWith(
        QStringLiteral(" | android.intent.action.VIEW - https://example.com/photo null null")))
        << panel.value(QStringLiteral("mPhoto")).toStdString();
    // A goTo tap names the start screen's activity and has no action, data, type or text.
    EXPECT_TRUE(panel.value(QStringLiteral("mBadge")).endsWith(QStringLiteral(" | null StartActivity - null null")))
        << panel.value(QStringLiteral("mBadge")).toStdString();

    // The same project, the same bytes.
    ASSERT_TRUE(project.run());
    const QMap<QString, QByteArray> second = project.fixture.projectFiles();
    EXPECT_EQ(files.keys(), second.keys());
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        EXPECT_EQ(file.value(), second.value(file.key())) << file.key().toStdString();
}

// Each view of the panel stands where its element stands on the edge screen, turned a quarter: in
// portrait its sides swap and its left margin counts from the panel's far side; in landscape the view is
// rotated back about its corner.
TEST(EdgePanelExport, PlacementInBothLayouts)
{
    EdgeExport project;
    // Box at x 100, y 20, 300 wide and 120 high. In portrait the view is 120 wide and 300 high
    // with top margin 100 (x) and left margin 160 − 20 − 120 = 20. In landscape the margins are
    // top 20 (y) and left 100 (x), with the view rotated −90 about (120, 0) and moved back by
    // −120.
    project.drawn(QStringLiteral("Box"), QRectF(100, 20, 300, 120));
    // Its fractions show the cutting to whole pixels: 2559.7 wide becomes a height of 2559, 40.6
    // high a width of 40, and y 0.5 a top margin of 0.
    project.drawn(QStringLiteral("Strip"), QRectF(0.5, 10.9, 2559.7, 40.6));
    ASSERT_TRUE(project.run());
    // Each expected map is compared whole with EXPECT_EQ, so an extra or missing attribute fails a
    // case as much as a wrong value.
    const struct {
        const char* varName;
        bool landscape;
        QMap<QString, QString> expected;
    } cases[] = {
        {"mBox", false, {{"layout_width", "120px"}, {"layout_height", "300px"}, {"layout_marginTop", "100px"},
                         {"layout_marginLeft", "20px"}, {"layout_alignParentTop", "true"}, {"layout_alignParentLeft", "true"},
                         {"id", "@+id/mBox"}}},
        {"mBox", true, {{"layout_width", "120px"}, {"layout_height", "300px"}, {"layout_marginTop", "20px"},
                        {"layout_marginLeft", "100px"}, {"layout_alignParentTop", "true"}, {"layout_alignParentLeft", "true"},
                        {"rotation", "-90"}, {"transformPivotX", "120px"}, {"transformPivotY", "0px"},
                        {"translationX", "-120px"}, {"id", "@+id/mBox"}}},
        // Sizes are cut to whole pixels before the margin is taken: 160 - 10.9 - 40 = 109.1.
        {"mStrip", false, {{"layout_width", "40px"}, {"layout_height", "2559px"}, {"layout_marginTop", "0px"},
                           {"layout_marginLeft", "109px"}, {"layout_alignParentTop", "true"},
                           {"layout_alignParentLeft", "true"}, {"id", "@+id/mStrip"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewAttributes(project.layout(c.landscape), QString::fromLatin1(c.varName)), c.expected)
            << c.varName << (c.landscape ? " landscape" : " portrait");
    const QString portrait = project.layout();
    EXPECT_TRUE(portrait.contains(QStringLiteral("android:orientation=\"vertical\"")));
    EXPECT_TRUE(project.layout(true).contains(QStringLiteral("android:orientation=\"horizontal\"")));

    // The render method draws the element turned on a bitmap of its swapped sides.
    const QString provider = project.provider();
    // The render method's bitmap has the view's swapped sides, 120 by 300 for Box.
    EXPECT_TRUE(provider.contains(QStringLiteral("    Bitmap renderBox(Context context) {\n"
                                                 "        int w = 120;\n"
                                                 "        int h = 300;\n")))
        << provider.toStdString();
    // The hook's canned drawing code comes right after the rotation and translation and just
    // before the bitmap is returned.
    EXPECT_TRUE(provider.contains(QStringLiteral("        canvas.rotate(90, w, 0);\n        canvas.translate(w, 0);\n"
                                                 "        paint = new Paint();\n        return bitmap;\n")));
    // The update sets each view's bitmap from its render method, by the view's R id.
    EXPECT_TRUE(provider.contains(QStringLiteral("        rv.setImageViewBitmap(R.id.mBox, renderBox(context));\n")));
    const QString cocktail = project.fixture.text(kRes + QStringLiteral("xml/edge_panel_cocktail.xml"));
    for (const char* attribute : {"android:label=\"@string/edge_panel_provider_name\"",
                                  "android:description=\"@string/edge_panel_provider_description\"",
                                  "android:previewImage=\"@drawable/edge_panel_preview\"", "android:category=\"feeds\"",
                                  "permitVisibilityChanged=\"true\"", "updatePeriodMills=\"60000\""})
        EXPECT_TRUE(cocktail.contains(QLatin1String(attribute))) << attribute;
}

// Which code draws each element: its own canvas hook (with the sheet and the first row), its own view
// class for a graphic (a setter per linked slot that the app knows), nothing for a card.
TEST(EdgePanelExport, DrawingCodeByKind)
{
    EdgeExport project;
    project.useSheet({{{QStringLiteral("title"), QStringLiteral("Tea")}}});
    // The canned drawing code must appear in the provider unchanged.
    auto text = project.drawn(QStringLiteral("Caption"), QRectF(0, 0, 200, 50),
                              QStringLiteral("canvas.drawText(\"caption\", 0, 0, new Paint());\n"));
    // A card gets no view and no code: neither the layout nor the provider may name mCard.
    auto card = project.add<QBTCardClip>(QStringLiteral("Card"));
    auto meter = project.add<QBTGraphicClip>(QStringLiteral("Meter"));
    fillGraphicWithRect(*meter, QSizeF(40, 40), ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1));
    meter->setScriptedShapePainter(std::make_shared<LinkingPainter>());
    // The only slot in the graph is "level", so only setLevel of LinkingPainter finds one.
    auto level = std::make_shared<QBTDataSlotNode>(QStringLiteral("level"));
    project.fixture.graph->addNode(level);
    // Capture starts before the run so the export's log lines are caught.
    ZWLogCapture log;
    ASSERT_TRUE(project.run());

    const QString provider = project.provider();
    EXPECT_TRUE(provider.contains(QStringLiteral("        canvas.drawText(\"caption\", 0, 0, new Paint());\n")));
    // The hook is called once. Its first three arguments are the clip's var name, the sheet's var
    // name and row 0, the first row.
    const PlinthHookJournal calls = text->callsOf(QStringLiteral("writeAndroidCanvasDrawCodeForContentsWithClipVarName"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().arguments.mid(0, 3), (QVariantList{QStringLiteral("mCaption"),
                                            project.fixture.exporter->varNameForDataSheet(project.sheet.get()), qint64(0)}));

    EXPECT_FALSE(project.layout().contains(QStringLiteral("mCard")));
    EXPECT_FALSE(provider.contains(QStringLiteral("mCard")));

    // The graphic's own view class is built, given the slot's AppData value through its setter,
    // and drawn onto the render canvas.
    EXPECT_TRUE(provider.contains(QStringLiteral("        EdgePanelMeterView view = new EdgePanelMeterView(context);\n"
                                                 "        view.setLevel(AppData.dataSlot_level);\n"
                                                 "        view.draw(canvas);\n")))
        << provider.toStdString();
    EXPECT_FALSE(provider.contains(QStringLiteral("setMissing")));
    EXPECT_TRUE(log.contains(QStringLiteral("** can't find data slot referenced by clip 'Meter' for method 'setMissing'")));
    // The meter's view class is recorded among the written clip classes.
    EXPECT_TRUE(project.fixture.exporter->writtenClipClasses().count(QStringLiteral("EdgePanelMeterView")));
}

// Tap actions, the last one of an element deciding; each case is one element of one panel, run against
// the stubs.
TEST(EdgePanelExport, TapActions)
{
    EdgeExport project;
    project.useSheet({{{QStringLiteral("title"), QStringLiteral("Tea")}, {QStringLiteral("link"), QStringLiteral("https://tea.example")}}});
    // Not exportable, so the screen has no class, and a goTo to it logs and opens nothing.
    auto unlisted = project.fixture.addScreen(QStringLiteral("Unlisted"));
    unlisted->exportable = false;
    std::shared_ptr<QBTCustomInteractEventAction> shareAction;
    for (const auto& action : project.edge->publishedCustomInteractEventActions())
        if (action->identifier() == QLatin1String("shareDataFromSheet"))
            shareAction = action;
    ASSERT_TRUE(shareAction);
    // An empty column leaves the argument unset, which gives the "argument not set" log line and a
    // tap that opens nothing.
    const auto share = [&](const QString& column) {
        auto made = step(QBTInteractEventActionScreenLevelAction);
        made->setTargetInProject(shareAction);
        if (!column.isEmpty())
            made->setArgumentObject(column);
        return made;
    };
    // One element per case. Where a case has two steps, the last one decides: "URL then nowhere"
    // ends with a goTo that has no class, so it opens nothing despite its URL.
    const struct {
        const char* name;
        QList<QBTInteractEventDescriptorPtr> steps;
        quint64 touch;
        const char* opens;
    } cases[] = {
        {"Share", {share(QStringLiteral("title"))}, QBTTouchInteractionTap, "android.intent.action.SEND - - text/plain Tea"},
        {"Share again", {share(QStringLiteral("link"))}, QBTTouchInteractionTap,
         "android.intent.action.SEND - - text/plain https://tea.example"},
        {"Share nothing", {share(QString())}, QBTTouchInteractionTap, "none"},
        {"Literal", {openURL(QStringLiteral("https://x.example/a\"b\\c"))}, QBTTouchInteractionTap,
         "android.intent.action.VIEW - https://x.example/a\"b\\c null null"},
        {"Column", {openURL(QStringLiteral("https://unused.example"), QStringLiteral("link"))}, QBTTouchInteractionTap,
         "android.intent.action.VIEW - https://tea.example null null"},
        {"Go", {goTo(project.start)}, QBTTouchInteractionTap, "null StartActivity - null null"},
        {"URL then nowhere", {openURL(QStringLiteral("https://x.example")), goTo(unlisted)}, QBTTouchInteractionTap, "none"},
        {"Long press", {openURL(QStringLiteral("https://x.example"))}, QBTTouchInteractionLongPress, "none"},
    };
    // `y` is used as the frame's x. Steps of 110 put the 100-wide elements side by side with gaps
    // of 10.
    double y = 0;
    for (const auto& c : cases) {
        auto element = project.drawn(QString::fromLatin1(c.name), QRectF(y, 0, 100, 100));
        setActions(*element, c.steps, c.touch);
        y += 110;
    }
    ZWLogCapture log;
    ASSERT_TRUE(project.run());
    EXPECT_TRUE(log.contains(QStringLiteral("** copyLink action in Edge fragment: argument not set")));
    EXPECT_TRUE(log.contains(QStringLiteral("** writing edge fragment: no class for interact target Unlisted")));

    // The sheet is read once for every action.
    const QString provider = project.provider();
    // Several actions read the sheet, yet the provider declares the sheet variable once, before
    // the first URL variable.
    EXPECT_EQ(provider.count(QStringLiteral("DataSheet dataSheet = ")), 1);
    EXPECT_LT(provider.indexOf(QStringLiteral("// Get link actions from data sheet")), provider.indexOf(QStringLiteral("String urlStr = null;")));

    QTemporaryDir work;
    const QMap<QString, QString> panel = project.runPanel(work.path());
    for (const auto& c : cases) {
        // Builds the layout id the export uses, "m" plus the sanitised name with its first letter
        // raised, as mBox comes from Box in PlacementInBothLayouts.
        const QString varName = QStringLiteral("m") + QBTAppExporter::sanitizeNameForSourceCode(QString::fromLatin1(c.name)).left(1).toUpper() +
                                QBTAppExporter::sanitizeNameForSourceCode(QString::fromLatin1(c.name)).mid(1);
        const QString line = panel.value(varName);
        // Drops the drawn half of the line and compares only what the tap opens.
        EXPECT_EQ(line.mid(line.indexOf(QStringLiteral(" | ")) + 3), QString::fromLatin1(c.opens)) << c.name;
    }
}

// A sheet without rows: the actions that read its first row do nothing, and the panel still updates.
TEST(EdgePanelExport, ASheetWithoutRowsOpensNothing)
{
    EdgeExport project;
    project.useSheet({});
    std::shared_ptr<QBTCustomInteractEventAction> shareAction;
    for (const auto& action : project.edge->publishedCustomInteractEventActions())
        if (action->identifier() == QLatin1String("shareDataFromSheet"))
            shareAction = action;
    auto shareStep = step(QBTInteractEventActionScreenLevelAction);
    shareStep->setTargetInProject(shareAction);
    shareStep->setArgumentObject(QStringLiteral("title"));
    setActions(*project.drawn(QStringLiteral("Share"), QRectF(0, 0, 100, 100)), {shareStep});
    setActions(*project.drawn(QStringLiteral("Link"), QRectF(200, 0, 100, 100)),
               {openURL(QString(), QStringLiteral("link"))});
    ASSERT_TRUE(project.run());
    QTemporaryDir work;
    const QMap<QString, QString> panel = project.runPanel(work.path());
    // A 100×100 bitmap with no drawn texts, no tap, and the probe ran: the panel updates with an
    // empty sheet.
    EXPECT_EQ(panel.value(QStringLiteral("mShare")), QStringLiteral("100x100 [] | none"));
    EXPECT_EQ(panel.value(QStringLiteral("mLink")), QStringLiteral("100x100 [] | none"));
}

// A sheet that a web service fills: the panel loads it at most every three seconds and redraws twice
// after each load; without a service neither.
TEST(EdgePanelExport, WebServiceRefresh)
{
    // The same project is checked with and without a web service on the sheet; each check expects
    // the service code exactly when there is a service.
    for (const bool withService : {true, false}) {
        EdgeExport project;
        project.useSheet({{{QStringLiteral("title"), QStringLiteral("Tea")}}});
        if (withService) {
            auto service = std::make_shared<AndroidTestWebService>(QStringLiteral("Menu feed"));
            project.fixture.graph->addNode(service);
            project.sheet->setWebServiceNode(service);
        }
        project.drawn(QStringLiteral("Box"), QRectF(0, 0, 100, 100));
        ASSERT_TRUE(project.run());
        const QString provider = project.provider();
        EXPECT_EQ(provider.contains(QStringLiteral("    private long m_lastServiceUpdateT = 0;\n")), withService);
        EXPECT_EQ(provider.contains(QStringLiteral("if (now - m_lastServiceUpdateT > 3000) {")), withService);
        // Two full updates, one for each delayed redraw; the delays of 1000 and 2500 are checked
        // on the next line.
        EXPECT_EQ(provider.count(QStringLiteral("doFullUpdate(ctx, cocktailBarManager, cocktailIds);")), withService ? 2 : 0);
        EXPECT_EQ(provider.contains(QStringLiteral("}, 1000);")) && provider.contains(QStringLiteral("}, 2500);")), withService);
        if (withService) {
            // The load the application class runs, so the call names a method AppData has.
            const QString appData = project.fixture.text(project.fixture.javaFolder() + QStringLiteral("AppData.java"));
            const QRegularExpressionMatch load =
                QRegularExpression(QStringLiteral("(AppData\\.loadData_\\w+\\([^;]*\\);)")).match(provider);
            ASSERT_TRUE(load.hasMatch()) << provider.toStdString();
            // `mid(8)` skips "AppData.", which is 8 characters, and the length stops at the '(' so
            // that, for example, "AppData.loadData_menu(x);" gives "loadData_menu".
            const QString method = load.captured(1).mid(8, load.captured(1).indexOf(u'(') - 8);
            EXPECT_TRUE(appData.contains(QStringLiteral("public static void ") + method + QStringLiteral("(")))
                << method.toStdString();
            QTemporaryDir work;
            // The generated Java with the service code only needs to compile here; nothing is run.
            QMap<QString, QString> sources = project.fixture.javaSources();
            ASSERT_TRUE(project.makeR(work.path(), sources));
            EXPECT_TRUE(PlinthJavaCompiles(work.path(), sources));
        }
    }
}

// The exporter writes for the app again after the panel, also when an element's class cannot be written
// or throws part-way; the screen's export context is left.
TEST(EdgePanelExport, TheExporterIsPutBackOnEveryPath)
{
    // Kind 0 has only the drawn Box, kind 1 adds a refusing graphic and kind 2 adds a throwing
    // one.
    for (const int kind : {0, 1, 2}) {
        EdgeExport project;
        project.drawn(QStringLiteral("Box"), QRectF(0, 0, 100, 100));
        if (kind == 1)
            fillGraphicWithRect(*project.add<RefusingGraphic>(QStringLiteral("Refusing")), QSizeF(20, 20), ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
        if (kind == 2)
            fillGraphicWithRect(*project.add<ThrowingGraphic>(QStringLiteral("Throwing")), QSizeF(20, 20), ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
        QTemporaryDir out;
        // A separate exporter set up by hand, so `exportClips` can be called directly and its
        // state read afterwards.
        QBTAppExporter_AndroidZavira exporter;
        exporter.setEnvironment(project.fixture.environment);
        exporter._initExportStateWithAppPatch(*project.fixture.graph, out.path(), {}, false);
        exporter.setSourcesPath(out.path());
        exporter.setPackageId(QStringLiteral("com.example.app"));
        exporter.setApplyDeviceScalingToGraphics(true);
        // These three settings are read back after the writer is done and must hold the same
        // values.
        exporter.setOutputIsRotated90deg(false);
        QBTFragmentWriter_AndroidSamsungEdge writer;
        writer.setFragment(project.edge.get());
        // With `add`, each track holds one clip, so taking the last clip of every non-empty
        // container collects each element once.
        QList<QBTClipBaseElementPtr> clips;
        for (const QBTClipContainerPtr& container : project.edge->displayOrderedClipContainers())
            if (container && !container->clipsAndGaps().isEmpty())
                clips.append(container->clipsAndGaps().last());
        if (kind == 2) {
            // The view class's exception must leave `exportClips` unchanged; the state checks
            // below still run afterwards.
            EXPECT_THROW(writer.exportClips(clips, kProvider, exporter, nullptr), std::runtime_error);
        } else {
            EXPECT_TRUE(writer.exportClips(clips, kProvider, exporter, nullptr));
            const QString provider =
                QString::fromUtf8(PlinthAndroidTestReadFile(out.filePath(QStringLiteral("java/com/example/app/samsungEdgePanel/EdgePanelProvider.java"))));
            EXPECT_TRUE(provider.contains(QStringLiteral("renderBox(")));
            EXPECT_FALSE(provider.contains(QStringLiteral("Refusing")));
        }
        EXPECT_EQ(exporter.packageId(), QStringLiteral("com.example.app")) << kind;
        EXPECT_TRUE(exporter.applyDeviceScalingToGraphics()) << kind;
        EXPECT_FALSE(exporter.outputIsRotated90deg()) << kind;
        // No fragment may be left as the project object being exported.
        EXPECT_FALSE(exporter.topmostExportingProjectObjectOfClass<QBTFragment>()) << kind;
    }
}

// Without its template the panel is not written and the run fails with the error, because the manifest
// names the provider class.
TEST(EdgePanelExport, AnUnreadableTemplateFailsTheRun)
{
    EdgeExport project;
    project.drawn(QStringLiteral("Box"), QRectF(0, 0, 100, 100));
    // The application's templates without the provider's.
    const QString templates = project.fixture.resourcePath + QStringLiteral("/templates");
    // Clears the templates path, then rebuilds an android templates folder holding every
    // application template whose path lacks "samsungedge".
    QFile::remove(templates);
    QDir().mkpath(templates + QStringLiteral("/android"));
    QDirIterator it(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/android"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("samsungedge")))
            QFile::copy(path, templates + QStringLiteral("/android/") + it.fileName());
    }
    ZWError error;
    EXPECT_FALSE(project.run(&error));
    // The error names the missing template.
    EXPECT_TRUE(error.description.contains(QStringLiteral("android_samsungedge_cocktailprovider_java")))
        << error.description.toStdString();
    // The provider file is not written at all.
    EXPECT_TRUE(project.provider().isEmpty());
}
