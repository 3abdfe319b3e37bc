/*
 * Covers the project's smaller node classes and one whole-graph save: data slots, data sheets,
 * switches, asset folders, user nodes and local data sheets. Each node is checked for the archive
 * keys it writes only when set, for what its copies share or keep apart, and for how it reacts
 * when a node it points at is deleted. Switch tests fix the target-id rules: ids stay unique,
 * screens attach only to listed ids, a rename carries the screen along, and decoding repairs
 * repeated or unknown ids with a log line. The last test saves a graph holding each kind as a
 * project package with side files, and expects reopening and saving again to give the same bytes.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthProjectArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAssetFolderNode.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTHelpBubbleNode.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTScreenStylesNode.h"
#include "QBTUserNode.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class ProjectNodes : public ::testing::Test {
protected:
    void SetUp() override { RegisterProjectTestTypes(); }
};


// A 3x2 picture, opaque green with one half-transparent red pixel at (1,1), so a round trip that
// lost alpha or a pixel would not compare equal.
QImage smallPicture()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    image.setPixel(1, 1, qRgba(250, 0, 0, 128));
    return image;
}

} // namespace

// --- data slot

TEST_F(ProjectNodes, DataSlotArchivesItsValueOnlyWhenItHasOne)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("title"));
    EXPECT_EQ(slot->displayName(), QStringLiteral("Data Slot"));
    const QByteArray data = PlinthArchive(slot);
    // A new slot writes QBT::obj, holding its empty text, but no comment key because it has none.
    EXPECT_TRUE(data.contains("QBT::obj"));
    EXPECT_FALSE(data.contains("QBT::userComment"));
    const auto read = PlinthUnarchiveAs<QBTDataSlotNode>(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->slotType(), QBTDataSlotValue::kQBTDataSlotTypeText);
    EXPECT_FALSE(read->runtimeLocalPersistenceEnabled());
    // The read value is an empty QString variant, not an invalid one; the type check makes that
    // explicit.
    EXPECT_EQ(read->objectValue(), QVariant(QString()));
    EXPECT_EQ(read->objectValue().typeId(), QMetaType::QString);
    EXPECT_TRUE(read->userComment().isNull());

    slot->setSlotType(QBTDataSlotValue::kQBTDataSlotTypeImage);
    slot->setRuntimeLocalPersistenceEnabled(true);
    slot->setUserComment(QStringLiteral("shown on top"));
    slot->setObjectValue(QStringLiteral("Hello"));
    // Every archived field is changed from its default first, so the round trip shows each one is
    // kept.
    const auto full = PlinthRoundTrip<QBTDataSlotNode>(slot);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->slotType(), QBTDataSlotValue::kQBTDataSlotTypeImage);
    EXPECT_TRUE(full->runtimeLocalPersistenceEnabled());
    EXPECT_EQ(full->userComment(), QStringLiteral("shown on top"));
    EXPECT_EQ(full->objectValue(), QVariant(QStringLiteral("Hello")));

    // Without "QBT::obj" the slot has no value at all, not the empty text of a new slot.
    const auto bare = PlinthReadArchiveWrittenAs<QBTDataSlotNode>(
        QStringLiteral("QBTDataSlotNode"), [](ZWCoder& coder) { coder.encodeInt64(0, QStringLiteral("QBT::dataType")); });
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->objectValue().isValid());
}

TEST_F(ProjectNodes, DataSlotCopiesHaveTheirOwnValueAndOneDescriptor)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    slot->setObjectValue(QStringLiteral("first"));
    slot->setUserComment(QStringLiteral("note"));
    // The copy takes name and comment, but its value is its own: setting it leaves the original at
    // "first".
    auto copy = std::dynamic_pointer_cast<QBTDataSlotNode>(slot->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("slot"));
    EXPECT_EQ(copy->userComment(), QStringLiteral("note"));
    copy->setObjectValue(QStringLiteral("second"));
    EXPECT_EQ(slot->objectValue(), QVariant(QStringLiteral("first")));

    // For both text and image types, the slot offers one descriptor, unnamed and owned by the slot
    // itself.
    for (qint64 type : {QBTDataSlotValue::kQBTDataSlotTypeText, QBTDataSlotValue::kQBTDataSlotTypeImage}) {
        slot->setSlotType(type);
        const auto descriptors = slot->dataSlotDescriptors();
        ASSERT_EQ(descriptors.size(), 1);
        EXPECT_EQ(descriptors[0]->owner(), slot);
        EXPECT_TRUE(descriptors[0]->name().isEmpty());
    }
}

// A slot's and a sheet's scene tag is kept in its archive (only once it has one) and left out of copies.
TEST_F(ProjectNodes, SlotsAndSheetsKeepTheirTagInTheirArchiveNotInCopies)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("sheet"));
    EXPECT_FALSE(PlinthArchive(slot).contains("QBT::tag"));
    EXPECT_FALSE(PlinthArchive(sheet).contains("QBT::tag"));
    // Slot and sheet get different tags, so a swap or loss on reading would show.
    slot->setTag(90001);
    sheet->setTag(90002);
    const auto readSlot = PlinthRoundTrip<QBTDataSlotNode>(slot);
    const auto readSheet = PlinthRoundTrip<QBTDataSheetNode>(sheet);
    ASSERT_TRUE(readSlot);
    ASSERT_TRUE(readSheet);
    // Read back through the key path, the tag comes out as a qint64 variant.
    EXPECT_EQ(readSlot->valueForKey(QStringLiteral("tag")), QVariant(qint64(90001)));
    EXPECT_EQ(readSheet->tag(), 90002);
    const auto slotCopy = std::dynamic_pointer_cast<QBTDataSlotNode>(slot->copyObject());
    const auto sheetCopy = std::dynamic_pointer_cast<QBTDataSheetNode>(sheet->copyObject());
    ASSERT_TRUE(slotCopy);
    ASSERT_TRUE(sheetCopy);
    EXPECT_EQ(slotCopy->tag(), 0) << "two slots of one document never share a tag";
    EXPECT_EQ(sheetCopy->tag(), 0);
    EXPECT_FALSE(slot->setValueForKey(5, QStringLiteral("tag"))) << "only the document hands tags out";
    EXPECT_EQ(slot->tag(), 90001);
    // A node made where a tagged one was freed starts without a tag.
    slot.reset();
    auto next = std::make_shared<QBTDataSlotNode>(QStringLiteral("next"));
    EXPECT_EQ(next->tag(), 0);
}

// --- switch

TEST_F(ProjectNodes, SwitchTargetsAreAddedRenamedAndRemovedKeepingIdsUnique)
{
    auto a = std::make_shared<TestScreenNode>(QStringLiteral("A"));
    auto b = std::make_shared<TestScreenNode>(QStringLiteral("B"));
    QBTSwitchNode sw(QStringLiteral("router"));
    EXPECT_EQ(sw.displayName(), QStringLiteral("Switch"));
    EXPECT_EQ(sw.primeInput()->name(), QStringLiteral("target links"));
    EXPECT_EQ(sw.primeOutput()->name(), QStringLiteral("dynamic link"));
    EXPECT_TRUE(sw.primeOutput()->typeKey().isNull());

    ZWLogCapture log;
    // The exact line logged for adding target_0 a second time; the count below expects it once, so
    // the first add logs nothing.
    const QString duplicate = QStringLiteral("switch 'router' already has target specified for id 'target_0'");
    sw.addTargetId(QStringLiteral("target_0"));
    sw.addTargetId(QStringLiteral("target_1"));
    sw.addTargetId(QStringLiteral("target_0"));
    EXPECT_EQ(sw.targetIds(), (QStringList{"target_0", "target_1"}));
    EXPECT_EQ(log.count(duplicate), 1);
    sw.setFragmentForTargetId(a, QStringLiteral("target_0"));
    sw.setFragmentForTargetId(a, QStringLiteral("target_1"));
    sw.setFragmentForTargetId(b, QStringLiteral("unknown")); // not a target: refused
    // A is linked under both ids yet listed once, and B, refused for an unknown id, is absent.
    EXPECT_EQ(sw.linkedFragments(), QList<QBTProjectNodePtr>{a});
    EXPECT_EQ(sw.fragmentForTargetId(QStringLiteral("unknown")), nullptr);

    struct Rename {
        qint64 index;
        QString newId;
        bool answer;
        QStringList ids;
    };
    // Each row gives an index, a new id, the expected return and the ids afterwards. Traced:
    // renaming index 0 to its own id succeeds with no change. Index 1 to target_0 fails because
    // index 0 holds it. Index 0 to "first" moves A's screen to the new id. Index 5 is out of
    // range.
    const QList<Rename> renames{
        {0, "target_0", true, {"target_0", "target_1"}},   // to itself: nothing changes
        {1, "target_0", false, {"target_0", "target_1"}},  // held by another entry
        {0, "first", true, {"first", "target_1"}},         // the screen moves with the id
        {5, "x", false, {"first", "target_1"}},            // no such index
    };
    log.clear();
    for (const Rename& r : renames) {
        EXPECT_EQ(sw.renameTargetIdAtIndex(r.index, r.newId), r.answer) << r.newId.toStdString();
        EXPECT_EQ(sw.targetIds(), r.ids) << r.newId.toStdString();
    }
    // Only the refused rename logs the duplicate line; the rename to its own id logs nothing.
    EXPECT_EQ(log.count(QStringLiteral("already has target specified for id 'target_0'")), 1);
    EXPECT_EQ(sw.fragmentForTargetId(QStringLiteral("first")), a);
    // Two entries remain: first with A, and target_1 with A.
    EXPECT_EQ(sw.fragmentsByTargetIds().size(), 2);

    sw.setFragmentForTargetId(b, QStringLiteral("target_1"));
    sw.addTargetId(QStringLiteral("empty"));
    // An id with no screen can be renamed, and doing so adds no map entry: still two.
    EXPECT_TRUE(sw.renameTargetIdAtIndex(2, QStringLiteral("still empty")));
    EXPECT_EQ(sw.fragmentsByTargetIds().size(), 2);
    // Removing index 0 drops "first" and its screen A, so only B is still linked.
    sw.removeTargetIdAtIndex(0);
    EXPECT_EQ(sw.targetIds(), (QStringList{"target_1", "still empty"}));
    EXPECT_EQ(sw.linkedFragments(), QList<QBTProjectNodePtr>{b});
    // An index past the end is ignored, leaving two ids.
    sw.removeTargetIdAtIndex(7);
    EXPECT_EQ(sw.targetIds().size(), 2);
    EXPECT_FALSE(sw.canExportToTarget(1));
    EXPECT_FALSE(sw.canExportToTarget(2));
}

TEST_F(ProjectNodes, ACopiedSwitchEditsItsOwnTargets)
{
    auto a = std::make_shared<TestScreenNode>(QStringLiteral("A"));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    QBTSwitchNode sw(QStringLiteral("router"));
    sw.setDataSlot(slot);
    sw.setTargetScreenValueTransformerScript(QStringLiteral("return input;"));
    sw.addTargetId(QStringLiteral("t"));
    sw.setFragmentForTargetId(a, QStringLiteral("t"));
    // The copy shares the slot, the script and the screen for "t", but its target list is its own:
    // adding and removing on the copy leaves the original as it was.
    auto copy = std::dynamic_pointer_cast<QBTSwitchNode>(sw.copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->dataSlot(), slot);
    EXPECT_EQ(copy->targetScreenValueTransformerScript(), QStringLiteral("return input;"));
    EXPECT_EQ(copy->fragmentForTargetId(QStringLiteral("t")), a);
    copy->addTargetId(QStringLiteral("u"));
    copy->removeTargetIdAtIndex(0);
    EXPECT_EQ(sw.targetIds(), QStringList{"t"});
    EXPECT_EQ(sw.fragmentForTargetId(QStringLiteral("t")), a);
}

TEST_F(ProjectNodes, ADeletedScreenOrSlotLeavesTheSwitch)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto a = std::make_shared<TestScreenNode>(QStringLiteral("A"));
    auto b = std::make_shared<TestScreenNode>(QStringLiteral("B"));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    auto sw = std::make_shared<QBTSwitchNode>(QStringLiteral("router"));
    for (const TBNNodePtr& node : QList<TBNNodePtr>{a, b, slot, sw})
        graph->addNode(node);
    sw->setDataSlot(slot);
    sw->addTargetId(QStringLiteral("a"));
    sw->addTargetId(QStringLiteral("b"));
    sw->setFragmentForTargetId(a, QStringLiteral("a"));
    sw->setFragmentForTargetId(b, QStringLiteral("b"));

    // The weak pointer shows whether anything, the switch included, still holds A once the graph
    // and the local pointer let go.
    std::weak_ptr<TestScreenNode> gone = a;
    graph->deleteNode(a);
    a.reset();
    EXPECT_TRUE(gone.expired()) << "the switch keeps a deleted screen alive";
    // Deleting A keeps the id "a" in the list but clears its screen, so only B stays linked.
    EXPECT_EQ(sw->targetIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(sw->fragmentForTargetId(QStringLiteral("a")), nullptr);
    EXPECT_EQ(sw->linkedFragments(), QList<QBTProjectNodePtr>{b});

    graph->deleteNode(slot);
    EXPECT_EQ(sw->dataSlot(), nullptr);
    // Neither the deleted screen's name nor the slot's name may appear anywhere in the graph's
    // archive.
    const QByteArray data = PlinthArchive(graph);
    EXPECT_FALSE(data.contains("<string>A</string>"));
    EXPECT_FALSE(data.contains("<string>slot</string>"));
}

TEST_F(ProjectNodes, DecodedSwitchesKeepTheirInvariants)
{
    auto screen = std::make_shared<TestScreenNode>(QStringLiteral("A"));
    ZWLogCapture log;
    // A switch of an older project: no ports, repeated ids, a screen for an id it does not list.
    const auto sw = PlinthReadArchiveWrittenAs<QBTSwitchNode>(QStringLiteral("QBTSwitchNode"), [&](ZWCoder& coder) {
        // An archive in an older form: an empty outputs list, "a" repeated, and a screen under
        // "zz", which the id list lacks.
        coder.encodeString(QStringLiteral("router"), QStringLiteral("TBNNode::name"));
        coder.encodeValue(QVariantList(), QStringLiteral("TBNNode::outputs"));
        coder.encodeValue(QStringList{"a", "b", "a"}, QStringLiteral("QBT::targetIds"));
        coder.encodeValue(QVariantMap{{"a", ZWVariant(screen)}, {"zz", ZWVariant(screen)}},
                          QStringLiteral("QBT::fragmentsByTargetIds"));
    });
    ASSERT_TRUE(sw);
    // Decoding keeps the first "a", drops the repeat and the "zz" entry, and logs each drop.
    EXPECT_EQ(sw->targetIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(sw->fragmentsByTargetIds().keys(), QStringList{"a"});
    EXPECT_TRUE(log.contains(QStringLiteral("dropped repeated target id 'a'")));
    EXPECT_TRUE(log.contains(QStringLiteral("dropped the screen of unknown target id 'zz'")));
    // With no outputs in the archive, exactly one output is made, named "link to this data" rather
    // than a new switch's "dynamic link".
    ASSERT_EQ(sw->outputs().size(), 1);
    EXPECT_EQ(sw->primeOutput()->name(), QStringLiteral("link to this data"));

    // A data slot that is not stored elsewhere in the archive is not stored at all.
    QBTSwitchNode alone(QStringLiteral("alone"));
    alone.setDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("slot")));
    // The slot is not part of the archived object graph, so the switch's reference reads back
    // null, while the normally made output keeps "dynamic link".
    const auto read = PlinthRoundTrip<QBTSwitchNode>(std::make_shared<QBTSwitchNode>(alone));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dataSlot(), nullptr);
    EXPECT_EQ(read->primeOutput()->name(), QStringLiteral("dynamic link"));
}

// --- minor nodes

TEST_F(ProjectNodes, AssetFolderArchivesItsPathOnlyWhenSetAndCopiesIt)
{
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("assets"));
    EXPECT_EQ(folder->displayName(), QStringLiteral("Asset Folder"));
    // An unset path writes no key and reads back as a null string.
    const QByteArray bare = PlinthArchive(folder);
    EXPECT_FALSE(bare.contains("QBT::folderPath"));
    const auto readBare = PlinthUnarchiveAs<QBTAssetFolderNode>(bare);
    ASSERT_TRUE(readBare);
    EXPECT_TRUE(readBare->folderPath().isNull());

    folder->setFolderPath(QStringLiteral("/data/site"));
    const auto read = PlinthRoundTrip<QBTAssetFolderNode>(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folderPath(), QStringLiteral("/data/site"));
    // The path is carried into copies as well as through archives.
    const auto copy = std::dynamic_pointer_cast<QBTAssetFolderNode>(folder->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->folderPath(), QStringLiteral("/data/site"));
}

TEST_F(ProjectNodes, UserNodeOffersNameAndEmail)
{
    auto user = std::make_shared<QBTUserNode>(QStringLiteral("user"));
    EXPECT_EQ(user->displayName(), QStringLiteral("User"));
    // Two descriptors, name then email, both owned by the user node.
    const auto descriptors = user->dataSlotDescriptors();
    ASSERT_EQ(descriptors.size(), 2);
    EXPECT_EQ(descriptors[0]->name(), QStringLiteral("name"));
    EXPECT_EQ(descriptors[1]->name(), QStringLiteral("email"));
    for (const auto& descriptor : descriptors)
        EXPECT_EQ(descriptor->owner(), user);
}

TEST_F(ProjectNodes, ALocalDataSheetComesBackAsADataSheetWithBothFlagsOn)
{
    auto local = std::make_shared<QBTLocalDataSheetNode>(QStringLiteral("local"));
    // Runtime updates are turned off before saving, to show that reading turns them back on.
    local->setRuntimeUpdatesEnabled(false);
    local->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "one"}}));
    PlinthProjectPackage package;
    package.classNames.insert(QStringLiteral("QBTDataSheetNode"), &QBTLocalDataSheetNode::staticClassInfo());
    ZWLogCapture log;
    const QByteArray archive = package.save(local);
    // Encoding the local sheet writes exactly one log line naming its class.
    EXPECT_EQ(log.count(QStringLiteral("encodeWithCoder], <QBTLocalDataSheetNode")), 1);
    const auto read = package.openAs<QBTDataSheetNode>(archive);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->classInfo().name(), QStringLiteral("QBTDataSheetNode"));
    EXPECT_TRUE(read->runtimeUpdatesEnabled());
    EXPECT_TRUE(read->runtimeLocalPersistenceEnabled());
    ASSERT_EQ(read->numberOfRows(), 1);

    // An archive that still names the legacy class reads as one, with runtime updates on.
    local->setRuntimeUpdatesEnabled(false);
    // Without the package's class entry, the archive keeps the local class, and reading it still
    // turns runtime updates on.
    const auto legacy = PlinthRoundTrip<QBTLocalDataSheetNode>(local);
    ASSERT_TRUE(legacy);
    EXPECT_TRUE(legacy->runtimeUpdatesEnabled());
}

// --- a whole graph

TEST_F(ProjectNodes, AGraphOfEveryKindSurvivesAProjectSaveWithTheSameBytes)
{
    // The scoped maker is in place while the new project graph is made; the cast below expects its
    // Start screen to be a TestScreenNode.
    ScopedStartScreenMaker maker;
    const auto graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    auto start = std::dynamic_pointer_cast<TestScreenNode>(graph->nodeNamed(QStringLiteral("Start")));
    ASSERT_TRUE(start);
    auto other = std::make_shared<TestScreenNode>(QStringLiteral("Other"));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("language"));
    slot->setObjectValue(QStringLiteral("en"));
    auto sw = std::make_shared<QBTSwitchNode>(QStringLiteral("router"));
    sw->setDataSlot(slot);
    sw->addTargetId(QStringLiteral("start"));
    sw->addTargetId(QStringLiteral("other"));
    sw->setFragmentForTargetId(start, QStringLiteral("start"));
    sw->setFragmentForTargetId(other, QStringLiteral("other"));
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    folder->setFolderPath(QStringLiteral("/data/site"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Chair"}}));
    sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "Lamp"}, {"photo", smallPicture()}}));
    // One slot is shared by the switch, the sheet's update source and the localization sheet.
    // After reading, all three must point at the same decoded slot.
    sheet->setContentUpdateSourceDataSlot(slot);
    for (const TBNNodePtr& node : QList<TBNNodePtr>{other, slot, sw, folder, std::make_shared<QBTUserNode>(QStringLiteral("user")),
                                                    std::make_shared<QBTScreenStylesNode>(QStringLiteral("styles")), sheet})
        graph->addNode(node);
    graph->localizationSheet()->setRuntimeLanguageDataSlot(slot);

    // As the editors leave it after every change of a link: the map's connections rebuilt.
    graph->recreateConnectionsForFragmentLinks();
    PlinthProjectPackage package;
    const QByteArray archive = package.save(graph);
    ASSERT_FALSE(archive.isEmpty());
    // The sheet's picture, and the picture of the app icon.
    const QStringList sideFiles = package.sideFiles().keys();
    // Two side files: the Lamp row's photo, named from sheet, row and key, and the app-icon
    // picture, whose name starts with imageSource_.
    ASSERT_EQ(sideFiles.size(), 2);
    EXPECT_EQ(sideFiles.first(), QStringLiteral("dataSheet_Products++row1++photo.png"));
    EXPECT_TRUE(sideFiles.last().startsWith(QStringLiteral("imageSource_"))) << sideFiles.last().toStdString();
    const auto read = package.openAs<QBTAppPatch>(archive);
    ASSERT_TRUE(read);
    // Saving the read graph must give the same bytes, so nothing written is lost or reordered by a
    // read.
    EXPECT_EQ(package.save(read), archive);

    ASSERT_EQ(read->allNodes().size(), graph->allNodes().size());
    // Nodes must match one for one in order, name and class.
    for (qsizetype i = 0; i < read->allNodes().size(); ++i) {
        EXPECT_EQ(read->allNodes()[i]->name(), graph->allNodes()[i]->name());
        EXPECT_EQ(read->allNodes()[i]->classInfo().name(), graph->allNodes()[i]->classInfo().name());
    }
    EXPECT_EQ(read->rootNode()->firstLaunchNode()->name(), QStringLiteral("Start"));
    const auto readSlot = read->dataSlots().value(0);
    const auto readSwitch = read->switches().value(0);
    ASSERT_TRUE(readSlot && readSwitch);
    EXPECT_EQ(readSwitch->dataSlot(), readSlot);
    EXPECT_EQ(readSwitch->fragmentForTargetId(QStringLiteral("other")), read->nodeNamed(QStringLiteral("Other")));
    EXPECT_EQ(read->localizationSheet()->runtimeLanguageDataSlot(), readSlot);
    const auto readSheet = std::dynamic_pointer_cast<QBTDataSheetNode>(read->nodeNamed(QStringLiteral("Products")));
    ASSERT_TRUE(readSheet);
    EXPECT_EQ(readSheet->contentUpdateSourceDataSlot(), readSlot);
    ASSERT_EQ(readSheet->numberOfRows(), 2);
    // The photo comes back equal to smallPicture, the half-transparent pixel included.
    EXPECT_EQ(readSheet->sheetRows()[1]->valueForExactKey(QStringLiteral("photo")).value<QImage>(), smallPicture());
    EXPECT_EQ(readSheet->sheetRows()[1]->valueForExactKey(QStringLiteral("title")), QVariant(QStringLiteral("Lamp")));
}
