/*
 * Tests QBTDocument and QBTDocumentAsset through Google Test, covering a new document's state,
 * screen deletion, transient replacement, frame and focus propagation, default screen formats, tag
 * allocation, asset lists and asset objects, copy naming, revert, screenshot export and export
 * font filtering. The test doubles write what they are told into one shared event list, and each
 * test compares that list with the order it expects. SetUp registers the types, installs a start
 * screen maker and clears the list. TearDown resets the global factories and makers to nullptr, so
 * no test leaves its doubles installed for the next one.
 */
#include "KMPixelBuffer.h"
#include "PlinthArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTDocumentServices.h"
#include "QBTFragment.h"
#include "QBTFragmentStartScreenMaker.h"
#include "QBTScreenTypes.h"
#include "VivuPlayer.h"
#include "ZWBatchPrompter.h"
#include "ZWClassRegistry.h"
#include "ZWFontConfiguration.h"
#include "ZWJSContainer.h"
#include "ZWJSPatchEnvironment.h"
#include "ZWJSValue.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWUndoManager.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the doubles below were told, in order.
QStringList& events()
{
    // Function-local static, so every double and every test shares one list; it outlives each
    // test, which is why DocumentTest::SetUp clears it.
    static QStringList list;
    return list;
}

// Screen double, registered in SetUp both under its own name and under the alias
// "QBTSequenceFragment", so a class lookup by that alias yields this recorder.
class DocTestFragment : public QBTFragment {
    ZW_OBJECT(DocTestFragment, QBTFragment)
public:
    // Logs "did exit <name>" once a clip has left focus; the focus test expects this entry right
    // after the clip's own "exit" entry.
    void clipDidExitFocus(const QBTClipBaseElementPtr& clip) override
    {
        events().append(QStringLiteral("did exit ") + clip->name());
    }
};
ZW_DEFINE_CLASS(DocTestFragment, QBTFragment)

class DocTestClip : public QBTClipBaseElement {
    // Clip double that logs its focus hooks as "enter"/"exit" plus its name, and each time update
    // as "time" plus the frame.
    ZW_OBJECT(DocTestClip, QBTClipBaseElement)
public:
    void clipWillEnterFocus() override { events().append(QStringLiteral("enter ") + name()); }
    void clipWillExitFocus() override { events().append(QStringLiteral("exit ") + name()); }
    void applyCurrentTimeToSublayersFromDocument(VivuDocumentTime* document) override
    {
        // -1 stands for a null document, so a call without a document still shows up in the log
        // instead of crashing.
        events().append(QStringLiteral("time %1").arg(document ? document->currentFrame() : -1));
    }
};
ZW_DEFINE_CLASS(DocTestClip, QBTClipBaseElement)

class RecordingWindowController : public ZWWindowController {
public:
    // Tests set this flag directly to act as a sheet attached to the window, which must block
    // replacing a transient document.
    bool sheet = false;
    bool hasAttachedSheet() const override { return sheet; }
};

// A document whose generator answers the scripted values, then repeats the last one.
class ScriptedTagDocument : public QBTDocument {
public:
    // Values the generator answers in order; the last one is kept and repeated, and an empty list
    // falls back to the real generator.
    QList<qint32> draws;
    // Counts every draw, fallbacks included, so a test can check how many attempts one retain
    // needed.
    int drawCount = 0;

protected:
    qint32 drawFromGenerator(qint32 low, qint32 high) override
    {
        ++drawCount;
        if (draws.isEmpty())
            return QBTDocument::drawFromGenerator(low, high);
        // With one value left, first() reads it without removing it, so that value repeats for all
        // later draws.
        return draws.size() > 1 ? draws.takeFirst() : draws.first();
    }
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration runs before every test; the plain fonts test further down calls
        // RegisterProjectTestTypes itself because it has no fixture.
        RegisterProjectTestTypes();
        QBTScreensRegisterTypes();
        ZWClassRegistry::shared().registerClass<DocTestFragment>();
        ZWClassRegistry::shared().registerAlias(QStringLiteral("QBTSequenceFragment"), DocTestFragment::staticClassInfo());
        // The new-document test expects the screen in editing to be named "Start" once this maker
        // is installed.
        QBTAppPatch::setStartScreenMaker(std::make_shared<QBTFragmentStartScreenMaker>());
        events().clear();
    }
    void TearDown() override
    {
        // Resets every global a test may set; the window controller and preview renderer factories
        // are only set by some tests, but they are cleared here for all of them.
        QBTAppPatch::setStartScreenMaker(nullptr);
        ZWDocument::setWindowControllerFactory(nullptr);
        QBTDocumentServices::setPreviewRendererFactory(nullptr);
    }

    // Adds a recording screen with the given orientation support to the app patch. The local
    // shared pointer ends with this function, so the returned raw pointer stays valid only while
    // the app patch holds the node.
    static QBTFragment* addScreen(QBTDocument& doc, const QString& name, bool portrait = true, bool landscape = false)
    {
        auto screen = std::make_shared<DocTestFragment>();
        screen->setName(name);
        screen->setSupportsPortraitLayouts(portrait);
        screen->setSupportsLandscapeLayouts(landscape);
        doc.appPatch()->addNode(screen);
        return screen.get();
    }
};

TEST_F(DocumentTest, NewDocumentEditsStartAndMakesOneWindowController)
{
    int made = 0;
    // The factory counts its calls; calling makeWindowControllers twice must create exactly one
    // controller.
    ZWDocument::setWindowControllerFactory([&](ZWDocument&) {
        ++made;
        return std::make_shared<RecordingWindowController>();
    });
    QBTDocument doc;
    ASSERT_NE(doc.fragmentInEditing(), nullptr);
    EXPECT_EQ(doc.fragmentInEditing()->name(), QStringLiteral("Start"));
    EXPECT_EQ(doc.appPatch()->document(), &doc);
    EXPECT_EQ(doc.player()->document(), &doc);
    EXPECT_FALSE(doc.isTransient());
    EXPECT_TRUE(doc.isFreshFromTemplate());
    EXPECT_TRUE(doc.notExportedYet());
    EXPECT_FALSE(doc.isDocumentEdited());

    // The second call checks that no controller is added when one already exists.
    doc.makeWindowControllers();
    doc.makeWindowControllers();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(doc.windowControllers().size(), 1);
    EXPECT_EQ(doc.windowControllers().first()->document(), &doc);
}

// A screen deleted from the graph while it is edited leaves the document without a screen in editing,
// not with a pointer to the screen that went; deleting another screen changes nothing.
TEST_F(DocumentTest, DeletingTheScreenInEditingLeavesNoneInEditing)
{
    QBTDocument doc;
    QBTFragment* start = doc.fragmentInEditing();
    ASSERT_NE(start, nullptr);
    // Deleting an unrelated screen first shows that only removing the edited screen clears the
    // pointer.
    auto other = std::make_shared<QBTFragment>(QStringLiteral("Other"));
    doc.appPatch()->addNode(other);
    doc.appPatch()->deleteNode(other);
    EXPECT_EQ(doc.fragmentInEditing(), start);
    // sharedAs gives the shared pointer that deleteNode takes.
    doc.appPatch()->deleteNode(start->sharedAs<QBTFragment>());
    EXPECT_EQ(doc.fragmentInEditing(), nullptr);
}

TEST_F(DocumentTest, TransientDocumentIsReplaceableUntilASheetOrAChange)
{
    QBTDocument doc;
    auto controller = std::make_shared<RecordingWindowController>();
    doc.addWindowController(controller);
    doc.setTransient(true);
    // The document counts as replaceable only while it is transient, no controller has a sheet and
    // it is still fresh from its template; each condition is switched off and on again in turn.
    EXPECT_TRUE(doc.isTransientAndCanBeReplaced());
    controller->sheet = true;
    EXPECT_FALSE(doc.isTransientAndCanBeReplaced());
    controller->sheet = false;
    doc.setFreshFromTemplate(false);
    EXPECT_FALSE(doc.isTransientAndCanBeReplaced());
    doc.setFreshFromTemplate(true);

    // A change through the undo manager is counted and clears the transient flag.
    ZWUndoManager* undo = doc.undoManager();
    // With grouping by event off, the explicit begin/end pair forms one group. It counts as one
    // change, and undo() takes that change back, so isDocumentEdited returns to false.
    undo->setGroupsByEvent(false);
    undo->beginUndoGrouping();
    // The undo action does nothing; only its registration matters here.
    undo->registerUndo(&doc, [](const QVariant&) {});
    undo->endUndoGrouping();
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_FALSE(doc.isTransient());
    EXPECT_FALSE(doc.isTransientAndCanBeReplaced());
    undo->undo();
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(DocumentTest, CurrentFrameReachesScriptsAndAnsweringLayersOnce)
{
    QBTDocument doc;
    auto container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    // Installs a tiled patch with a JavaScript container as the edited screen's patch.
    // _recreateJSSandbox then builds the environment whose currentFrame envFrame reads.
    auto scripted = std::make_shared<VivuTiledPatch>(nullptr, container);
    doc.fragmentInEditing()->_setPatch(scripted);
    scripted->_recreateJSSandbox();
    VivuPatch* patch = doc.tiledPatch();
    ASSERT_EQ(patch, scripted.get());
    auto clip = std::make_shared<DocTestClip>();
    patch->addLayer(clip);
    // Reads currentFrame from the patch's JS environment as a string, or "undefined" when the key
    // is unset.
    auto envFrame = [&] {
        ZWJSValuePtr value = patch->jsEnvironment()->jsEnvObject()->propertyForKey(QStringLiteral("currentFrame"));
        return value ? value->stringValue() : QStringLiteral("undefined");
    };

    doc.setCurrentFrame(12);
    EXPECT_EQ(envFrame(), QStringLiteral("12"));
    events().clear();
    // A negative frame clamps to 0: with -5 the document reports 0, the script sees "0" and the
    // clip hears "time 0" exactly once.
    doc.setCurrentFrame(-5);
    EXPECT_EQ(doc.currentFrame(), 0);
    EXPECT_EQ(envFrame(), QStringLiteral("0"));
    EXPECT_EQ(events(), QStringList{QStringLiteral("time 0")});

    // The same frame again calls no script and no layer.
    events().clear();
    // Puts 99 into the script directly. Because setCurrentFrame(0) repeats the current frame, a
    // push would have turned 99 into "0", so reading "99" back proves nothing was sent.
    patch->propagateJSEnvValue(99.0, QStringLiteral("currentFrame"));
    doc.setCurrentFrame(0);
    EXPECT_EQ(envFrame(), QStringLiteral("99"));
    EXPECT_TRUE(events().isEmpty());
}

TEST_F(DocumentTest, FocusRunsExitThenScreenThenEnterHooks)
{
    QBTDocument doc;
    QBTFragment* screen = addScreen(doc, QStringLiteral("Screen"));
    doc.setFragmentInEditing(screen);
    auto first = std::make_shared<DocTestClip>();
    first->setName(QStringLiteral("a"));
    auto second = std::make_shared<DocTestClip>();
    second->setName(QStringLiteral("b"));

    doc.setClipInFocus(first.get());
    // Focusing the same clip again must add no events.
    doc.setClipInFocus(first.get());
    // While a clip is in focus, the document's tiled patch is that clip's subpatch.
    EXPECT_EQ(doc.tiledPatch(), first->subpatch().get());
    doc.setClipInFocus(second.get());
    // Moving focus from a to b runs a's two exit hooks before b's enter hook. Clearing focus exits
    // b and hands the tiled patch back to the screen.
    doc.setClipInFocus(nullptr);
    EXPECT_EQ(events(), (QStringList{"enter a", "exit a", "did exit a", "enter b", "exit b", "did exit b"}));
    EXPECT_EQ(doc.tiledPatch(), screen->tiledPatch().get());
}

TEST_F(DocumentTest, DefaultFormatReachesRootAndEveryScreenWithNotifications)
{
    QBTDocument doc;
    QBTFragment* edited = addScreen(doc, QStringLiteral("Edited"));
    // "Other" supports only landscape and "Neither" supports no orientation; the test expects
    // "Neither" to get no notification.
    QBTFragment* other = addScreen(doc, QStringLiteral("Other"), false, true);
    addScreen(doc, QStringLiteral("Neither"), false, false);
    doc.setFragmentInEditing(edited);
    // Other already has format 7, so its notification reads "7→7".
    other->setScreenFormatInEditing(7);

    QStringList posted;
    // Records each format change as "name old→new". No sender is named, and entries from Start,
    // Edited and Other are all expected.
    ZWNotificationToken formatToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTFragmentScreenFormatInEditingDidChangeNotification, {}, [&](const ZWNotification& n) {
            posted.append(QStringLiteral("%1 %2→%3")
                              .arg(n.objectAs<QBTFragment>()->name())
                              .arg(n.userInfo().value(QStringLiteral("oldValue")).toULongLong())
                              .arg(n.userInfo().value(QStringLiteral("newValue")).toULongLong()));
        });
    // Listens only to this document, so "focus" entries come from doc alone.
    ZWNotificationToken focusToken = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentFocusElementDidChangeNotification, &doc, [&](const ZWNotification&) { posted.append("focus"); });

    doc.setAppDefaultFormatInRootAndFragments(7);
    EXPECT_EQ(doc.appPatch()->rootNode()->defaultScreenFormat(), 7u);
    EXPECT_EQ(edited->defaultScreenFormat(), 7u);
    EXPECT_EQ(other->screenFormatInEditing(), 7u);
    // "Start" first, then the edited screen with the focus notification after it; "Other" is posted
    // although its format did not change; "Neither" takes nothing.
    ASSERT_EQ(posted.size(), 4);
    EXPECT_TRUE(posted[0].startsWith(QStringLiteral("Start ")));
    EXPECT_EQ(posted[1], QStringLiteral("Edited 18→7"));
    EXPECT_EQ(posted[2], QStringLiteral("focus"));
    EXPECT_EQ(posted[3], QStringLiteral("Other 7→7"));
}

TEST_F(DocumentTest, TagsStayInTheirBoundsAndAreNeverAssignedTwice)
{
    QBTDocument doc;
    // Starts from the tags the new project already holds, so they also take part in the duplicate
    // check.
    QList<qint64> taken = doc.assignedTags(); // the new project's own
    // Fills the document to 999 assigned tags. In the loop below, each retain brings the count to
    // 1000 and must still fall within kSmallestTag..kSmallTagBound.
    while (doc.numberOfAssignedTags() < 999)
        taken.append(doc.retainAvailableTag());
    for (int i = 0; i < 50; ++i) {
        const qint64 tag = doc.retainAvailableTag();
        EXPECT_GE(tag, QBTDocument::kSmallestTag);
        EXPECT_LE(tag, QBTDocument::kSmallTagBound);
        EXPECT_FALSE(taken.contains(tag));
        taken.append(tag);
        // Releasing the tag straight away keeps the count at 999 for every pass, so each retain is
        // made from 999.
        doc.releaseTag(tag);
        taken.removeLast();
    }
    EXPECT_EQ(doc.numberOfAssignedTags(), 999);
    // Holding one more tag raises the count to 1000. After that, retains may go above
    // kSmallTagBound, up to kLargeTagBound, and at least one of the 50 must.
    taken.append(doc.retainAvailableTag());
    bool sawLarge = false;
    for (int i = 0; i < 50; ++i) {
        const qint64 tag = doc.retainAvailableTag();
        EXPECT_GE(tag, QBTDocument::kSmallestTag);
        EXPECT_LE(tag, QBTDocument::kLargeTagBound);
        sawLarge = sawLarge || tag > QBTDocument::kSmallTagBound;
    }
    EXPECT_TRUE(sawLarge);
    // The set has as many members as the list only if no tag in taken was given out twice.
    EXPECT_EQ(QSet<qint64>(taken.begin(), taken.end()).size(), taken.size());
}

TEST_F(DocumentTest, RepeatedDrawsOfAssignedTagsStillGiveAFreeTag)
{
    ScriptedTagDocument doc;
    const qsizetype projectTags = doc.numberOfAssignedTags();
    // The first draw, 9000, is free and is returned as it stands.
    doc.draws = {9000};
    EXPECT_EQ(doc.retainAvailableTag(), 9000);
    // The generator now answers only 9000: after every draw hit, the next free tag is taken.
    doc.drawCount = 0;
    const qint64 next = doc.retainAvailableTag();
    EXPECT_EQ(next, 9001);
    EXPECT_EQ(doc.drawCount, QBTDocument::kMaximumTagDraws);
    // A tag at the top of the range wraps to the bottom.
    doc.draws = {qint32(QBTDocument::kSmallTagBound)};
    EXPECT_EQ(doc.retainAvailableTag(), QBTDocument::kSmallTagBound);
    EXPECT_EQ(doc.retainAvailableTag(), QBTDocument::kSmallestTag);

    // Released tags come back; 0 is ignored silently, a foreign tag is logged.
    ZWLogCapture log;
    doc.releaseTag(9000);
    // Releasing 0 is silently ignored: neither release writes a log line.
    doc.releaseTag(0);
    EXPECT_TRUE(log.lines().isEmpty());
    // 9000 was released, so a draw of 9000 is accepted again.
    doc.draws = {9000};
    EXPECT_EQ(doc.retainAvailableTag(), 9000);
    doc.releaseTag(12345);
    EXPECT_TRUE(log.contains(QStringLiteral(": tag 12345 is not from this document")));
    // Four tags are still held: 9000 (retained again), 9001, kSmallTagBound and kSmallestTag. The
    // foreign 12345 changed nothing.
    EXPECT_EQ(doc.numberOfAssignedTags(), projectTags + 4);
}

TEST_F(DocumentTest, AssetListOperations)
{
    struct Case {
        const char* name;
        std::function<void(QBTDocument&, QList<QBTDocumentAssetPtr>&)> act;
        QList<int> order; // indexes into the four assets made first
    };
    // The expected orders show that a move index counts positions before the asset is taken out:
    // a[0] moved to 3 gives 1,2,0,3, and a[3] to 0 gives 3,0,1,2. Adding an asset that is already
    // listed and moving an unlisted one leave the order unchanged. Deleting nullptr logs a line
    // containing ", tag 0, 0".
    const QList<Case> cases = {
        {"move first to 3", [](QBTDocument& d, auto& a) { d.moveDocumentAsset(a[0], 3); }, {1, 2, 0, 3}},
        {"move last to 0", [](QBTDocument& d, auto& a) { d.moveDocumentAsset(a[3], 0); }, {3, 0, 1, 2}},
        {"add twice", [](QBTDocument& d, auto& a) { d.addDocumentAsset(a[1]); }, {0, 1, 2, 3}},
        {"move foreign", [](QBTDocument& d, auto&) { d.moveDocumentAsset(std::make_shared<QBTDocumentAsset>(), 0); },
         {0, 1, 2, 3}},
        {"delete second", [](QBTDocument& d, auto& a) { d.deleteDocumentAsset(a[1]); }, {0, 2, 3}},
        {"delete nil", [](QBTDocument& d, auto&) { d.deleteDocumentAsset(nullptr); }, {0, 1, 2, 3}},
    };
    // Each case runs on a new document with four new assets, so no case sees another's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTDocument doc;
        QList<QBTDocumentAssetPtr> assets;
        for (int i = 0; i < 4; ++i) {
            assets.append(std::make_shared<QBTDocumentAsset>());
            doc.addDocumentAsset(assets.last());
        }
        // The baseline is taken after the four adds. Only "delete second" may lower the count, by
        // one, so deletion gives back the asset's tag and no other case does.
        const qsizetype tags = doc.numberOfAssignedTags();
        ZWLogCapture log;
        c.act(doc, assets);
        QList<int> order;
        for (const QBTDocumentAssetPtr& asset : doc.documentAssetList())
            order.append(int(assets.indexOf(asset)));
        EXPECT_EQ(order, c.order);
        if (QByteArray(c.name) == "delete nil") {
            EXPECT_TRUE(log.contains(QStringLiteral(", tag 0, 0")));
        }
        EXPECT_EQ(doc.numberOfAssignedTags(), tags - (QByteArray(c.name) == "delete second" ? 1 : 0));
    }

    // An inserted asset keeps its tag, 0 included.
    QBTDocument doc;
    auto untagged = std::make_shared<QBTDocumentAsset>();
    // insertDocumentAsset leaves the asset's tag as given, even 0.
    doc.insertDocumentAsset(untagged, 0);
    EXPECT_EQ(untagged->tag(), 0);
    EXPECT_EQ(doc.documentAssets().size(), 1);
}

TEST_F(DocumentTest, AssetTitlesInfoAndArchive)
{
    QBTDocumentAsset image;
    image.setDocumentAssetType(VivuDocumentAssetTypeImage);
    EXPECT_EQ(image.displayTitle(), QStringLiteral("Image asset: (No export name)"));
    const QBTAssetInfoLine empty = image.displayShortInfoString();
    EXPECT_EQ(empty.text, QStringLiteral("No value"));
    ASSERT_TRUE(empty.color.has_value());
    // A missing value is shown in black at half alpha.
    EXPECT_EQ(*empty.color, ZWColor::colorWithWhite(0.0, 0.5));
    QImage pixels(3, 2, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    // A 3x2 image wrapped as a pixel buffer becomes the asset object; the short info then reports
    // its size in pixels.
    image.setAssetObject(ZWKMPixelBuffer::createWithKMPixelBuffer(KMPixelBufferCreateFromNSBitmapImageRep(pixels, nullptr), false));
    EXPECT_EQ(image.displayShortInfoString().text, QStringLiteral("Size 3 x 2 px"));

    auto text = std::make_shared<QBTDocumentAsset>();
    text->setDocumentAssetType(VivuDocumentAssetTypeJSONText);
    text->setExportName(QStringLiteral("data"));
    text->setAssetValue(QStringLiteral("[1, 2]"));
    EXPECT_EQ(text->displayTitle(), QStringLiteral("JSON text asset: data"));
    // "[1, 2]" is six characters long, and the text asset reports its length.
    EXPECT_EQ(text->displayShortInfoString().text, QStringLiteral("6 characters"));
    EXPECT_EQ(VivuDisplayStringFromDocumentAssetType(768), QStringLiteral("Torvix effect"));
    // A type number with no display string falls back to "(Type: n)".
    EXPECT_EQ(VivuDisplayStringFromDocumentAssetType(5), QStringLiteral("(Type: 5)"));

    EXPECT_EQ(QBTDocumentAsset::documentAssetTypeForClass(ZWKMPixelBuffer::staticClassInfo()), 256u);
    // A class that is not an asset object, here the clip double, is expected to map to 1.
    EXPECT_EQ(QBTDocumentAsset::documentAssetTypeForClass(DocTestClip::staticClassInfo()), 1u);

    // Round trips: without name and object both stay empty; a text comes back.
    auto bare = std::make_shared<QBTDocumentAsset>();
    bare->setTag(9001);
    // PlinthRoundTrip writes the asset out and reads it back. The tag survives, an unset export
    // name stays null rather than empty, and an unset value stays invalid.
    auto bareCopy = PlinthRoundTrip<QBTDocumentAsset>(bare);
    ASSERT_TRUE(bareCopy);
    EXPECT_EQ(bareCopy->tag(), 9001);
    EXPECT_TRUE(bareCopy->exportName().isNull());
    EXPECT_FALSE(bareCopy->assetValue().isValid());
    auto textCopy = PlinthRoundTrip<QBTDocumentAsset>(text);
    ASSERT_TRUE(textCopy);
    EXPECT_EQ(textCopy->assetValue().toString(), QStringLiteral("[1, 2]"));
    EXPECT_EQ(textCopy->documentAssetType(), VivuDocumentAssetTypeJSONText);
}

TEST_F(DocumentTest, AssetLoadsItsObjectFromAFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds the UTF-8 bytes, so comparing with fromUtf8 checks that the text is decoded
    // as UTF-8.
    file.write("héllo");
    file.close();
    QBTDocumentAsset text;
    text.setDocumentAssetType(VivuDocumentAssetTypeText);
    EXPECT_TRUE(text.loadAssetObjectFromPath(file.fileName()));
    EXPECT_EQ(text.assetValue().toString(), QString::fromUtf8("héllo"));
    // A failed load returns false and keeps the value from the earlier load.
    EXPECT_FALSE(text.loadAssetObjectFromPath(dir.filePath("missing.txt")));
    EXPECT_EQ(text.assetValue().toString(), QString::fromUtf8("héllo"));

    QBTDocumentAsset effect;
    effect.setDocumentAssetType(VivuDocumentAssetTypeEffectGraph);
    // An effect graph asset refuses a plain text file, and its value stays invalid.
    EXPECT_FALSE(effect.loadAssetObjectFromPath(file.fileName()));
    EXPECT_FALSE(effect.assetValue().isValid());

    QImage pixels(4, 5, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(dir.filePath("p.png")));
    QBTDocumentAsset image;
    image.setDocumentAssetType(VivuDocumentAssetTypeImage);
    EXPECT_TRUE(image.loadAssetObjectFromPath(dir.filePath("p.png")));
    EXPECT_EQ(image.displayShortInfoString().text, QStringLiteral("Size 4 x 5 px"));
}

TEST(QBTIncrementedNameForCopy, NumbersTheCopy)
{
    // A name without a number gets " 2", a trailing number goes up by one ("Screen 7" → "Screen
    // 8"), and a trailing space is dropped before counting ("Screen 9 " → "Screen 10").
    const QList<std::pair<QString, QString>> cases = {
        {"Screen", "Screen 2"}, {"Screen 7", "Screen 8"}, {"Item 1 2", "Item 13"}, {"12", " 13"}, {"Screen 9 ", "Screen 10"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(QBTIncrementedNameForCopy(name), expected) << name.toStdString();
    // With the suffix " copy", a name that already ends in it gets " 2" after it, while any other
    // name gets the suffix appended and keeps its number as text.
    EXPECT_EQ(QBTIncrementedNameForCopy(QStringLiteral("Screen copy"), QStringLiteral(" copy")), QStringLiteral("Screen copy 2"));
    EXPECT_EQ(QBTIncrementedNameForCopy(QStringLiteral("Screen 3"), QStringLiteral(" copy")), QStringLiteral("Screen 3 copy"));
}

TEST_F(DocumentTest, RevertAttachesTheControllersAgainAlsoAfterAFailure)
{
    QBTDocument doc;
    auto controller = std::make_shared<RecordingWindowController>();
    doc.addWindowController(controller);
    ZWLogCapture log;
    ZWError error;
    // The package reader has not been given to the document yet: reading fails.
    EXPECT_FALSE(doc.revertToContentsOfPath(QStringLiteral("/nonexistent/p.plinth"), QStringLiteral("plinth"), &error));
    EXPECT_FALSE(error.isNull());
    // Even after the read fails, the controller points at the document again. The log shows the
    // clearing, the revert attempt and the end with result 0.
    EXPECT_EQ(controller->document(), &doc);
    EXPECT_TRUE(log.contains(QStringLiteral(", will clear doc, window controllers: ")));
    EXPECT_TRUE(log.contains(QStringLiteral(", will do revert")));
    EXPECT_TRUE(log.contains(QStringLiteral(" done, result 0, window controllers: ")));
}

// --- screenshots

// Renders each screen in each format as a flat colour made from the screen's name and the format.
class ColourPreviewRenderer : public QBTFragmentPreviewRendering {
public:
    // The colour depends on the format and on the length of the name only. "One" and "Two" are the
    // same length, so in one format their images are equal, and the pixel check tells formats
    // apart, not screens.
    static QImage imageFor(const QString& screen, QBTMobileScreenFormat format)
    {
        QImage image(8, 6, QImage::Format_ARGB32);
        // The highest format checked, 24, gives red 240, still within QColor's 0–255 range.
        image.fill(QColor(int(format) * 10, screen.size() * 20, 200));
        return image;
    }
    // Optional hook run before each render, so a test can act at the moment a screen is drawn.
    std::function<void(QBTFragment*, QBTMobileScreenFormat)> onRender;
    QSize maxSize;
    void setPixelBufferMaxSize(QSize size) override { maxSize = size; }
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat format) override
    {
        if (onRender)
            onRender(fragment, format);
        return KMPixelBufferCreateFromNSBitmapImageRep(imageFor(fragment->name(), format), nullptr);
    }
};

class ScreenshotTest : public DocumentTest {
protected:
    // Temporary base folder; the folder override in SetUp makes all screenshot output land under
    // it.
    QTemporaryDir root;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    // Keeps the batch prompter installed for the test, so reveals and alerts are recorded instead
    // of shown; TearDown drops it first.
    std::unique_ptr<ZWPrompter::Scope> scope;
    std::function<void(QBTFragment*, QBTMobileScreenFormat)> onRender;

    void SetUp() override
    {
        DocumentTest::SetUp();
        ZWPlatformFolders::setBaseFolderOverride(root.path());
        scope = std::make_unique<ZWPrompter::Scope>(prompter);
        // The factory captures this and copies onRender each time it makes a renderer, so a test
        // must set onRender before calling createScreenshots.
        QBTDocumentServices::setPreviewRendererFactory([this] {
            auto renderer = std::make_unique<ColourPreviewRenderer>();
            renderer->onRender = onRender;
            return renderer;
        });
    }
    void TearDown() override
    {
        scope.reset();
        ZWPlatformFolders::setBaseFolderOverride(QString());
        DocumentTest::TearDown();
    }

    // A project with "Start" removed and two portrait screens, tablets off.
    void makeTwoScreens(QBTDocument& doc)
    {
        // The screen in editing is cleared before every screen is deleted.
        doc.setFragmentInEditing(nullptr);
        for (const TBNNodePtr& node : doc.appPatch()->fragments())
            doc.appPatch()->deleteNode(node);
        addScreen(doc, QStringLiteral("One"));
        addScreen(doc, QStringLiteral("Two"));
        // Tablet layouts are off, which limits the output to the phone device folders checked
        // below.
        doc.appPatch()->rootNode()->setSupportsTabletLayouts(false);
    }

    QStringList filesUnder(const QString& path)
    {
        QStringList files;
        // Lists every file, hidden ones too, in all subfolders, as sorted paths relative to path,
        // so a test can see every file that was written.
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(path).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

TEST_F(ScreenshotTest, WritesOnePngPerScreenAndDevice)
{
    QBTDocument doc;
    makeTwoScreens(doc);
    doc.appPatch()->rootNode()->setAppDisplayName(QStringLiteral("App"));
    ZWNotificationToken focus = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentFocusElementDidChangeNotification, &doc, [](const ZWNotification&) { events().append("focus"); });
    doc.createScreenshots();

    // Output goes to Documents, the app's folder and Screenshots under the base folder, then to
    // "<display name> (Untitled)".
    const QString target = root.path() + QStringLiteral("/Documents/Gorvane Zavira/Screenshots/App (Untitled)");
    const QStringList devices = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Nine device folders, none with " Landscape", since both screens are portrait only; each
    // folder holds one PNG per screen.
    EXPECT_EQ(devices.size(), 9);
    for (const QString& device : devices) {
        EXPECT_FALSE(device.endsWith(QStringLiteral(" Landscape"))) << device.toStdString();
        EXPECT_EQ(QDir(target + "/" + device).entryList(QDir::Files).size(), 2);
    }
    // Pixels equal what the renderer drew, format by format.
    for (QBTMobileScreenFormat format : {10, 12, 8, 2, 4, 6, 18, 20, 24}) {
        // Device folder names have '/' replaced by a space, so a device name cannot add a folder
        // level.
        QString device = QBTLocalizedDeviceNameForMobileScreenFormat(format).replace('/', ' ');
        for (const QString& screen : {QStringLiteral("One"), QStringLiteral("Two")}) {
            QImage written(target + "/" + device + "/" + screen + ".png");
            ASSERT_FALSE(written.isNull()) << device.toStdString();
            EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32),
                      ColourPreviewRenderer::imageFor(screen, format));
        }
    }
    // A successful run reveals the target folder once and posts the focus notification once.
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].kind, ZWBatchPrompter::Record::Kind::Reveal);
    EXPECT_EQ(prompter->records()[0].path, target);
    EXPECT_EQ(events(), QStringList{"focus"});
}

TEST_F(ScreenshotTest, AFailedWriteEndsTheRunWithAnAlert)
{
    QBTDocument doc;
    makeTwoScreens(doc);
    int renders = 0;
    // The first file's path is taken by a folder, so its write fails.
    onRender = [&](QBTFragment* fragment, QBTMobileScreenFormat format) {
        if (renders++ == 0) {
            const QString device = QBTLocalizedDeviceNameForMobileScreenFormat(format).replace('/', ' ');
            QDir().mkpath(root.path() + "/Documents/Gorvane Zavira/Screenshots/" +
                          doc.appPatch()->rootNode()->appDisplayName() + " (Untitled)/" + device + "/" +
                          fragment->name() + ".png");
        }
    };
    ZWLogCapture log;
    doc.createScreenshots();
    // Only one render happens: the first failed write ends the run before any other screen is
    // drawn.
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(log.contains(QStringLiteral(": could not write file (")));
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWBatchPrompter::Record& alert = prompter->records()[0];
    EXPECT_EQ(alert.kind, ZWBatchPrompter::Record::Kind::Alert);
    EXPECT_EQ(alert.alert.messageText, QStringLiteral("Error creating screenshots."));
    EXPECT_EQ(alert.alert.buttons, QStringList{"Ok"});
    EXPECT_FALSE(alert.alert.informativeText.isEmpty());
}

TEST_F(ScreenshotTest, HostileNamesStayInsideTheScreenshotsFolder)
{
    QBTDocument doc;
    makeTwoScreens(doc);
    // A display name of "../../x" and a screen named ".." must not lead anywhere outside; every
    // file must fall under Screenshots, and no "x" may appear at the root.
    doc.appPatch()->rootNode()->setAppDisplayName(QStringLiteral("../../x"));
    doc.appPatch()->fragments()[0]->setName(QStringLiteral(".."));
    doc.createScreenshots();
    const QStringList everything = filesUnder(root.path());
    ASSERT_FALSE(everything.isEmpty());
    for (const QString& file : everything)
        EXPECT_TRUE(file.startsWith(QStringLiteral("Documents/Gorvane Zavira/Screenshots/"))) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/x"));
    EXPECT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records()[0].kind, ZWBatchPrompter::Record::Kind::Reveal);
}

} // namespace

namespace {

TEST(QBTDocumentFonts, OffersInstalledFamiliesTheExportAccepts)
{
    RegisterProjectTestTypes();
    QBTDocument doc;
    EXPECT_TRUE(doc.fontFamiliesSupportedByExportTarget().isEmpty()); // no export check installed
    const QStringList installed = ZWFontConfiguration::availableFontFamilies();
    ASSERT_TRUE(installed.contains(QStringLiteral("DejaVu Sans")));
    QStringList asked;
    // The check accepts only DejaVu Sans, and asked records each family the document queries.
    QBTDocumentServices::setExportFontCheck([&](const QString& family) {
        asked.append(family);
        return family == QStringLiteral("DejaVu Sans");
    });
    EXPECT_EQ(doc.fontFamiliesSupportedByExportTarget(), QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_FALSE(asked.isEmpty());
    // Families are expected to be queried in case-insensitive alphabetical order.
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    // Removes the global check so later tests see none installed again.
    QBTDocumentServices::setExportFontCheck(nullptr);
}

} // namespace
