/*
 * Tests ZWKeyedArchiver and ZWKeyedUnarchiver, which write and read object graphs as keyed
 * archives in the NSKeyedArchiver property-list layout. That layout has an $objects table with
 * $null at entry 0, a $top map of root keys, and CF$UID references between entries. A global
 * environment registers the test classes with ZWClassRegistry, and each class writes and reads
 * itself through encodeWithCoder and initWithCoder; ArcNode uses one key of every kind. Helpers
 * build a rich graph, round-trip graphs, or assemble archives by hand to feed the unarchiver
 * shapes the archiver would not produce. The tests cover identity and cycles, conditional
 * references, class-name mapping, the delegate for unknown classes, refusal of wrong kinds and
 * damaged archives, nesting limits, and long chains on small stacks.
 */
#include "PlinthTestSupport.h"
#include "ZWClassRegistry.h"
#include "ZWColor.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"

#include <QLineF>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// A model object with one key of every kind the coder writes.
class ArcNode : public ZWObject {
    ZW_OBJECT(ArcNode, ZWObject)
public:
    // Counts every ArcNode or ArcLeaf construction across all tests. One test uses it to prove
    // that an entry of the wrong kind was refused before any node was created.
    static inline int constructed = 0;
    ArcNode() { ++constructed; }

    QString name;
    qint64 index = 0;
    qint32 small = 0;
    double weight = 0;
    float ratio = 0;
    bool flag = false;
    QByteArray blob;
    QDateTime when;
    QPointF origin;
    QSizeF size;
    QRectF bounds;
    QVariant extra;          // any value: lists, maps, colours, UUIDs, the null marker…
    QVariantList children;   // objects and null markers
    ZWObjectPtr peer;        // written unconditionally
    ZWObjectPtr owner;       // written conditionally (a back link)

    // Keys are written in a fixed order, so the same graph gives the same bytes. children and peer
    // are skipped when empty; decoding then yields an empty list and a null pointer.
    void encodeWithCoder(ZWCoder& c) const override
    {
        c.encodeString(name, "Arc::name");
        c.encodeInt64(index, "Arc::index");
        c.encodeInt32(small, "Arc::small");
        c.encodeDouble(weight, "Arc::weight");
        c.encodeFloat(ratio, "Arc::ratio");
        c.encodeBool(flag, "$flag"); // a key that needs escaping
        c.encodeData(blob, "Arc::blob");
        c.encodeDate(when, "Arc::when");
        c.encodePoint(origin, "Arc::origin");
        c.encodeSize(size, "Arc::size");
        c.encodeRect(bounds, "Arc::bounds");
        c.encodeValue(extra, "Arc::extra");
        if (!children.isEmpty())
            c.encodeValue(children, "Arc::children");
        if (peer)
            c.encodeObject(peer, "Arc::peer");
        // Written only if the same object is also written unconditionally somewhere in the
        // archive; otherwise the key reads back as null.
        c.encodeConditionalObject(owner, "Arc::owner");
    }
    // Reads every key back whether or not it was written, so absent keys take the decoder's
    // defaults. Returning true accepts the object.
    bool initWithCoder(ZWCoder& c) override
    {
        name = c.decodeString("Arc::name");
        index = c.decodeInt64("Arc::index");
        small = c.decodeInt32("Arc::small");
        weight = c.decodeDouble("Arc::weight");
        ratio = c.decodeFloat("Arc::ratio");
        flag = c.decodeBool("$flag");
        blob = c.decodeData("Arc::blob");
        when = c.decodeDate("Arc::when");
        origin = c.decodePoint("Arc::origin");
        size = c.decodeSize("Arc::size");
        bounds = c.decodeRect("Arc::bounds");
        extra = c.decodeValue("Arc::extra");
        children = c.decodeList("Arc::children");
        peer = c.decodeObject("Arc::peer");
        // Decoded as a plain object, because the conditional form only affects writing.
        owner = c.decodeObject("Arc::owner");
        return true;
    }
};
ZW_DEFINE_CLASS(ArcNode, ZWObject)

class ArcLeaf : public ArcNode {
    // Adds nothing but its class. This lets an archive tell a leaf from a node and gives a class
    // chain two levels deep.
    ZW_OBJECT(ArcLeaf, ArcNode)
};
ZW_DEFINE_CLASS(ArcLeaf, ArcNode)

class ArcOther : public ZWObject {
    ZW_OBJECT(ArcOther, ZWObject)
};
// Unrelated to ArcNode. It is used as the kind that must be refused where an ArcNode is expected.
ZW_DEFINE_CLASS(ArcOther, ZWObject)

// Refuses to be read when its flag is off.
class ArcPicky : public ZWObject {
    ZW_OBJECT(ArcPicky, ZWObject)
public:
    bool valid = true;
    void encodeWithCoder(ZWCoder& c) const override { c.encodeBool(valid, "valid"); }
    // Returning false from initWithCoder rejects the object, so an instance written with valid off
    // cannot be read back.
    bool initWithCoder(ZWCoder& c) override { return c.decodeBool("valid"); }
};
ZW_DEFINE_CLASS(ArcPicky, ZWObject)

class ArcAbstract : public ZWObject {
    ZW_OBJECT(ArcAbstract, ZWObject)
public:
    // Pure virtual, so the class can be registered but not created. The hostile-archive test
    // relies on this.
    virtual void f() = 0;
};
ZW_DEFINE_CLASS(ArcAbstract, ZWObject)

class Registration : public ::testing::Environment {
public:
    // Runs once before any test, so every test can find these classes by name.
    void SetUp() override
    {
        auto& r = ZWClassRegistry::shared();
        r.registerClass<ArcNode>();
        r.registerClass<ArcLeaf>();
        r.registerClass<ArcOther>();
        r.registerClass<ArcPicky>();
        r.registerClass<ArcAbstract>();
    }
};
// The pointer is kept only so that the call runs during static initialisation; gtest owns the
// environment it is given.
const auto* const registration = ::testing::AddGlobalTestEnvironment(new Registration);

std::shared_ptr<ArcNode> node(const QString& name, bool leaf = false)
{
    // leaf selects ArcLeaf, giving the archive a second class that shares ArcNode's keys.
    std::shared_ptr<ArcNode> n = leaf ? std::make_shared<ArcLeaf>() : std::make_shared<ArcNode>();
    n->name = name;
    return n;
}

QVariant uid(qint64 n)
{
    // The property-list form of a reference to entry n of $objects.
    return QVariantMap{{QStringLiteral("CF$UID"), n}};
}

// A keyed archive assembled by hand, for archives our archiver would never write.
QByteArray handMadeArchive(const QVariantList& objects, const QVariantMap& top)
{
    // Wraps a hand-built $objects table and $top map in the archive's top-level keys and writes
    // them as an XML property list. The unarchiver can thus be fed entries that break its rules.
    return ZWPropertyList::dataFromPropertyList(QVariantMap{{"$archiver", "NSKeyedArchiver"},
                                                            {"$objects", objects},
                                                            {"$top", top},
                                                            {"$version", 100000}},
                                                ZWPropertyListFormat::XML);
}

QVariantMap classEntry(const QString& name)
{
    // A minimal class entry: the name and a class chain that ends at NSObject.
    return {{"$classname", name}, {"$classes", QStringList{name, "NSObject"}}};
}

// A root with every kind of value, a shared object, a cycle and a conditional back link.
std::shared_ptr<ArcNode> richGraph()
{
    auto root = node(QStringLiteral("root"));
    // The extreme 64-bit value, and 0.1 below, which has no exact binary form, check that numbers
    // keep every bit.
    root->index = std::numeric_limits<qint64>::min();
    root->small = -7;
    root->weight = 0.1;
    root->ratio = 1.5f;
    root->flag = true;
    // A zero byte and 0xff check that data is kept as raw bytes, not as text.
    root->blob = QByteArray("\0\x01\xff", 3);
    root->when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    root->origin = {1.5, -2};
    root->size = {320, 568};
    root->bounds = {0.25, 1, 100, 44.5};

    // Non-ASCII and XML-special characters must be escaped in XML and survive the round trip. The
    // Python check below searches for this exact text.
    auto shared = node(QStringLiteral("Größe ✓ <&>"), true);
    shared->index = std::numeric_limits<qint64>::max();
    shared->owner = root;  // conditional, and root is written: kept
    shared->peer = root;   // a reference back to an object still being written
    root->peer = shared;

    // Integer keys, one of them negative, which a string-keyed map could not hold.
    ZWIntKeyedMap byFormat;
    byFormat.insert(-1, QStringLiteral("minus"));
    byFormat.insert(0x1000, QVariantList{1, 2.5, true});
    root->extra = QVariantMap{
        {"colour", QVariant::fromValue(ZWColor::colorWithRGBA(0.1, 0.2, 0.3, 0.4))},
        {"grey", QVariant::fromValue(ZWColor::colorWithWhite(0.5, 1))},
        {"srgb", QVariant::fromValue(ZWColor::colorWithRGBA_sRGB(1, 0.5, 0, 1))},
        {"uuid", QUuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"))},
        {"formats", QVariant::fromValue(byFormat)},
        {"control", QStringLiteral("tab\tvt\x0b" "cr\r\nnul") + QChar(0) + QStringLiteral("end")},
        {"empty", QString("")},
        {"rect", QRectF(1, 2, 3, 4)},
        {"nested", QVariantList{QVariantMap{{"deep", QVariantList{QStringLiteral("x")}}}}},
        {"null", ZWNullValue()},
        {"object", ZWVariant(shared)},
    };
    // The shared leaf is referred to here a third time, and a null marker sits between two
    // objects, so list positions must survive.
    root->children = {ZWVariant(shared), ZWNullValue(), ZWVariant(node(QStringLiteral("child")))};
    return root;
}

// Marks the test failed, without stopping it, when archiving returns no data; XML is the default
// format.
QByteArray encode(const ZWObjectPtr& root, ZWPropertyListFormat format = ZWPropertyListFormat::XML)
{
    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(root, &error, format);
    EXPECT_FALSE(data.isEmpty()) << error.description.toStdString();
    return data;
}

// Asks for an ArcNode root. The cast gives null, and the test fails, if anything else comes back.
std::shared_ptr<ArcNode> decode(const QByteArray& data)
{
    ZWError error;
    auto root = std::dynamic_pointer_cast<ArcNode>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(data, &ArcNode::staticClassInfo(), &error));
    EXPECT_TRUE(root) << error.description.toStdString();
    return root;
}

} // namespace

TEST(ZWKeyedArchiver, RoundTripKeepsValuesAndIdentityAndReencodesByteForByte)
{
    // Each property-list format is round-tripped separately. The scoped trace tags any failure
    // with the format's number.
    for (const auto format : {ZWPropertyListFormat::XML, ZWPropertyListFormat::Binary}) {
        SCOPED_TRACE(int(format));
        const auto original = richGraph();
        const QByteArray first = encode(original, format);
        const auto root = decode(first);
        ASSERT_TRUE(root);

        EXPECT_EQ(root->name, QStringLiteral("root"));
        EXPECT_EQ(root->index, std::numeric_limits<qint64>::min());
        EXPECT_EQ(root->small, -7);
        EXPECT_EQ(root->weight, 0.1);
        EXPECT_EQ(root->ratio, 1.5f);
        EXPECT_TRUE(root->flag);
        EXPECT_EQ(root->blob, QByteArray("\0\x01\xff", 3));
        EXPECT_EQ(root->when, original->when);
        EXPECT_EQ(root->origin, QPointF(1.5, -2));
        EXPECT_EQ(root->size, QSizeF(320, 568));
        EXPECT_EQ(root->bounds, QRectF(0.25, 1, 100, 44.5));

        const QVariantMap extra = root->extra.toMap();
        const QVariantMap wanted = original->extra.toMap();
        for (const char* key : {"colour", "grey", "srgb"})
            EXPECT_EQ(extra.value(key).value<ZWColor>(), wanted.value(key).value<ZWColor>()) << key;
        EXPECT_EQ(extra.value("uuid").toUuid(), wanted.value("uuid").toUuid());
        EXPECT_EQ(extra.value("control").toString(), wanted.value("control").toString());
        EXPECT_TRUE(extra.value("empty").toString().isEmpty());
        EXPECT_EQ(extra.value("rect").toRectF(), QRectF(1, 2, 3, 4));
        EXPECT_EQ(extra.value("nested"), wanted.value("nested"));
        EXPECT_TRUE(ZWIsNullValue(extra.value("null")));
        const ZWIntKeyedMap formats = extra.value("formats").value<ZWIntKeyedMap>();
        EXPECT_EQ(formats.keys(), (QList<qint64>{-1, 0x1000}));
        // The integer 1 reads back as a 64-bit integer, so the expected list uses 1LL.
        EXPECT_EQ(formats.value(0x1000), (QVariantList{1LL, 2.5, true}));

        // One object however many keys refer to it; back references resolve to it as well.
        auto shared = std::dynamic_pointer_cast<ArcLeaf>(root->peer);
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->name, QStringLiteral("Größe ✓ <&>"));
        // Every key that referred to the shared leaf must give the same pointer back, not an equal
        // copy.
        EXPECT_EQ(ZWObjectFromVariant(extra.value("object")), shared);
        EXPECT_EQ(ZWObjectFromVariant(root->children.value(0)), shared);
        EXPECT_TRUE(ZWIsNullValue(root->children.value(1)));
        EXPECT_EQ(ZWObjectFromVariant<ArcNode>(root->children.value(2))->name, QStringLiteral("child"));
        // The leaf's peer pointed at root while root was still being written, yet it resolves to
        // the finished root.
        EXPECT_EQ(shared->peer, root);
        EXPECT_EQ(shared->owner, root);

        // Encoding the decoded graph again must give identical bytes, so object numbering and key
        // order may depend only on the graph.
        EXPECT_EQ(encode(root, format), first);
        // root and the shared leaf hold each other through shared_ptr. The cycle is broken by
        // hand, or neither graph would be freed.
        for (const auto& graph : {root, original}) { // break the cycles
            auto s = std::static_pointer_cast<ArcNode>(graph->peer);
            s->peer.reset();
            s->owner.reset();
        }
    }
}

TEST(ZWKeyedArchiver, WritesThePlatformStructure)
{
    auto root = node(QStringLiteral("root"));
    root->extra = QVariant::fromValue(ZWIntKeyedMap{{4, QStringLiteral("four")}});
    root->peer = node(QStringLiteral("leaf"), true);
    ZWKeyedArchiver archiver;
    // ArcNode is written under the name OldNode. ArcLeaf's class chain then also shows OldNode as
    // its parent, as checked below.
    archiver.setClassNameForClass(QStringLiteral("OldNode"), ArcNode::staticClassInfo());
    // The archiver is used directly, not through the static helper, so that a second top-level key
    // can be added beside the root.
    archiver.encodeObject(root, QStringLiteral("root"));
    archiver.encodeBool(true, QStringLiteral("topFlag"));
    ASSERT_TRUE(archiver.finishEncoding());
    const QByteArray xml = archiver.encodedData();
    // An empty result means the bytes match the stored golden file.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("foundation/keyed-archive.xml"), xml), QString());

    // The same structure seen by a plain property-list reader.
    const QVariantMap plist = ZWPropertyList::propertyListFromData(xml).toMap();
    EXPECT_EQ(plist.value("$archiver").toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(plist.value("$version").toLongLong(), 100000);
    const QVariantList objects = plist.value("$objects").toList();
    // Entry 0 must be the $null marker that references to nothing point at.
    EXPECT_EQ(objects.value(0).toString(), QStringLiteral("$null"));
    const QVariantMap top = plist.value("$top").toMap();
    // A plain bool at top level is stored directly in $top, not as a reference.
    EXPECT_EQ(top.value("topFlag"), QVariant(true));
    const QVariantMap rootEntry = objects.value(top.value("root").toMap().value("CF$UID").toInt()).toMap();
    // The key $flag is stored as $$flag. The leading $ is doubled so that it cannot clash with the
    // archive's own $ keys.
    EXPECT_TRUE(rootEntry.contains("$$flag"));
    const QVariantMap rootClass = objects.value(rootEntry.value("$class").toMap().value("CF$UID").toInt()).toMap();
    EXPECT_EQ(rootClass.value("$classname").toString(), QStringLiteral("OldNode"));
    // Follows references from the root entry to its Arc::peer entry, and from there to that
    // entry's class entry.
    const QVariantMap leafEntry = objects.value(rootEntry.value("Arc::peer").toMap().value("CF$UID").toInt()).toMap();
    const QVariantMap leafClass = objects.value(leafEntry.value("$class").toMap().value("CF$UID").toInt()).toMap();
    EXPECT_EQ(leafClass.value("$classes").toStringList(), (QStringList{"ArcLeaf", "OldNode", "NSObject"}));
    const QVariantMap map = objects.value(rootEntry.value("Arc::extra").toMap().value("CF$UID").toInt()).toMap();
    const QVariantList keys = map.value("NS.keys").toList();
    ASSERT_EQ(keys.size(), 1);
    // The map's integer key 4 is an entry of its own, which a plain reader sees as a 64-bit
    // integer.
    EXPECT_EQ(objects.value(keys[0].toMap().value("CF$UID").toInt()), QVariant(4LL));
}

TEST(ZWKeyedArchiver, XmlIsReadByPlistutilAndPythonPlistlib)
{
    const QByteArray xml = encode(richGraph());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();

    // The test fails, rather than being skipped, when plistutil is not installed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("plistutil")).isEmpty()) << "plistutil is missing";
    QProcess plistutil;
    // The conversion to binary succeeds only if plistutil can parse the XML.
    plistutil.start(QStringLiteral("plistutil"), {"-i", path, "-o", dir.filePath("archive.bin")});
    ASSERT_TRUE(plistutil.waitForFinished(30000));
    EXPECT_EQ(plistutil.exitCode(), 0) << plistutil.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("archive.bin")).size() > 0);

    // Python's reader is strict XML: every reference in range, every string readable.
    const char* script = R"(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
objs = d['$objects']
assert d['$archiver'] == 'NSKeyedArchiver' and objs[0] == '$null'
def refs(v):
    if isinstance(v, dict):
        if list(v.keys()) == ['CF$UID']:
            yield v['CF$UID']
        else:
            for x in v.values(): yield from refs(x)
    elif isinstance(v, list):
        for x in v: yield from refs(x)
assert all(0 <= r < len(objs) for r in refs(d))
assert 'Größe ✓ <&>' in objs
print(len(objs))
)";
    // The script checks the header and entry 0, that every CF$UID reference points inside
    // $objects, and that the non-ASCII name is stored intact. It then prints the number of
    // entries.
    QProcess python;
    python.start(QStringLiteral("python3"), {"-c", QString::fromUtf8(script), path});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // More than ten entries shows that the graph itself was written, not just the header.
    EXPECT_GT(python.readAllStandardOutput().trimmed().toInt(), 10);
}

TEST(ZWKeyedArchiver, ConditionalObjectsAreWrittenOnlyWhenAlsoWrittenUnconditionally)
{
    auto root = node(QStringLiteral("root"));
    auto stranger = node(QStringLiteral("only-conditional"));
    auto later = node(QStringLiteral("written-later"));
    // stranger is referred to only conditionally, so it must not be written at all.
    root->owner = stranger;
    auto child = node(QStringLiteral("child"));
    child->owner = later;            // conditional first…
    root->children = {ZWVariant(child), ZWVariant(later)}; // …then unconditional

    const QByteArray xml = encode(root);
    // The name's absence from the XML shows that the object was left out entirely, not just its
    // link.
    EXPECT_FALSE(xml.contains("only-conditional"));
    const auto back = decode(xml);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->owner);
    const auto backChild = ZWObjectFromVariant<ArcNode>(back->children.value(0));
    ASSERT_TRUE(backChild);
    // The conditional link came first, but the same object is written unconditionally later in the
    // archive, so the link resolves to it.
    EXPECT_EQ(backChild->owner, ZWObjectFromVariant(back->children.value(1)));
    EXPECT_EQ(std::static_pointer_cast<ArcNode>(backChild->owner)->name, QStringLiteral("written-later"));
}

TEST(ZWKeyedArchiver, ClassNamesMapBothWays)
{
    auto root = node(QStringLiteral("renamed"), true);
    ZWKeyedArchiver archiver;
    // ArcLeaf is written under the name LegacyLeaf, which no registered class carries.
    archiver.setClassNameForClass(QStringLiteral("LegacyLeaf"), ArcLeaf::staticClassInfo());
    archiver.encodeObject(root, QStringLiteral("root"));
    ASSERT_TRUE(archiver.finishEncoding());

    ZWKeyedUnarchiver plain(archiver.encodedData());
    // Without a mapping the class name is unknown, and the whole unarchiver fails.
    EXPECT_FALSE(plain.decodeObject(QStringLiteral("root")));
    EXPECT_TRUE(plain.hasFailed());

    ZWKeyedUnarchiver mapped(archiver.encodedData());
    // Mapping LegacyLeaf to ArcNode on the reading side turns the written leaf into a plain
    // ArcNode.
    mapped.setClassForClassName(ArcNode::staticClassInfo(), QStringLiteral("LegacyLeaf"));
    auto back = mapped.decodeObjectOfClass<ArcNode>(QStringLiteral("root"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), QStringLiteral("ArcNode"));
    EXPECT_EQ(back->name, QStringLiteral("renamed"));
}

namespace {

// Records the class name and chain the unarchiver asked about, then answers with a chosen class,
// or with null to refuse.
struct RenamingDelegate : ZWKeyedUnarchiverDelegate {
    const ZWClassInfo* answer = nullptr;
    QString askedName;
    QStringList askedChain;
    const ZWClassInfo* unarchiverCannotDecodeObjectOfClassName(ZWKeyedUnarchiver&, const QString& name,
                                                               const QStringList& chain) override
    {
        askedName = name;
        askedChain = chain;
        return answer;
    }
};

} // namespace

TEST(ZWKeyedUnarchiver, UnknownClassAsksTheDelegateThenFails)
{
    // Entry 1 is the root, entry 2 a class entry for an unregistered class whose chain names
    // ArcNode, and entry 3 the root's name.
    const QByteArray data = handMadeArchive(
        {"$null", QVariantMap{{"$class", uid(2)}, {"Arc::name", uid(3)}},
         QVariantMap{{"$classname", "VanishedNode"}, {"$classes", QStringList{"VanishedNode", "ArcNode", "NSObject"}}},
         "kept"},
        {{"root", uid(1)}});

    RenamingDelegate delegate;
    ZWKeyedUnarchiver refused(data);
    refused.setDelegate(&delegate);
    // With the delegate answering null, decoding fails and the error names the unknown class.
    EXPECT_FALSE(refused.decodeObject(QStringLiteral("root")));
    ASSERT_TRUE(refused.hasFailed());
    EXPECT_EQ(delegate.askedName, QStringLiteral("VanishedNode"));
    EXPECT_EQ(delegate.askedChain, (QStringList{"VanishedNode", "ArcNode", "NSObject"}));
    EXPECT_TRUE(refused.error().description.contains(QStringLiteral("VanishedNode")));
    EXPECT_EQ(refused.error().userInfo.value("className").toString(), QStringLiteral("VanishedNode"));
    // Unknown classes are told apart from damaged class information.
    EXPECT_FALSE(refused.error().description.contains(QStringLiteral("missing class information for object")));

    // Answering ArcLeaf lets the same data decode as a leaf, and the name key is still read.
    delegate.answer = &ArcLeaf::staticClassInfo();
    ZWKeyedUnarchiver replaced(data);
    replaced.setDelegate(&delegate);
    auto back = replaced.decodeObjectOfClass<ArcLeaf>(QStringLiteral("root"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("kept"));
    EXPECT_FALSE(replaced.hasFailed());
}

TEST(ZWKeyedUnarchiver, WrongKindsAreDroppedWithoutBeingCreated)
{
    auto root = node(QStringLiteral("root"));
    auto picky = std::make_shared<ArcPicky>();
    picky->valid = false;
    // The root holds an ArcOther, an ArcPicky that will refuse to be read, and a leaf.
    root->children = {ZWVariant(std::make_shared<ArcOther>()), ZWVariant(picky), ZWVariant(node("kept", true))};
    root->extra = QStringLiteral("just text");
    const QByteArray data = encode(root);

    ZWLogCapture log;
    // Taken before decoding, so creating any node, even the root itself, would show up as a
    // change.
    const int before = ArcNode::constructed;
    ZWKeyedUnarchiver unarchiver(data);
    // Asked for an ArcOther where the entry is an ArcNode, the unarchiver refuses from the class
    // entry alone, before any object exists.
    EXPECT_FALSE(unarchiver.decodeObjectOfClass<ArcOther>(QStringLiteral("root")));
    EXPECT_EQ(ArcNode::constructed, before) << "an object of the wrong kind was created";
    EXPECT_TRUE(log.contains(QStringLiteral("where a ArcOther is expected")));

    // The same entry still reads where its kind is expected; once read, a wrong kind is refused too.
    auto back = unarchiver.decodeObjectOfClass<ArcNode>(QStringLiteral("root"));
    ASSERT_TRUE(back);
    // The root already decoded as an ArcNode is not an ArcLeaf, so a later request for it as one
    // is refused rather than answered from the decoded object.
    EXPECT_FALSE(unarchiver.decodeObjectOfClass<ArcLeaf>(QStringLiteral("root")));
    ASSERT_EQ(back->children.size(), 3);
    EXPECT_TRUE(ZWObjectFromVariant<ArcOther>(back->children[0]));
    // ArcPicky's initWithCoder returned false, so its slot holds no object and the failure is only
    // logged.
    EXPECT_FALSE(ZWObjectFromVariant(back->children[1])) << "an object that refused to be read is none";
    EXPECT_TRUE(log.contains(QStringLiteral("ArcPicky for key 'Arc::children' could not be read")));
    EXPECT_EQ(ZWObjectFromVariant<ArcLeaf>(back->children[2])->name, QStringLiteral("kept"));
    // Dropped members do not fail the unarchiver as a whole.
    EXPECT_FALSE(unarchiver.hasFailed());

    // A plain value where an object is expected.
    auto text = decode(handMadeArchive(
        {"$null", QVariantMap{{"$class", uid(2)}, {"Arc::peer", uid(3)}}, classEntry("ArcNode"), "text"},
        {{"root", uid(1)}}));
    // Entry 3 is a plain string. peer stays null while the rest of the node is read.
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->peer);
    EXPECT_TRUE(log.contains(QStringLiteral("'Arc::peer' is a QString where a object is expected")));
}

TEST(ZWKeyedUnarchiver, HostileArchivesFailCleanly)
{
    const QVariantMap nodeClass = classEntry(QStringLiteral("ArcNode"));
    const QVariantMap arrayClass = classEntry(QStringLiteral("NSArray"));
    // Strings whose text is the next string, and so on: value objects nest through their fields.
    QVariantList strings{"$null", QVariantMap{{"$class", uid(2)}, {"Arc::name", uid(3)}}, nodeClass};
    // A chain one hundred links longer than the unarchiver's nesting limit.
    const int chainLength = ZWKeyedUnarchiver::kMaxNestingDepth + 100;
    // Entries 0 to 2 are fixed and the chain fills the entries from 3 onwards, so the NSString
    // class entry lands at 3 + chainLength. The chain entry at index 3 + i refers to entry 4 + i.
    const int stringClass = 3 + chainLength;
    for (int i = 0; i < chainLength; ++i)
        strings.append(QVariantMap{{"$class", uid(stringClass)}, {"NS.string", uid(i + 4)}});
    strings.append(classEntry(QStringLiteral("NSString")));
    strings.append("the end");
    // 100000 nested array tags, which must be refused while the property list is parsed, before
    // the archive is even examined.
    QString deepXml = QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    for (int i = 0; i < 100000; ++i)
        deepXml += QStringLiteral("<array>");

    // Each case is a damaged archive, paired with text its error must contain.
    const struct {
        const char* what;
        QByteArray data;
        const char* message;
    } cases[] = {
        {"not a property list", "hello, world", "not a keyed archive"},
        {"nested far too deep for the parser", deepXml.toUtf8(), "not a keyed archive"},
        {"a property list that is no archive", ZWPropertyList::dataFromPropertyList(QVariantMap{{"a", 1}}, ZWPropertyListFormat::XML),
         "not a keyed archive"},
        {"root reference out of range", handMadeArchive({"$null"}, {{"root", uid(7)}}), "refers to entry 7"},
        {"class reference out of range", handMadeArchive({"$null", QVariantMap{{"$class", uid(99)}}}, {{"root", uid(1)}}),
         "missing class information for object 1"},
        {"no class", handMadeArchive({"$null", QVariantMap{{"Arc::name", uid(0)}}}, {{"root", uid(1)}}),
         "missing class information for object 1"},
        {"class that is a string", handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}}, "ArcNode"}, {{"root", uid(1)}}),
         "missing class information for object 1"},
        {"value reference out of range",
         handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}, {"Arc::name", uid(1000)}}, nodeClass}, {{"root", uid(1)}}),
         "refers to entry 1000"},
        {"list member out of range",
         handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}, {"Arc::children", uid(3)}}, nodeClass,
                          QVariantMap{{"$class", uid(4)}, {"NS.objects", QVariantList{uid(1), uid(42)}}}, arrayClass},
                         {{"root", uid(1)}}),
         "refers to entry 42"},
        {"list that contains itself",
         handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}, {"Arc::children", uid(3)}}, nodeClass,
                          QVariantMap{{"$class", uid(4)}, {"NS.objects", QVariantList{uid(3)}}}, arrayClass},
                         {{"root", uid(1)}}),
         "contains itself"},
        {"dictionary with more keys than values",
         handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}, {"Arc::extra", uid(3)}}, nodeClass,
                          QVariantMap{{"$class", uid(4)}, {"NS.keys", QVariantList{uid(5), uid(5)}}, {"NS.objects", QVariantList{uid(5)}}},
                          classEntry("NSDictionary"), "k"},
                         {{"root", uid(1)}}),
         "mismatched keys and values"},
        {"UUID of the wrong size",
         handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}, {"Arc::extra", uid(3)}}, nodeClass,
                          QVariantMap{{"$class", uid(4)}, {"NS.uuidbytes", QByteArray("short")}}, classEntry("NSUUID")},
                         {{"root", uid(1)}}),
         "16 bytes"},
        {"abstract class", handMadeArchive({"$null", QVariantMap{{"$class", uid(2)}}, classEntry("ArcAbstract")}, {{"root", uid(1)}}),
         "cannot be created"},
        {"strings nested through their text", handMadeArchive(strings, {{"root", uid(1)}}), "levels deep"},
    };
    // Every case must fail the unarchiver. Once failed, later decodes of any key return defaults.
    for (const auto& c : cases) {
        ZWKeyedUnarchiver unarchiver(c.data);
        EXPECT_FALSE(unarchiver.decodeObject(QStringLiteral("root"))) << c.what;
        EXPECT_TRUE(unarchiver.hasFailed()) << c.what;
        EXPECT_TRUE(unarchiver.error().description.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << unarchiver.error().description.toStdString();
        // Once failed, nothing more is read.
        EXPECT_EQ(unarchiver.decodeInt64(QStringLiteral("anything")), 0) << c.what;
    }
}

TEST(ZWKeyedUnarchiver, DeepArchivesFailCleanlyOnASmallStack)
{
    // Lists nested within the level limit, decoded on a thread whose stack cannot hold them all.
    QVariantList objects{"$null", QVariantMap{{"$class", uid(2)}, {"Arc::extra", uid(4)}}, classEntry("ArcNode"),
                         classEntry("NSArray")};
    // Ten levels under the limit, so only the stack, not the nesting check, can stop decoding.
    const int levels = ZWKeyedUnarchiver::kMaxNestingDepth - 10;
    for (int i = 0; i < levels; ++i) {
        // The four fixed entries come first, so the first list lands at index 4, where the root's
        // Arc::extra points. Each list refers to the entry appended after it, and the last list is
        // empty.
        const QVariantList inner = i + 1 < levels ? QVariantList{uid(objects.size() + 1)} : QVariantList();
        objects.append(QVariantMap{{"$class", uid(3)}, {"NS.objects", inner}});
    }
    const QByteArray data = handMadeArchive(objects, {{"root", uid(1)}});

    QString description;
    bool failed = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ZWKeyedUnarchiver unarchiver(data);
        unarchiver.decodeObject(QStringLiteral("root"));
        failed = unarchiver.hasFailed();
        description = unarchiver.error().description;
    }));
    // A 512 KiB stack. Decoding must notice the stack running short and fail with a message that
    // mentions it, rather than crash.
    thread->setStackSize(512 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(description.contains(QStringLiteral("stack"))) << description.toStdString();

    // The main thread's stack holds them.
    ZWKeyedUnarchiver unarchiver(data);
    // The same data decodes on the main thread, whose stack is larger.
    EXPECT_TRUE(unarchiver.decodeObject(QStringLiteral("root")));
    EXPECT_FALSE(unarchiver.hasFailed()) << unarchiver.error().description.toStdString();
}

TEST(ZWKeyedArchiver, RefusesWhatItCouldNotReadBack)
{
    // Lists nested up to the limit (the root object is the first level) are written and read; one
    // more level fails the save instead.
    for (const int depth : {ZWKeyedArchiver::kMaxNestingDepth, ZWKeyedArchiver::kMaxNestingDepth + 1}) {
        // nested starts as one list, and each loop step wraps it once more, giving depth - 1
        // levels of lists plus the root object. For example, depth 3 wraps once: two lists plus
        // the root make three levels.
        QVariantList nested{QStringLiteral("bottom")};
        for (int i = 2; i < depth; ++i)
            nested = QVariantList{QVariant(nested)};
        auto root = node(QStringLiteral("root"));
        root->extra = nested;
        ZWError error;
        const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(root, &error);
        // At exactly the limit the archive is written and reads back equal.
        if (depth == ZWKeyedArchiver::kMaxNestingDepth) {
            ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
            auto back = decode(data);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->extra, root->extra);
        } else {
            // One level past the limit the archiver refuses and returns empty data, instead of
            // writing an archive the unarchiver would reject.
            EXPECT_TRUE(data.isEmpty());
            EXPECT_TRUE(error.description.contains(QStringLiteral("levels deep")));
        }
    }

    auto root = node(QStringLiteral("root"));
    // QLineF has no archive encoding, so the whole save fails and the error names the type.
    root->extra = QVariant::fromValue(QLineF(0, 0, 1, 1));
    ZWError error;
    EXPECT_TRUE(ZWKeyedArchiver::archivedDataWithRootObject(root, &error).isEmpty());
    EXPECT_TRUE(error.description.contains(QStringLiteral("QLineF")));
}

TEST(ZWKeyedArchiver, ChainsOfAnyLengthRoundTripOnASmallStack)
{
    // Each node refers to the next, alternately directly and through a list, and conditionally back
    // to the one before it; the chain is far longer than any stack could follow.
    const int length = 10000;
    std::vector<std::shared_ptr<ArcNode>> nodes;
    // Every node except the first gets a conditional back link. A node with an odd index is
    // reached through its predecessor's peer, one with an even index through a one-member children
    // list.
    for (int i = 0; i < length; ++i) {
        nodes.push_back(node(QStringLiteral("n%1").arg(i)));
        if (i == 0)
            continue;
        nodes[i]->owner = nodes[i - 1];
        if (i % 2)
            nodes[i - 1]->peer = nodes[i];
        else
            nodes[i - 1]->children = {ZWVariant(nodes[i])};
    }
    // Follows peer when it is set, otherwise the first child. It returns null at the last node,
    // which has neither.
    auto next = [](const ArcNode& n) {
        return std::dynamic_pointer_cast<ArcNode>(n.peer ? n.peer
                                                         : n.children.value(0).value<ZWObjectPtr>());
    };

    QByteArray data, again;
    std::shared_ptr<ArcNode> back;
    QString failure;
    qsizetype encoderPeak = 0, decoderPeak = 0;
    // Runs on a 1 MiB stack. The chain is encoded twice to check that the bytes are stable, then
    // the first result is decoded.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (QByteArray* out : {&data, &again}) {
            ZWKeyedArchiver archiver;
            archiver.encodeObject(nodes[0], QStringLiteral("root"));
            if (!archiver.finishEncoding()) {
                failure = archiver.error().description;
                return;
            }
            *out = archiver.encodedData();
            // Both peaks must be above zero, so the deferred path must actually be used on this
            // chain.
            encoderPeak = archiver.peakDeferredObjects();
        }
        ZWKeyedUnarchiver unarchiver(data);
        back = std::dynamic_pointer_cast<ArcNode>(unarchiver.decodeObject(QStringLiteral("root")));
        if (unarchiver.hasFailed())
            failure = unarchiver.error().description;
        decoderPeak = unarchiver.peakDeferredObjects();
    }));
    thread->setStackSize(1024 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(again, data); // same graph, same bytes
    EXPECT_GT(encoderPeak, 0);
    EXPECT_GT(decoderPeak, 0);

    ASSERT_TRUE(back);
    std::vector<std::shared_ptr<ArcNode>> read{back};
    while (auto n = next(*read.back()))
        read.push_back(n);
    ASSERT_EQ(int(read.size()), length);
    for (int i = 0; i < length; ++i) {
        EXPECT_EQ(read[i]->name, nodes[i]->name) << i;
        // Each back link survives because the node it points to was also written unconditionally.
        // The first node has no back link.
        EXPECT_EQ(read[i]->owner, i ? read[i - 1] : nullptr) << i;
        EXPECT_EQ(bool(read[i]->peer), bool(nodes[i]->peer)) << i;
    }
    // Unlink iteratively so the test does not recurse through thousands of destructors.
    for (auto* chain : {&nodes, &read})
        for (auto& n : *chain) {
            n->peer.reset();
            n->owner.reset();
            n->children.clear();
        }
}
