/*
 * Tests the property table that a model class builds with ZWClassInfo::addProperty and its chained
 * traits. The table drives archiving, reading back, copying, key-value setting and inspector
 * checks. Gadget declares one property of each archived kind, and Knob adds a level on top of it.
 * The fixture registers both classes once per suite so archives can be read back by class name.
 * fullGadget moves every property away from its default, and each test then checks one path: what
 * is written and in which order, what is read back, what missing or wrongly typed values become,
 * how copies follow copy modes, and which traits accessors report.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "ZWStringFormat.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWColor.h"
#include "ZWLog.h"
#include "ZWObject.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A model class with a property of each archived kind and the traits the table knows.
class Gadget : public ZWObject {
    ZW_OBJECT(Gadget, ZWObject)
public:
    // The order of addProperty calls is the order keys appear in the archive, as
    // WritesEachKindWithItsCoderCallInDeclarationOrder checks.
    static void defineProperties(ZWClassInfo& info)
    {
        using G = Gadget;
        // whenMissing(true) makes an archive without this key read as true rather than false.
        info.addProperty("visible", &G::visible, &G::setVisible).archived("G::visible").whenMissing(true);
        info.addProperty("count", &G::count, &G::setCount).archived("G::count");
        // The value is archived as a 32-bit integer, so 1 << 40 is written as qint32's maximum and
        // comes back as that number. The option list gives the inspector titles for 0 and 1.
        info.addProperty("mode", &G::mode, &G::setMode)
            .archived("G::mode", ZWArchiveOption::Int32)
            .options({{QStringLiteral("Off"), 0}, {QStringLiteral("On"), 1}});
        // keptWhenMissing leaves the new object's opacity of 1 when the key is absent. The range,
        // step and decimals feed acceptsInspectedValue and the inspector fields; they do not limit
        // what an archive may hold.
        info.addProperty("opacity", &G::opacity, &G::setOpacity)
            .archived("G::opacity")
            .keptWhenMissing()
            .animatable()
            .title(QStringLiteral("Opacity"))
            .range(0, 1)
            .step(0.1)
            .decimals(2);
        info.addProperty("title", &G::title, &G::setTitle).archived("G::title");
        info.addProperty("origin", &G::origin, &G::setOrigin).archived("G::origin").animatable();
        // WhenSet leaves the key out while the rectangle is empty.
        info.addProperty("bounds", &G::bounds, &G::setBounds).archived("G::bounds", ZWArchiveOption::WhenSet);
        info.addProperty("tint", &G::tint, &G::setTint).archived("G::tint");
        // notCopied leaves a copy's identifier null.
        info.addProperty("identifier", &G::identifier, &G::setIdentifier).archived("G::id").notCopied();
        // readOnly refuses setValueForKey with error code 2, yet archives and copies still set the
        // value through the private setter.
        info.addProperty("serial", &G::serial, &G::setSerial).archived("G::serial").readOnly();
        // written by hand between its neighbours: the table keeps its place
        info.addProperty("legacyName", &G::legacyName, &G::setLegacyName)
            .archived("G::legacyName", &G::encodeLegacyName, &G::decodeLegacyName);
        info.addProperty("tags", &G::tags, &G::setTags).archived("G::tags", ZWArchiveOption::WhenSet);
        info.addProperty("settings", &G::settings, &G::setSettings).archived("G::settings");
        // A deep copy gives the copy its own part object.
        info.addProperty("part", &G::part, &G::setPart)
            .archived("G::part", ZWArchiveOption::WhenSet)
            .copied(ZWCopyMode::Deep);
        // Without a copy mode the copy shares the same object.
        info.addProperty("shared", &G::shared, &G::setShared).archived("G::shared", ZWArchiveOption::WhenSet);
        info.addProperty("children", &G::children, &G::setChildren)
            .archived("G::children")
            .copied(ZWCopyMode::Deep);
        // The link is written only when set and only if the archive holds the object elsewhere.
        // Being weak, it does not keep its target alive.
        info.addProperty("link", &G::link, &G::setLink)
            .archived("G::link", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
            .weak();
        // Accepts text or any number kind; data under this key is treated as a value of the wrong
        // kind.
        info.addProperty("payload", &G::payload, &G::setPayload)
            .archived("G::payload")
            .accepting(ZWValueKinds(ZWValueKind::Text) | kZWNumberKinds);
        // Getter only, with no archive key and no setter: it is never archived, and setValueForKey
        // on it fails.
        info.addProperty("area", &G::area);
    }

    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    qint64 count() const { return m_count; }
    void setCount(qint64 v) { m_count = v; }
    quint64 mode() const { return m_mode; }
    void setMode(quint64 v) { m_mode = v; }
    double opacity() const { return m_opacity; }
    void setOpacity(double v) { m_opacity = v; }
    QString title() const { return m_title; }
    void setTitle(const QString& v) { m_title = v; }
    QPointF origin() const { return m_origin; }
    void setOrigin(const QPointF& v) { m_origin = v; }
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& v) { m_bounds = v; }
    ZWColor tint() const { return m_tint; }
    void setTint(const ZWColor& v) { m_tint = v; }
    QUuid identifier() const { return m_identifier; }
    void setIdentifier(const QUuid& v) { m_identifier = v; }
    qint64 serial() const { return m_serial; }
    QString legacyName() const { return m_legacyName; }
    void setLegacyName(const QString& v) { m_legacyName = v; }
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList& v) { m_tags = v; }
    QVariantMap settings() const { return m_settings; }
    void setSettings(const QVariantMap& v) { m_settings = v; }
    std::shared_ptr<Gadget> part() const { return m_part; }
    void setPart(const std::shared_ptr<Gadget>& v) { m_part = v; }
    ZWObjectPtr shared() const { return m_shared; }
    void setShared(const ZWObjectPtr& v) { m_shared = v; }
    QList<std::shared_ptr<Gadget>> children() const { return m_children; }
    void setChildren(const QList<std::shared_ptr<Gadget>>& v) { m_children = v; }
    // Returns null once the linked object is gone.
    ZWObjectPtr link() const { return m_link.lock(); }
    void setLink(const ZWObjectPtr& v) { m_link = v; }
    QVariant payload() const { return m_payload; }
    void setPayload(const QVariant& v) { m_payload = v; }
    double area() const { return m_bounds.width() * m_bounds.height(); }

    // The only public way to set serial, since setSerial is private.
    void setSerialForTest(qint64 v) { m_serial = v; }

    // Superclass properties are written before this class's table, which puts a subclass's keys
    // after its superclass's.
    void encodeWithCoder(ZWCoder& coder) const override
    {
        SuperClass::encodeWithCoder(coder);
        encodeProperties(coder, staticClassInfo());
    }
    bool initWithCoder(ZWCoder& coder) override
    {
        // If the superclass read fails, this class's properties are not read.
        return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
    }
    ZWObjectPtr copyObject() const override { return copyWithProperties(); }

private:
    void setSerial(qint64 v) { m_serial = v; }
    // Writes the name in upper case, so "old" is archived as "OLD".
    void encodeLegacyName(ZWCoder& coder, const QString& key) const { coder.encodeString(m_legacyName.toUpper(), key); }
    // Lower-cases what it reads, so the round trip gives back "old".
    void decodeLegacyName(ZWCoder& coder, const QString& key) { m_legacyName = coder.decodeCheckedString(key).toLower(); }

    bool m_visible = false;
    qint64 m_count = 0;
    quint64 m_mode = 0;
    double m_opacity = 1;
    QString m_title;
    QPointF m_origin;
    QRectF m_bounds;
    // A fresh gadget is white, but an archive without G::tint does not keep that; the colour reads
    // as invalid.
    ZWColor m_tint = ZWColor::white();
    QUuid m_identifier;
    qint64 m_serial = 0;
    QString m_legacyName;
    QStringList m_tags;
    QVariantMap m_settings;
    std::shared_ptr<Gadget> m_part;
    ZWObjectPtr m_shared;
    QList<std::shared_ptr<Gadget>> m_children;
    std::weak_ptr<ZWObject> m_link;
    QVariant m_payload;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Gadget, ZWObject)

// A subclass adds a level; its own properties follow the superclass's in archives and copies.
class Knob : public Gadget {
    ZW_OBJECT(Knob, Gadget)
public:
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("angle", &Knob::angle, &Knob::setAngle).archived("K::angle");
    }
    double angle() const { return m_angle; }
    void setAngle(double v) { m_angle = v; }
    // Gadget's keys are written first, then K::angle.
    void encodeWithCoder(ZWCoder& coder) const override
    {
        SuperClass::encodeWithCoder(coder);
        encodeProperties(coder, staticClassInfo());
    }
    bool initWithCoder(ZWCoder& coder) override
    {
        return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
    }

private:
    double m_angle = 0;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Knob, Gadget)

class PropertyTable : public testing::Test {
protected:
    // Runs once before any test in the suite; reading archives by class name needs Gadget and Knob
    // registered.
    static void SetUpTestSuite()
    {
        ZWClassRegistry::shared().registerClass<Gadget>();
        ZWClassRegistry::shared().registerClass<Knob>();
        PlinthRegisterArchiveTestTypes();
    }
};

// Every property is set away from its default except link. The part, shared object and children
// are new objects, the second child being a Knob.
std::shared_ptr<Gadget> fullGadget()
{
    auto g = std::make_shared<Gadget>();
    g->setVisible(true);
    g->setCount(-7);
    g->setMode(quint64(1) << 40); // wider than the 32 bits it is archived in
    g->setOpacity(0.25);
    g->setTitle(QStringLiteral("dial"));
    g->setOrigin({1.5, -2});
    g->setBounds({0, 0, 30, 20});
    g->setTint(ZWColor::colorWithRGBA(1, 0.5, 0, 1));
    g->setIdentifier(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    g->setSerialForTest(42);
    g->setLegacyName(QStringLiteral("old"));
    g->setTags({QStringLiteral("a"), QStringLiteral("b")});
    g->setSettings({{QStringLiteral("speed"), 3}});
    g->setPart(std::make_shared<Gadget>());
    g->part()->setTitle(QStringLiteral("part"));
    g->setShared(std::make_shared<Gadget>());
    g->setChildren({std::make_shared<Gadget>(), std::make_shared<Knob>()});
    g->setPayload(QStringLiteral("text"));
    return g;
}

} // namespace

TEST_F(PropertyTable, WritesEachKindWithItsCoderCallInDeclarationOrder)
{
    const auto g = fullGadget();
    // Archives into a map from archive key to written value, so each kind's encoding can be
    // checked directly.
    const QVariantMap written = PlinthMemoryCoder::archive(g);
    // What each property's kind writes, by hand.
    EXPECT_EQ(written.value("G::visible"), QVariant(true));
    EXPECT_EQ(written.value("G::count").toLongLong(), -7);
    EXPECT_EQ(written.value("G::mode").toLongLong(), std::numeric_limits<qint32>::max()) << "clamped to 32 bits";
    // Geometry values are written as text: a point as "{x, y}", a rectangle as "{{x, y}, {w, h}}".
    EXPECT_EQ(written.value("G::origin"), QVariant(QStringLiteral("{1.5, -2}")));
    EXPECT_EQ(written.value("G::bounds"), QVariant(QStringLiteral("{{0, 0}, {30, 20}}")));
    EXPECT_EQ(written.value("G::tint").value<ZWColor>(), ZWColor::colorWithRGBA(1, 0.5, 0, 1));
    EXPECT_EQ(written.value("G::id").toUuid(), g->identifier());
    EXPECT_EQ(written.value("G::legacyName"), QVariant(QStringLiteral("OLD"))) << "the class's own encoder";
    EXPECT_EQ(written.value("G::tags").toStringList(), g->tags());
    EXPECT_EQ(written.value("G::children").toList().size(), 2);
    EXPECT_FALSE(written.contains("G::link")) << "a conditional reference this coder leaves out";
    EXPECT_FALSE(written.contains("area")) << "a property without an archive key";

    // The keyed archive lists the keys in declaration order, the hand-written one in its place.
    const QByteArray xml = PlinthArchive(g);
    const QList<QByteArray> order{"G::visible", "G::count", "G::mode",     "G::opacity", "G::title",
                                  "G::origin",  "G::bounds", "G::tint",    "G::id",      "G::serial",
                                  "G::legacyName", "G::tags", "G::settings", "G::part",   "G::shared",
                                  "G::children", "G::payload"};
    qsizetype last = -1;
    for (const QByteArray& key : order) {
        const qsizetype at = xml.indexOf("<key>" + key + "</key>");
        ASSERT_GT(at, last) << key.constData();
        last = at;
    }
}

TEST_F(PropertyTable, ReadsBackWhatItWrote)
{
    const auto g = fullGadget();
    auto link = std::make_shared<Gadget>();
    g->setLink(link);
    // The linked object goes into the archive as its second root, so the conditional link has a
    // target to point to.
    auto back = PlinthRoundTripAll({g, link});
    ASSERT_TRUE(back);
    auto r = back->at<Gadget>(0);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->visible());
    EXPECT_EQ(r->count(), -7);
    // The mode comes back clamped to qint32's maximum, not as 1 << 40.
    EXPECT_EQ(r->mode(), quint64(std::numeric_limits<qint32>::max()));
    EXPECT_EQ(r->opacity(), 0.25);
    EXPECT_EQ(r->title(), QStringLiteral("dial"));
    EXPECT_EQ(r->origin(), QPointF(1.5, -2));
    EXPECT_EQ(r->bounds(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(r->tint(), g->tint());
    EXPECT_EQ(r->identifier(), g->identifier());
    EXPECT_EQ(r->serial(), 42) << "read-only properties are still read by the table";
    EXPECT_EQ(r->legacyName(), QStringLiteral("old"));
    EXPECT_EQ(r->tags(), g->tags());
    EXPECT_EQ(r->settings(), g->settings());
    ASSERT_TRUE(r->part());
    EXPECT_EQ(r->part()->title(), QStringLiteral("part"));
    ASSERT_EQ(r->children().size(), 2);
    EXPECT_EQ(r->children().at(1)->className(), QStringLiteral("Knob"));
    // The link resolves to the object read as the archive's second root.
    EXPECT_EQ(r->link(), back->at<Gadget>(1)) << "the object the archive holds elsewhere";
    EXPECT_EQ(r->payload(), QVariant(QStringLiteral("text")));
}

TEST_F(PropertyTable, MissingKeysAndUnsetValues)
{
    // An archive without keys: 0, NO, none or empty, unless the declaration names a value or keeps
    // the new object's.
    auto g = PlinthReadArchiveWrittenAs<Gadget>(QStringLiteral("Gadget"), [](ZWCoder&) {});
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->visible()) << "whenMissing";
    EXPECT_EQ(g->opacity(), 1) << "keptWhenMissing";
    EXPECT_FALSE(g->tint().isValid()) << "a new gadget's white is not kept";
    EXPECT_TRUE(g->title().isNull());

    // Written only when set: empty values leave their keys out.
    const QVariantMap fresh = PlinthMemoryCoder::archive(std::make_shared<Gadget>());
    for (const char* key : {"G::bounds", "G::tags", "G::part", "G::shared", "G::link"})
        EXPECT_FALSE(fresh.contains(key)) << key;
    for (const char* key : {"G::count", "G::origin", "G::settings", "G::children"})
        EXPECT_TRUE(fresh.contains(key)) << key;
}

TEST_F(PropertyTable, ValuesOfAnotherKindKeepTheNewObjectsValueWithOneLogLine)
{
    // Each row writes a value of the wrong kind under one key. The write follows a fresh gadget's
    // full encode, so every other key holds a valid value.
    const struct {
        const char* key;
        std::function<void(ZWCoder&, const QString&)> write;
    } cases[] = {
        {"G::count", [](ZWCoder& c, const QString& k) { c.encodeString(QStringLiteral("seven"), k); }},
        {"G::title", [](ZWCoder& c, const QString& k) { c.encodeDouble(7, k); }},
        {"G::origin", [](ZWCoder& c, const QString& k) { c.encodeDouble(7, k); }},
        {"G::tint", [](ZWCoder& c, const QString& k) { c.encodeString(QStringLiteral("#fff"), k); }},
        {"G::id", [](ZWCoder& c, const QString& k) { c.encodeString(QStringLiteral("not a uuid"), k); }},
        {"G::tags", [](ZWCoder& c, const QString& k) { c.encodeString(QStringLiteral("a"), k); }},
        {"G::part", [](ZWCoder& c, const QString& k) { c.encodeObject(std::make_shared<PlinthArchiveHolder>(), k); }},
        {"G::payload", [](ZWCoder& c, const QString& k) { c.encodeData("bytes", k); }},
    };
    for (const auto& row : cases) {
        ZWLogCapture log;
        auto g = PlinthReadArchiveWrittenAs<Gadget>(QStringLiteral("Gadget"), [&](ZWCoder& c) {
            std::make_shared<Gadget>()->encodeWithCoder(c);
            row.write(c, QString::fromLatin1(row.key));
        });
        ASSERT_TRUE(g) << row.key;
        const QString key = QString::fromLatin1(row.key);
        const ZWPropertyAccessor* p = nullptr;
        // Scans all properties for the one whose archive key matches; when several match, the last
        // one wins.
        for (const QString& k : Gadget::staticClassInfo().propertyKeys())
            if (Gadget::staticClassInfo().findProperty(k)->archiveKey == key)
                p = Gadget::staticClassInfo().findProperty(k);
        ASSERT_TRUE(p) << row.key;
        // A wrongly typed value is dropped, and the property holds the class's default value for
        // it.
        EXPECT_EQ(p->get(*g), Gadget::staticClassInfo().defaultValue(p->key)) << row.key;
        // Exactly one log line names the key.
        EXPECT_EQ(log.count(key), 1) << row.key << "\n" << log.lines().join('\n').toStdString();
    }
}

TEST_F(PropertyTable, NonFiniteNumbersKeepTheNewObjectsValueWithOneLogLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"G::opacity", nan},
        {"G::opacity", -inf},
        {"G::opacity", inf},
        // Geometry values are archived as texts; a number beyond the range of doubles reads as infinite.
        {"G::origin", QStringLiteral("{4, 1e999}")},
        {"G::bounds", QStringLiteral("{{0, 0}, {-1e999, 2}}")},
        {"G::tint", QVariant::fromValue(ZWColor::colorWithRGBA(0.5, nan, 0.5, 1))},
    };
    for (const auto& row : cases) {
        const QString key = QString::fromLatin1(row.key);
        // Labels any failure with the key and the written value.
        SCOPED_TRACE(key.toStdString() + " " + ZWDescriptionOfVariant(row.value).toStdString());
        ZWLogCapture log;
        auto g = PlinthReadArchiveWrittenAs<Gadget>(QStringLiteral("Gadget"), [&](ZWCoder& c) {
            std::make_shared<Gadget>()->encodeWithCoder(c);
            c.encodeValue(row.value, key);
        });
        ASSERT_TRUE(g);
        const ZWPropertyAccessor* p = nullptr;
        for (const QString& k : Gadget::staticClassInfo().propertyKeys())
            if (Gadget::staticClassInfo().findProperty(k)->archiveKey == key)
                p = Gadget::staticClassInfo().findProperty(k);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->get(*g), Gadget::staticClassInfo().defaultValue(p->key));
        // Exactly one log line with this text for the key.
        EXPECT_EQ(log.count(QStringLiteral("'%1' is not a finite number").arg(key)), 1) << log.lines().join('\n').toStdString();
    }
    // Large finite values are numbers like any other.
    auto g = PlinthReadArchiveWrittenAs<Gadget>(QStringLiteral("Gadget"), [&](ZWCoder& c) {
        std::make_shared<Gadget>()->encodeWithCoder(c);
        // 1e308 is accepted even though it lies outside opacity's inspector range of 0 to 1,
        // because archive reads only check that a number is finite.
        c.encodeValue(1e308, QStringLiteral("G::opacity"));
    });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->opacity(), 1e308);
}

TEST_F(PropertyTable, CopiesFollowTheCopyModes)
{
    const auto g = fullGadget();
    // copyObject goes through copyWithProperties, which follows each property's copy mode.
    auto copy = std::dynamic_pointer_cast<Gadget>(g->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), g->title());
    EXPECT_EQ(copy->serial(), 42) << "read-only properties are copied";
    EXPECT_TRUE(copy->identifier().isNull()) << "not copied";
    EXPECT_EQ(copy->shared(), g->shared()) << "shallow: the same object";
    ASSERT_TRUE(copy->part());
    EXPECT_NE(copy->part(), g->part()) << "deep: an object of its own";
    EXPECT_EQ(copy->part()->title(), QStringLiteral("part"));
    ASSERT_EQ(copy->children().size(), 2);
    EXPECT_NE(copy->children().at(1), g->children().at(1));
    EXPECT_EQ(copy->children().at(1)->className(), QStringLiteral("Knob")) << "entries keep their class";

    // A subclass copies its own level after its superclass's; from a superclass object it takes the
    // levels both have.
    auto knob = std::make_shared<Knob>();
    knob->setAngle(90);
    knob->setTitle(QStringLiteral("knob"));
    auto knobCopy = std::dynamic_pointer_cast<Knob>(knob->copyObject());
    ASSERT_TRUE(knobCopy);
    EXPECT_EQ(knobCopy->angle(), 90);
    EXPECT_EQ(knobCopy->title(), QStringLiteral("knob"));
    // Copying from a Gadget fills only the level both classes share, so angle keeps its initial 0.
    Knob fromBase;
    fromBase.copyPropertiesFrom(*g);
    EXPECT_EQ(fromBase.title(), g->title());
    EXPECT_EQ(fromBase.angle(), 0);
}

TEST_F(PropertyTable, TraitsForKeyValueCodingInspectorsAndAnimation)
{
    Gadget g;
    ZWError error;
    // Refused because serial is read-only; the error carries code 2 and says so.
    EXPECT_FALSE(g.setValueForKey(5, QStringLiteral("serial"), &error));
    EXPECT_EQ(error.code, 2);
    EXPECT_TRUE(error.description.contains(QStringLiteral("read-only")));
    // area has no setter, so setting it fails; no error pointer is needed.
    EXPECT_FALSE(g.setValueForKey(5, QStringLiteral("area")));
    EXPECT_TRUE(g.setValueForKey(0.5, QStringLiteral("opacity")));

    const ZWClassInfo& info = Knob::staticClassInfo();
    // Taken from Knob's info, this list still holds Gadget's animatable keys in declaration order.
    EXPECT_EQ(info.animatableKeys(), (QStringList{QStringLiteral("opacity"), QStringLiteral("origin")}));
    EXPECT_TRUE(info.findProperty(QStringLiteral("opacity"))->isInspectable);
    // opacity and mode carry inspector traits (a title and range, an option list), and both report
    // inspectable. title carries none and does not.
    EXPECT_FALSE(info.findProperty(QStringLiteral("title"))->isInspectable);
    const ZWPropertyAccessor* mode = info.findProperty(QStringLiteral("mode"));
    EXPECT_TRUE(mode->isInspectable);
    ASSERT_EQ(mode->optionList.size(), 2);
    EXPECT_EQ(mode->optionList.at(1).title, QStringLiteral("On"));
    EXPECT_EQ(info.defaultValue(QStringLiteral("tint")).value<ZWColor>(), ZWColor::white());
    // The entry class of a list of Gadget pointers is Gadget's own class info.
    EXPECT_EQ(info.findProperty(QStringLiteral("children"))->valueClass(), &Gadget::staticClassInfo());
    EXPECT_TRUE(info.findProperty(QStringLiteral("link"))->isWeakReference);
    EXPECT_EQ(info.findProperty(QStringLiteral("origin"))->kind, ZWValueKind::Point);
    // The kind comes from the getter's type: quint64 gives UnsignedInteger.
    EXPECT_EQ(info.findProperty(QStringLiteral("mode"))->kind, ZWValueKind::UnsignedInteger);
}

TEST_F(PropertyTable, InspectorTraitsDescribeTheFieldAndItsRange)
{
    const ZWClassInfo& info = Knob::staticClassInfo();
    const ZWPropertyAccessor* opacity = info.findProperty(QStringLiteral("opacity"));
    EXPECT_EQ(opacity->inspectorTitle, QStringLiteral("Opacity"));
    EXPECT_EQ(opacity->stepIncrement, 0.1);
    EXPECT_EQ(opacity->decimalPlaces, 2);
    // The range 0 to 1 includes both ends. NaN, infinity and text are refused.
    const struct {
        QVariant value;
        bool accepted;
    } cases[] = {
        {0.0, true},
        {1.0, true},
        {0.5, true},
        {-0.01, false},
        {1.5, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {QStringLiteral("half"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opacity->acceptsInspectedValue(c.value), c.accepted) << c.value.toString().toStdString();
    // Without a range every value is left to the setter.
    const ZWPropertyAccessor* title = info.findProperty(QStringLiteral("title"));
    // title has no range, so any value passes here and is left to the setter.
    EXPECT_TRUE(title->acceptsInspectedValue(QStringLiteral("any")));
    EXPECT_TRUE(title->inspectorTitle.isEmpty());
    EXPECT_FALSE(title->stepIncrement.has_value());
}

TEST_F(PropertyTable, CheckedCoderReads)
{
    ZWLogCapture log;
    // An in-memory coder whose map plays the role of an archive, with one entry per checked read.
    PlinthMemoryCoder coder(QVariantMap{
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), 1}}},
        {QStringLiteral("names"), QVariantList{QStringLiteral("a"), 2, QStringLiteral("b")}},
        {QStringLiteral("gadgets"), QVariantMap{{QStringLiteral("g"), PlinthMemoryCoder::object(QStringLiteral("Gadget"))},
                                                {QStringLiteral("n"), 3}}},
        {QStringLiteral("uuidText"), QStringLiteral("{11111111-2222-3333-4444-555555555555}")},
        {QStringLiteral("number"), 4},
    });
    ZWCoder::Outcome outcome = ZWCoder::Outcome::Found;
    // A present but empty string is not null, which lets callers tell it apart from a missing key.
    EXPECT_FALSE(coder.decodeCheckedString(QStringLiteral("empty")).isNull()) << "present, though empty";
    EXPECT_TRUE(coder.decodeCheckedString(QStringLiteral("missing"), &outcome).isNull());
    EXPECT_EQ(outcome, ZWCoder::Outcome::Missing);
    EXPECT_EQ(coder.decodeStringMap(QStringLiteral("map")).value(QStringLiteral("a")).toInt(), 1);
    EXPECT_TRUE(coder.decodeStringMap(QStringLiteral("number"), &outcome).isEmpty());
    EXPECT_EQ(outcome, ZWCoder::Outcome::WrongKind);
    // The 2 is not a string, so it is dropped and its neighbours are kept.
    EXPECT_EQ(coder.decodeListOf<QString>(QStringLiteral("names")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The entry n holds a number, not a Gadget, so only g remains.
    const auto gadgets = coder.decodeMapOf<Gadget>(QStringLiteral("gadgets"));
    EXPECT_EQ(gadgets.keys(), QStringList{QStringLiteral("g")});
    EXPECT_TRUE(gadgets.value(QStringLiteral("g")));
    EXPECT_EQ(coder.decodeUUID(QStringLiteral("uuidText")), QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    EXPECT_FALSE(coder.decodeColor(QStringLiteral("number"), &outcome).isValid());
    EXPECT_EQ(outcome, ZWCoder::Outcome::WrongKind);
    // one line for each entry or value dropped: the 2 in names, the 3 in gadgets, the map and colour reads
    EXPECT_EQ(log.count(QStringLiteral("** warning: archive value for '")), 4) << log.lines().join('\n').toStdString();
}

TEST(ZWVariantKinds, OneClassifierForEveryValue)
{
    // Each Qt type maps to one kind. short counts as Integer, uchar as UnsignedInteger, float as
    // Double, an integer QPoint as Point, QStringList as List and QVariantHash as Map. A list of
    // ints falls to Other.
    const std::pair<QVariant, ZWValueKind> rows[] = {
        {QVariant(), ZWValueKind::None},
        {ZWNullValue(), ZWValueKind::Null},
        {true, ZWValueKind::Bool},
        {QVariant::fromValue<short>(3), ZWValueKind::Integer},
        {qint64(-3), ZWValueKind::Integer},
        {QVariant::fromValue<uchar>(3), ZWValueKind::UnsignedInteger},
        {quint64(3), ZWValueKind::UnsignedInteger},
        {1.5f, ZWValueKind::Double},
        {QStringLiteral("a"), ZWValueKind::Text},
        {QByteArray("a"), ZWValueKind::Data},
        {QDateTime::currentDateTimeUtc(), ZWValueKind::Date},
        {QPoint(1, 2), ZWValueKind::Point},
        {QSizeF(1, 2), ZWValueKind::Size},
        {QRect(), ZWValueKind::Rect},
        {QVariant::fromValue(ZWColor::black()), ZWValueKind::Color},
        {QUuid::createUuid(), ZWValueKind::UUID},
        {QStringList{QStringLiteral("a")}, ZWValueKind::List},
        {QVariantHash{}, ZWValueKind::Map},
        {QVariant::fromValue(ZWIntKeyedMap{}), ZWValueKind::IntKeyedMap},
        {QVariant::fromValue(ZWObjectPtr()), ZWValueKind::Object},
        {QVariant::fromValue(QList<int>{1}), ZWValueKind::Other},
    };
    for (const auto& [value, kind] : rows)
        EXPECT_EQ(ZWVariantKind(value), kind) << value.typeName();
    // A bool counts as a number, while numeric text does not.
    EXPECT_TRUE(ZWVariantIsNumber(false));
    EXPECT_FALSE(ZWVariantIsNumber(QStringLiteral("1")));
    // A set of kinds names itself in words; text combined with the number kinds reads "number or
    // string".
    EXPECT_EQ(ZWValueKindsName(ZWValueKinds(ZWValueKind::Text) | kZWNumberKinds), QStringLiteral("number or string"));
}
