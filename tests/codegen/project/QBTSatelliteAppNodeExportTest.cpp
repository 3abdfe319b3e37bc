/*
 * Tests the export of the two satellite app nodes, a watch app and an edge panel, using writer
 * doubles that record what they receive. ExportChoiceElement and its writer make elements whose
 * export choice depends on their name. watchScreen builds a screen from them, with a front group
 * and a back group. The fixture registers the types and writers the tests need and clears the
 * writer makers afterwards, because the makers installed by tests capture records held on the
 * test's stack. Other tests cover target acceptance, which container entries are collected, the
 * watch request handler code and the edge panel preview image.
 */
#include "MapTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthOracles.h"
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTInteractEventSequence.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSatelliteAppNodeExport.h"
#include "QBTSatelliteAppWriters.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"
#include "QBTTrack.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// An element that (by its writer) is left out of exports when its name ends with " bar", as device chrome
// is.
class ExportChoiceElement : public QBTClipBaseElement {
    ZW_OBJECT(ExportChoiceElement, QBTClipBaseElement)
public:
    using QBTClipBaseElement::QBTClipBaseElement;
};

ZW_DEFINE_CLASS(ExportChoiceElement, QBTClipBaseElement)

class ExportChoiceElementExport : public QBTClipBaseElementExport {
public:
    using Model = ExportChoiceElement;
    using QBTClipBaseElementExport::QBTClipBaseElementExport;
    bool shouldExportWithExporter(QBTAppExporter*) const override
    {
        // A name ending in " bar" answers no, so own status bar, own nav bar and tab bar are all
        // left out, while every other name exports.
        return !clip().name().endsWith(QStringLiteral(" bar"));
    }
};

namespace {

std::shared_ptr<ExportChoiceElement> element(const QString& name, bool)
{
    return VivuLayer::create<ExportChoiceElement>(name);
}

// The names among the test's own elements (the screen's default containers hold others).
QStringList ownNames(const QStringList& names)
{
    // Names that the test places itself. Anything else the screen's default containers hold is
    // filtered out, and the input order is kept.
    const QStringList own{"own status bar", "own nav bar", "old", "Title", "Button", "Back 1", "Back 2"};
    QStringList kept;
    for (const QString& name : names) {
        if (own.contains(name))
            kept.append(name);
    }
    return kept;
}

QBTClipContainerPtr track(const QList<QBTClipBaseElementPtr>& entries)
{
    auto container = QBTClipContainer::create<QBTTrack>(QStringLiteral("track"));
    // Fills the track with exactly the given entries, in order.
    container->_setClipsAndGaps(entries);
    return container;
}

QStringList namesOf(const QList<QBTClipBaseElementPtr>& elements)
{
    QStringList names;
    for (const QBTClipBaseElementPtr& entry : elements)
        names.append(entry->name());
    return names;
}

QBTInteractEventDescriptorPtr step(quint64 action, const ZWObjectPtr& target = nullptr, const QString& url = QString())
{
    // url becomes the external target id. Left empty, an open-URL step yields an empty URL string
    // in the handler code.
    auto made = std::make_shared<QBTInteractEventDescriptor>();
    made->setEventAction(action);
    made->setTargetInProject(target);
    made->setExternalTargetId(url);
    return made;
}

// Records what the watch node hands to its writer and answers the remote actions set by the test.
struct WatchWriterRecord {
    QBTFragment* fragment = nullptr;
    QStringList flow, background;
    QString appName;
    // Returned by the double's remoteActions, so a test sets here the actions the node must turn
    // into handler code.
    QMap<QString, std::shared_ptr<QBTInteractEventSequence>> remoteActions;
};

class WatchWriterDouble : public QBTWatchKitAppWriting {
public:
    explicit WatchWriterDouble(WatchWriterRecord& record) : m_record(record) {}
    void setFragment(QBTFragment* fragment) override { m_record.fragment = fragment; }
    bool exportFlowClips(const QList<QBTClipBaseElementPtr>& flow, const QList<QBTClipBaseElementPtr>& background,
                         const QString& appName, QBTAppExporter&, ZWError*) override
    {
        m_record.flow = namesOf(flow);
        m_record.background = namesOf(background);
        m_record.appName = appName;
        return true;
    }
    QMap<QString, std::shared_ptr<QBTInteractEventSequence>> remoteActions() const override { return m_record.remoteActions; }

private:
    // Held by reference, so the record must outlive every double made from it. The makers below
    // capture the test's local record for that reason.
    WatchWriterRecord& m_record;
};

struct EdgeWriterRecord {
    QBTFragment* fragment = nullptr;
    QStringList clips;
    QString className;
};

class EdgeWriterDouble : public QBTEdgePanelProviderWriting {
public:
    explicit EdgeWriterDouble(EdgeWriterRecord& record) : m_record(record) {}
    void setFragment(QBTFragment* fragment) override { m_record.fragment = fragment; }
    bool exportClips(const QList<QBTClipBaseElementPtr>& clips, const QString& className, QBTAppExporter&,
                     ZWError*) override
    {
        m_record.clips = namesOf(clips);
        m_record.className = className;
        return true;
    }

private:
    EdgeWriterRecord& m_record;
};

// An exporter that keeps the image assets handed to it.
class AssetRecordingExporter : public QBTAppExporter {
public:
    // Each pair is the asset name and its description, in the order the writer hands them over.
    QList<std::pair<QString, QBTImageAssetDescription>> assets;
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name, const ZWObject*) override
    {
        assets.append({name, description});
    }
};

class SatelliteApps : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMapTestTypes();
        QBTScreensRegisterTypes();
        // The element class and its writer are registered beside the standard ones, so
        // QBTExportWriterFor finds ExportChoiceElementExport for the test's elements.
        ZWClassRegistry::shared().registerClass<ExportChoiceElement>();
        QBTExportRegisterWriters();
        QBTExportWriterRegistry::shared().registerWriter<ExportChoiceElementExport>();
    }
    void TearDown() override
    {
        // The makers installed by tests capture records on the test's stack. Clearing them stops a
        // later export from calling a maker whose record no longer exists.
        QBTSatelliteAppWriters::setWatchKitWriterMaker(nullptr);
        QBTSatelliteAppWriters::setEdgePanelWriterMaker(nullptr);
    }

    // A multi-page screen whose first group holds flow elements and whose last group holds background
    // elements, the chrome among them answering NO.
    static std::shared_ptr<QBTSequenceFragment> watchScreen()
    {
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Watch face"));
        screen->makeDefaultClipContainers();
        screen->makeBackgroundShapeWithDefaultColor();
        QList<QBTClipContainerGroupPtr> groups = screen->clipContainerGroups();
        // Only the last entry of each track is collected, and status bar answers no, so this group
        // yields Title and Button but not old.
        groups.first()->setContents({track({element("own status bar", false)}), track({element("Title", true)}),
                                     track({element("old", true), element("Button", true)})});
        // The nav bar is left out, so this group yields Back 1 and Back 2.
        groups.last()->setContents({track({element("Back 1", true)}), track({element("own nav bar", false)}),
                                    track({element("Back 2", true)})});
        screen->setClipContainerGroups(groups);
        return screen;
    }
};

} // namespace

TEST_F(SatelliteApps, NodesAnswerTheirTargetsAndLibraries)
{
    QBTSamsungEdgeSatelliteAppNode edgeNode;
    QBTAppleWatchSatelliteAppNode watchNode;
    QBTSamsungEdgeSatelliteAppNodeExport edge(edgeNode);
    QBTAppleWatchSatelliteAppNodeExport watch(watchNode);
    // Of the five targets tried, the edge node accepts only 0x1000 and the watch node only 0x1001.
    for (const qint64 target : {qint64(1), qint64(2), qint64(0x1000), qint64(0x1001), qint64(0x1002)}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(edge.canExportToTarget(target, nullptr), target == 0x1000);
        EXPECT_EQ(watch.canExportToTarget(target, nullptr), target == 0x1001);
    }
    EXPECT_FALSE(edge.exportAsIOSClassNamed("X", nullptr, nullptr));
    EXPECT_FALSE(watch.exportAsAndroidClassNamed("X", nullptr, nullptr));
    EXPECT_FALSE(edge.isExportableAsStandardIOS7Control() || edge.isExportableAsStandardAndroidWidget());
    EXPECT_TRUE(watch.coalescedExportIOSClassNameWithPrefix("QBT").isNull());
    // The edge node alone reports these two library dependencies, in this order.
    EXPECT_EQ(edge.androidLibraryDependencies(), (QStringList{"com.samsung.android.sdk", "com.samsung.android.sdk.look"}));
}

TEST_F(SatelliteApps, OnlyTheLastEntryOfAContainerIsCollectedWhenItExports)
{
    // The first container's only entry answers no. The second yields last. The third's last entry,
    // tab bar, answers no, so exported is not taken in its place. The empty track yields nothing.
    // The result is last alone.
    const QList<QBTClipContainerPtr> containers{
        track({element("status bar", false)}),
        track({element("first", true), element("last", true)}),
        track({element("exported", true), element("tab bar", false)}),
        track({}),
    };
    EXPECT_EQ(namesOf(QBTSatelliteAppNodeExport::collectExportableClips(containers, nullptr)), QStringList{"last"});
}

TEST_F(SatelliteApps, WatchHandlerOpensScreensAndURLsOnThePhone)
{
    auto detail = std::make_shared<QBTSequenceFragment>(QStringLiteral("Detail page"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Sheet"));
    auto harbour = std::make_shared<QBTSequenceFragment>(QStringLiteral("Harbour"));
    // The actions sit in a QMap, so the handler code comes out ordered by key: say "hi", then
    // show, then tour.
    QMap<QString, std::shared_ptr<QBTInteractEventSequence>> actions{
        // Two screens in one action: the second reuses the block's variables.
        {"tour", std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{
                     step(QBTInteractEventActionGoToTarget, detail), step(QBTInteractEventActionGoToTarget, harbour)})},
        {"show", std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{
                     step(QBTInteractEventActionGoToTarget, detail),
                     step(QBTInteractEventActionOpenURL, nullptr, "https://example.com/?q=\"a\"")})},
        {"say \"hi\"", std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{
                           step(QBTInteractEventActionOpenURL), step(QBTInteractEventActionGoToTarget, sheet),
                           step(QBTInteractEventActionGoBack)})},
    };
    QSet<QBTFragment*> targeted;
    const QString code = QBTAppleWatchSatelliteAppNodeExport::remoteActionHandlerCode(actions, targeted);
    // Each action's statements run on the main queue: the session calls its delegate on its own queue.
    EXPECT_EQ(code,
              "if ([type isEqualToString:@\"say \\\"hi\\\"\"]) {\n"
              "    dispatch_async(dispatch_get_main_queue(), ^{\n"
              "        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@\"\"]];\n"
              "    });\n"
              "}\n"
              "if ([type isEqualToString:@\"show\"]) {\n"
              "    dispatch_async(dispatch_get_main_queue(), ^{\n"
              "        NSString *bundleId = [[NSBundle mainBundle] bundleIdentifier];\n"
              "        NSString *targetScreen = @\"detailPage\";\n"
              "        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:[NSString "
              "stringWithFormat:@\"%@://screen/%@\", bundleId, targetScreen]]];\n"
              "        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@\"https://example.com/?q=\\\"a\\\"\"]];\n"
              "    });\n"
              "}\n"
              "if ([type isEqualToString:@\"tour\"]) {\n"
              "    dispatch_async(dispatch_get_main_queue(), ^{\n"
              "        NSString *bundleId = [[NSBundle mainBundle] bundleIdentifier];\n"
              "        NSString *targetScreen = @\"detailPage\";\n"
              "        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:[NSString "
              "stringWithFormat:@\"%@://screen/%@\", bundleId, targetScreen]]];\n"
              "        targetScreen = @\"harbour\";\n"
              "        [[UIApplication sharedApplication] openURL:[NSURL URLWithString:[NSString "
              "stringWithFormat:@\"%@://screen/%@\", bundleId, targetScreen]]];\n"
              "    });\n"
              "}\n");
    // Only fragments reached by go-to steps are collected. The data sheet is not included, and
    // detail appears once although two actions target it.
    EXPECT_EQ(targeted, (QSet<QBTFragment*>{detail.get(), harbour.get()}));

    // The handler code is placed in a function whose parameter supplies type. The global pointer
    // refers to the static function so the function is not left unused.
    const QString wrapper = QStringLiteral("#import <UIKit/UIKit.h>\n\nstatic void handleWatchRequest(NSString *type)\n{\n")
                            + VivuIndentedString(code, 4) + QStringLiteral("}\n\nvoid (*keep)(NSString *) = handleWatchRequest;\n");
    EXPECT_TRUE(PlinthObjectiveCCompiles(wrapper));
}

TEST_F(SatelliteApps, WatchExportHandsTheElementsToTheWriterAndKeepsTheHandler)
{
    MapTestGraph map;
    auto screen = watchScreen();
    map.graph->addNode(screen);
    auto watch = std::make_shared<QBTAppleWatchSatelliteAppNode>("Watch");
    map.graph->addNode(watch);
    QBTAppExporter exporter;
    exporter.setAppName("Demo");

    const auto writer = QBTExportWriterFor<QBTAppleWatchSatelliteAppNodeExport>(*watch, &exporter);
    ASSERT_TRUE(writer);
    ZWLogCapture log;
    // Before the watch node is connected to a screen, export fails and logs the missing fragment.
    EXPECT_FALSE(writer->exportAsIOSClassNamed(QString(), &exporter, nullptr));
    EXPECT_TRUE(log.contains("** no connected fragment for "));

    // The watch node's input is connected to the screen's output, which makes that screen the
    // fragment handed to the writer.
    watch->primeInput()->connectToOutput(screen->primeOutput());
    WatchWriterRecord record;
    record.remoteActions.insert("open", std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{
                                            step(QBTInteractEventActionGoToTarget, screen)}));
    QBTSatelliteAppWriters::setWatchKitWriterMaker([&record] { return std::make_unique<WatchWriterDouble>(record); });
    EXPECT_TRUE(writer->exportAsIOSClassNamed(QString(), &exporter, nullptr));
    EXPECT_EQ(record.fragment, screen.get());
    EXPECT_EQ(ownNames(record.flow), (QStringList{"Title", "Button"}));
    // The background elements reach the writer in reverse of their track order: Back 2 before Back
    // 1.
    EXPECT_EQ(ownNames(record.background), (QStringList{"Back 2", "Back 1"}));
    EXPECT_EQ(record.appName, "Demo");
    EXPECT_TRUE(
        writer->remoteActionMethodHandlerCodeForAppDelegate().startsWith("if ([type isEqualToString:@\"open\"]) {\n"));
    // The open action's go-to step makes the screen the one fragment targeted by URL actions.
    EXPECT_EQ(writer->fragmentsTargetedByURLActions(), QList<QBTFragment*>{screen.get()});
}

TEST_F(SatelliteApps, EdgePreviewTurnsTheRenderAQuarterClockwiseOverBlue)
{
    // Left half red, right half green, a white mark at the centre and a transparent band near the top.
    QImage render(2560, 160, QImage::Format_ARGB32_Premultiplied);
    render.fill(Qt::red);
    for (int y = 0; y < 160; ++y) {
        for (int x = 1280; x < 2560; ++x)
            render.setPixel(x, y, qRgb(0, 255, 0));
    }
    // The white mark covers the render's centre pixel (1280, 80), so the check below shows that
    // the centre maps to the preview's centre (30, 480).
    for (int y = 70; y < 90; ++y) {
        for (int x = 1260; x < 1300; ++x)
            render.setPixel(x, y, qRgb(255, 255, 255));
    }
    // A fully transparent band in the upper rows of the render.
    for (int y = 56; y < 68; ++y) {
        for (int x = 0; x < 2560; ++x)
            render.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    const QImage preview = QBTSamsungEdgeSatelliteAppNodeExport::edgePanelPreviewFromRender(render);
    ASSERT_EQ(preview.size(), QSize(60, 960));
    EXPECT_EQ(preview.pixel(30, 480), render.pixel(1280, 80));
    // Preview row 200 maps back to about render column 533 (200 divided by 3/8), which is in the
    // red half. Row 760 maps to about column 2027, which is in the green half.
    EXPECT_EQ(preview.pixel(30, 200), qRgb(255, 0, 0)); // the render's left part lies toward the top
    EXPECT_EQ(preview.pixel(30, 760), qRgb(0, 255, 0));
    // Rows above the centre of the render end up right of the preview's centre; transparent ones show blue.
    EXPECT_EQ(preview.pixel(41, 200), qRgb(0, 0, 255));
}

TEST_F(SatelliteApps, EdgeExportWritesThePreviewAndHandsTheElementsToTheWriter)
{
    MapTestGraph map;
    auto screen = watchScreen();
    map.graph->addNode(screen);
    auto edge = std::make_shared<QBTSamsungEdgeSatelliteAppNode>("Edge");
    map.graph->addNode(edge);
    edge->primeInput()->connectToOutput(screen->primeOutput());
    EdgeWriterRecord record;
    QBTSatelliteAppWriters::setEdgePanelWriterMaker([&record] { return std::make_unique<EdgeWriterDouble>(record); });
    AssetRecordingExporter exporter;

    const auto writer = QBTExportWriterFor<QBTSamsungEdgeSatelliteAppNodeExport>(*edge, &exporter);
    ASSERT_TRUE(writer);
    // The class name is passed through as given and recorded by the double.
    ASSERT_TRUE(writer->exportAsAndroidEdgePanelNamed("samsungEdgePanel.EdgePanelProvider", exporter));
    EXPECT_EQ(record.fragment, screen.get());
    EXPECT_EQ(record.className, "samsungEdgePanel.EdgePanelProvider");
    // Display order: groups from back to front.
    EXPECT_EQ(ownNames(record.clips), (QStringList{"Back 2", "Back 1", "Button", "Title"}));
    // Exactly one image asset is written, the preview, and it has a single representation under
    // the png_xxhdpi key.
    ASSERT_EQ(exporter.assets.size(), 1);
    EXPECT_EQ(exporter.assets[0].first, "edge_panel_preview");
    ASSERT_EQ(exporter.assets[0].second.keys(), QStringList{"png_xxhdpi"});
    const QImage written(exporter.assets[0].second.value("png_xxhdpi"));
    // The written image has the same 60 by 960 size that edgePanelPreviewFromRender produced
    // above.
    EXPECT_EQ(written.size(), QSize(60, 960));
}
