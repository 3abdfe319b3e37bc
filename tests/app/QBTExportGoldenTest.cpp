// Whole exports pinned byte for byte: the bundled sample and a project holding every element and screen
// kind the exporters write, each exported for iOS and Android as the export command does, and the
// project's own package. The golden trees (tests/golden/exports/) are rewritten only on purpose, with
// PLINTH_UPDATE_GOLDEN=1.

#include "BrevaneInitialize.h"
#include "KMPixelBuffer.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTCardClip.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTEditableTextClipBase.h"
#include "QBTExpandingTextClip.h"
#include "QBTExportUserIdentity.h"
#include "QBTFixedTextClip.h"
#include "QBTGateFragment.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMapViewClip.h"
#include "QBTMenuFragment.h"
#include "QBTPluginRegistry.h"
#include "QBTPatternClip.h"
#include "QBTSequenceFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTTextAreaClip.h"
#include "QBTTextFieldClip.h"
#include "QBTVideoClip.h"
#include "QBTWebViewClip.h"
#include "VivuImageSourceNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWError.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// Scene tags and generated names from a fixed seed, so the project is the same every time it is made.
class SeededDocument : public QBTDocument {
protected:
    // Maps one 64-bit draw onto the inclusive range [low, high]: for low = -2 and high = 2 the
    // span is 5, so the result is -2 plus (draw % 5), which lies in -2…2.
    qint32 drawFromGenerator(qint32 low, qint32 high) override
    {
        // Computed in 64 bits so that the widest range cannot overflow: low = INT32_MIN and high =
        // INT32_MAX give a span of 2^32.
        const quint64 span = quint64(qint64(high) - qint64(low)) + 1;
        return qint32(qint64(low) + qint64(m_generator() % span));
    }

private:
    // Every SeededDocument starts from this same state, so each draw repeats only if the calls
    // come in the same order. That is why screens are added to the graph before their elements,
    // and why the web element is placed last.
    std::mt19937_64 m_generator{7300};
};

// Each test runs with a fixed timestamp, a fixed user id and no plug-in registry, and TearDown
// undoes these in reverse order.
class ExportGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrevaneInitialize(0, 0, nullptr);
        // SOURCE_DATE_EPOCH is the usual variable that tools read in place of the current time, so
        // timestamps in the output stay the same between runs.
        qputenv("SOURCE_DATE_EPOCH", "1600000000");
        // Any export that records a user identity writes the same text on every run.
        QBTSetGlobalUserIdSource([] { return QStringLiteral("golden"); });
        // The projects are built without plug-ins (a button's icon then has no template shapes): an
        // editor launched earlier in the process leaves its plug-in controller installed for good.
        m_previousRegistry = QBTPluginRegistry::shared();
        // The registry replaced here is kept in m_previousRegistry and put back in TearDown, so
        // later tests in the same process see it again.
        QBTPluginRegistry::setShared(nullptr);
    }
    void TearDown() override
    {
        QBTPluginRegistry::setShared(m_previousRegistry);
        // An empty function clears the user id source that SetUp installed.
        QBTSetGlobalUserIdSource({});
        qunsetenv("SOURCE_DATE_EPOCH");
    }

    // Not owned by the fixture; it is only held between SetUp and TearDown.
    QBTPluginRegistry* m_previousRegistry = nullptr;

    // The document exported for both targets as the export command writes them ("iOS/…", "Android/…"),
    // every file by its path; the warnings of each run in "warnings-<target>.txt". The Xcode project's
    // object identifiers derive from the export folder's path, so the folder is always the same one.
    QMap<QString, QByteArray> exportBoth(QBTDocument& document, const QString& documentPath)
    {
        // The folder is named after the running test, so each test exports to its own repeatable
        // path.
        const PlinthFixedExportFolder fixed(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        EXPECT_TRUE(fixed.isHeld());
        const QString& root = fixed.path();
        QMap<QString, QByteArray> files;
        using Target = QBTDocumentWindowController::ExportTarget;
        // The targets run in the order iOS, then Android; each key is prefixed with the target's
        // name.
        for (const auto& [target, name] :
             {std::pair{Target::IOS, QStringLiteral("iOS")}, std::pair{Target::Android, QStringLiteral("Android")}}) {
            const QString folder = root + QLatin1Char('/') + name;
            // Each target gets a new exporter built from the document's own export settings.
            std::unique_ptr<QBTAppExporter> exporter =
                QBTDocumentWindowController::makeDefaultExporter(target, document.exportSettings());
            ZWError error;
            EXPECT_TRUE(exporter->writeAppPatch(*document.appPatch(), folder, {}, false, documentPath, &error))
                << name.toStdString() << ": " << error.description.toStdString();
            // Each file is keyed by its path relative to the target folder, for example "iOS/"
            // followed by that path.
            for (const auto& [path, bytes] : PlinthFilesBelow(folder).asKeyValueRange())
                files.insert(name + QLatin1Char('/') + path, bytes);
            // Removed after reading, so the fixed folder holds no output from this run when the
            // next run or test uses it.
            QDir(folder).removeRecursively();
            // Warnings that name an object carry its address, which differs from run to run.
            QString warnings = exporter->warningsDuringWrite().join(QLatin1Char('\n'));
            // Any hex literal is masked, not only addresses: "0x7ffd3a10" becomes "0x…".
            warnings.replace(QRegularExpression(QStringLiteral("0x[0-9a-f]+")), QStringLiteral("0x…"));
            // The warnings entry is written even when there are no warnings, and then holds no
            // bytes.
            files.insert(QStringLiteral("warnings-") + name + QStringLiteral(".txt"), warnings.toUtf8());
        }
        // Holds the files of both targets plus two warnings entries.
        return files;
    }

    // Holds the saved package; QTemporaryDir removes it when the fixture is destroyed.
    QTemporaryDir scratch;
};

// --- a project of every kind

template <class T>
std::shared_ptr<T> place(QBTMenuFragment& screen, const QString& name, double left, double top, const QSizeF& size)
{
    // Builds a single-element container for class T and adds it to the screen. The element inside
    // is returned only if it is a T; otherwise this returns nullptr and sets no size or rules.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
    screen.addClipContainer(container);
    auto element = std::dynamic_pointer_cast<T>(container->clip());
    if (!element)
        return nullptr;
    element->setContentSizeInPoints(size);
    // One rule for each of the left and top edges, each measured from the screen: place(…, 20,
    // 180, …) pins the element 20 points from the left and 180 from the top.
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, left}, std::pair{QBTLayoutEdgeTop, top}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        element->addLayoutRule(rule);
    }
    return element;
}

// Builds a one-step tap sequence. The target may be null, as for going back. The step is returned
// so callers can add an argument, as the web button does.
std::shared_ptr<QBTInteractEventDescriptor> linkTap(QBTClipBaseElement& element, quint64 action,
                                                    const ZWObjectPtr& target)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(action);
    if (target)
        step->setTargetInProject(target);
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    sequence->insertInteractEvent(step, 0);
    element.setEnabledInteractions(QBTTouchInteractionTap);
    element.setInteractEvents(sequence, QBTTouchInteractionTap);
    return step;
}

// Every button sits 20 points from the left and is 36 high; callers step the top by 40 (10, 50,
// 90, 130), so the buttons never overlap.
std::shared_ptr<QBTButtonClip> addButton(QBTMenuFragment& screen, const QString& title, quint64 style, double top)
{
    auto button = place<QBTButtonClip>(screen, title, 20, top, QSizeF(140, 36));
    button->setButtonStyle(style);
    // The title is set only when the text layer is a VivuTextLayer.
    if (auto text = std::dynamic_pointer_cast<VivuTextLayer>(button->textLayer()))
        text->textNode()->setText(title);
    // As the inspector does: the title goes into the localization sheet the app reads its texts from.
    button->saveTextsToLocalizationSheet();
    return button;
}

// Fills a square RGBA buffer with a checkerboard of 8-pixel cells chosen by the parity of x/8 +
// y/8. At x = 9, y = 0 that is 1, which is odd, so the pixel gets the first colour. A side of 64
// gives 8 × 8 cells; a side of 32 gives 4 × 4.
void setPicture(QBTImageClip& image, uint32_t side)
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, side, side, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    // Rows are addressed by rowBytes, which can be larger than side × 4.
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < side; ++x)
            row[x] = (x / 8 + y / 8) % 2 ? 0xff2060c0u : 0xffe0e0e0u;
    }
    // Unlocked before the buffer is handed to the image node.
    KMPixelBufferUnlockPixels(buffer);
    image.imageSourceNode()->setKMPixelBuffer(buffer);
    // Balances KMPixelBufferCreate; the buffer is released here after it is handed over.
    KMPixelBufferRelease(buffer);
}

// Adds one filled 120 × 60 rectangle on a new shape layer. The layer is added to the graphic's
// subpatch only between clipWillEnterFocus and clipWillExitFocus.
void setShapes(QBTGraphicClip& graphic)
{
    QList<ZWStyledShapePtr> shapes;
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, 120, 60});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA_sRGB(0.9, 0.4, 0.1, 1));
    shapes.append(rect);
    graphic.clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic.subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes(shapes);
    graphic.clipWillExitFocus();
}

template <class Screen> std::shared_ptr<Screen> addScreen(QBTAppPatch& graph, const QString& name, int index)
{
    // In the graph first, so every tag its elements take comes from the document's seeded generator.
    auto screen = std::make_shared<Screen>(name);
    // Screens stand 240 points apart in the graph: index 0 centres at (300, 200) and index 3 at
    // (1020, 200).
    screen->setCenterPoint(QPointF(300 + 240 * index, 200));
    graph.addNode(screen);
    screen->makeDefaultClipContainers();
    screen->makeBackgroundShapeWithDefaultColor();
    return screen;
}

// Builds the project in a fixed order: data slot, data sheet, four screens, their elements, and
// finally the web element. It then connects the root to the screen of kinds and sets the export
// settings for both platforms.
std::shared_ptr<QBTDocument> makeEveryKindProject()
{
    auto document = std::make_shared<SeededDocument>();
    QBTAppPatch& graph = *document->appPatch();
    QBTAppPatchRootNode& root = *graph.rootNode();
    root.setAppDisplayName(QStringLiteral("Every Kind"));
    // Screens the new document starts with are deleted, so only the screens built below are
    // exported.
    for (const TBNNodePtr& fragment : graph.fragments())
        graph.deleteNode(fragment);

    auto headline = std::make_shared<QBTDataSlotNode>(QStringLiteral("headline"));
    headline->setObjectValue(QStringLiteral("Tide tables"));
    graph.addNode(headline);
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Harbours"));
    // Two rows; the second name holds quotes, so the golden files pin how quoted text is written.
    sheet->parseRowsFromJSONArray(
        {QVariantMap{{QStringLiteral("name"), QStringLiteral("North")}, {QStringLiteral("depth"), 12}},
         QVariantMap{{QStringLiteral("name"), QStringLiteral("South \"Old\"")}, {QStringLiteral("depth"), 7}}});
    graph.addNode(sheet);

    // The index only sets where each screen sits in the graph; the tags come from the order of
    // these calls.
    auto kinds = addScreen<QBTMenuFragment>(graph, QStringLiteral("Kinds"), 0);
    auto tabs = addScreen<QBTMenuFragment>(graph, QStringLiteral("Tabs"), 1);
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    auto pages = addScreen<QBTSequenceFragment>(graph, QStringLiteral("Pages"), 2);
    auto gate = addScreen<QBTGateFragment>(graph, QStringLiteral("Gate"), 3);

    // Every element kind on one screen.
    linkTap(*addButton(*kinds, QStringLiteral("Tabs"), QBTButtonStyleText, 10), QBTInteractEventActionGoToTarget, tabs);
    linkTap(*addButton(*kinds, QStringLiteral("Gate"), QBTButtonStyleTitleAndIcon, 50),
            QBTInteractEventActionGoToTarget, gate);
    linkTap(*addButton(*kinds, QStringLiteral("Back"), QBTButtonStyleUIFilled, 90), QBTInteractEventActionGoBack,
            nullptr);
    addButton(*kinds, QStringLiteral("Spot"), QBTButtonStyleHotSpot, 130);
    // Its text holds a quote and a line break, and its content is replaced from the headline slot.
    auto title = place<QBTExpandingTextClip>(*kinds, QStringLiteral("title"), 170, 10, QSizeF(140, 40));
    title->textNode()->setText(QStringLiteral("Harbour \"master\"\nsecond line"));
    title->saveTextsToLocalizationSheet();
    title->setUpdatesContentFromDataSlot(true);
    title->setContentUpdateSourceDataSlot(headline);
    auto fixed = place<QBTFixedTextClip>(*kinds, QStringLiteral("fixed"), 170, 60, QSizeF(140, 30));
    fixed->textNode()->setText(QStringLiteral("Fixed"));
    fixed->saveTextsToLocalizationSheet();
    // This note both saves its content to the headline slot and takes its content from it.
    auto editable = place<QBTEditableTextClipBase>(*kinds, QStringLiteral("note"), 170, 100, QSizeF(140, 30));
    editable->setPlaceholderText(QStringLiteral("Your note"));
    editable->setSavesContentToDataSlot(true);
    editable->setContentUpdateSourceDataSlot(headline);
    place<QBTTextFieldClip>(*kinds, QStringLiteral("field"), 170, 140, QSizeF(140, 30))
        ->setPlaceholderText(QStringLiteral("Name"));
    place<QBTTextAreaClip>(*kinds, QStringLiteral("notes"), 180, 250, QSizeF(130, 60))
        ->setPlaceholderText(QStringLiteral("Anything else?"));
    setShapes(*place<QBTGraphicClip>(*kinds, QStringLiteral("badge"), 20, 180, QSizeF(120, 60)));
    auto photo = place<QBTImageClip>(*kinds, QStringLiteral("photo"), 20, 250, QSizeF(64, 64));
    setPicture(*photo, 64);
    // A 32-pixel picture in a 64-point element, with pinch enabled on top of the plain image.
    auto zoomed = place<QBTImageClip>(*kinds, QStringLiteral("zoomed"), 100, 250, QSizeF(64, 64));
    setPicture(*zoomed, 32);
    zoomed->setEnabledInteractions(QBTTouchInteractionPinch);
    auto map = place<QBTMapViewClip>(*kinds, QStringLiteral("map"), 20, 320, QSizeF(140, 90));
    map->setDefaultMapPositionLat(60.17);
    map->setDefaultMapPositionLon(24.94);
    place<QBTPatternClip>(*kinds, QStringLiteral("pattern"), 170, 320, QSizeF(60, 60));
    place<QBTCardClip>(*kinds, QStringLiteral("card"), 240, 320, QSizeF(60, 60));
    place<QBTVideoClip>(*kinds, QStringLiteral("movie"), 170, 390, QSizeF(120, 70))->setLoopVideo(true);
    // Applied here, and again once the web element has been added below.
    kinds->applyClipsToPatch();

    // A tab bar to the screen of kinds and to the pages.
    linkTap(*addButton(*tabs, QStringLiteral("Kinds"), QBTButtonStyleTitleAndIcon, 10),
            QBTInteractEventActionGoToTarget, kinds);
    linkTap(*addButton(*tabs, QStringLiteral("Pages"), QBTButtonStyleTitleAndIcon, 50),
            QBTInteractEventActionGoToTarget, pages);
    tabs->applyClipsToPatch();
    pages->applyClipsToPatch();
    gate->applyClipsToPatch();

    // Last (so the tags drawn before stay as they were): a web page on the screen of kinds, whose address a
    // button changes and the headline slot replaces.
    auto web = place<QBTWebViewClip>(*kinds, QStringLiteral("web"), 20, 470, QSizeF(140, 80));
    web->setWebURL(QUrl(QStringLiteral("https://example.com/tides?port=north")));
    web->setUpdatesContentFromDataSlot(true);
    web->setContentUpdateSourceDataSlot(headline);
    // The action the button triggers is the last custom action the web element publishes.
    const auto setURL = web->publishedCustomInteractEventActions().last();
    const auto southPage = addButton(*kinds, QStringLiteral("South page"), QBTButtonStyleText, 560);
    // The argument is the new address, and it holds a space and quotes.
    linkTap(*southPage, QBTInteractEventActionElementAction, setURL)
        ->setArgumentObject(QStringLiteral("https://example.com/tides?port=south \"old\""));
    kinds->applyClipsToPatch();

    // The root is connected only when it has a prime input.
    if (root.primeInput())
        root.primeInput()->connectToOutput(kinds->primeOutput());
    // The license key is given as an empty string, and no expansion file is made.
    document->setExportSettings({
        {kQBTExportSettingExportForIOS, true},
        {kQBTExportSettingIOSBundleId, QStringLiteral("com.example.everykind")},
        {kQBTExportSettingIOSBundleVersion, QStringLiteral("2.1")},
        {kQBTExportSettingExportForAndroid, true},
        {kQBTExportSettingAndroidPackageName, QStringLiteral("com.example.everykind")},
        {kQBTExportSettingAndroidVersionCode, QStringLiteral("3")},
        {kQBTExportSettingAndroidVersionName, QStringLiteral("2.1")},
        {kQBTExportSettingAndroidCreateExpansionFile, false},
        {kQBTExportSettingAndroidAppLicenseKey, QString()},
    });
    return document;
}

} // namespace

// Exports the bundled sample as it was read, with no document path.
TEST_F(ExportGolden, TheBundledSample)
{
    const QString path = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");
    QBTDocument document;
    ZWError error;
    // Without the document there is nothing to export, so the test stops here.
    ASSERT_TRUE(document.readFromPath(path, QStringLiteral("plinth"), &error)) << error.description.toStdString();
    // Each comparison gives a report of the files that differ; an empty report means every file
    // matched.
    EXPECT_EQ(PlinthCompareGoldenFiles(QStringLiteral("exports/sample"), exportBoth(document, QString())).toStdString(),
              "");
}

TEST_F(ExportGolden, AProjectOfEveryKindAndItsPackage)
{
    const std::shared_ptr<QBTDocument> document = makeEveryKindProject();
    // The package goes in the fixture's temporary folder and is removed with it.
    const QString package = scratch.filePath(QStringLiteral("EveryKind.plinth"));
    ZWError error;
    ASSERT_TRUE(document->writeToPath(package, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
        << error.description.toStdString();
    // The map element keeps the path of its placeholder picture, which lies in the resources of the build.
    QMap<QString, QByteArray> files = PlinthFilesBelow(package);
    // Replacing the build's resource path with a placeholder keeps the package files the same on
    // any checkout.
    for (QByteArray& bytes : files)
        bytes.replace(QByteArrayLiteral(PLINTH_RESOURCE_DIR), QByteArrayLiteral("{{PLINTH_RESOURCE_DIR}}"));
    EXPECT_EQ(PlinthCompareGoldenFiles(QStringLiteral("exports/every-kind-package"), files).toStdString(), "");
    // The same document is exported after saving, so the package and the exports describe one
    // project.
    EXPECT_EQ(
        PlinthCompareGoldenFiles(QStringLiteral("exports/every-kind"), exportBoth(*document, QString())).toStdString(),
        "");
}
