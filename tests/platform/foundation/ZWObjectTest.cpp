/*
 * Defines small ZWObject classes with property tables and checks key-value access through them.
 * Tests cover class names and kind checks, setting and reading by key, a read-only derived value,
 * a QVariant property that takes any value, an object property followed by a key path, and
 * property keys listed base class first. Errors are checked for unknown keys, read-only keys and
 * invalid values. The class registry must create only registered, instantiable classes of the
 * required kind.
 */
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWObject.h"

#include <gtest/gtest.h>

namespace {

class Shape : public ZWObject {
    ZW_OBJECT(Shape, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("name", &Shape::name, &Shape::setName);
        info.addProperty("width", &Shape::width, &Shape::setWidth);
        // Given only a getter, so setting it by key fails as read-only.
        info.addProperty("area", &Shape::area);
        info.addProperty("payload", &Shape::payload, &Shape::setPayload);
    }
    QVariant payload() const { return m_payload; }
    void setPayload(const QVariant& v) { m_payload = v; }
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    double width() const { return m_width; }
    void setWidth(double w) { m_width = w; }
    double area() const { return m_width * m_width; }

private:
    QString m_name;
    double m_width = 1;
    QVariant m_payload;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Shape, ZWObject)

class Square : public Shape {
    ZW_OBJECT(Square, Shape)
public:
    static void defineProperties(ZWClassInfo& info) { info.addProperty("owner", &Square::owner, &Square::setOwner); }
    ZWObjectPtr owner() const { return m_owner; }
    void setOwner(ZWObjectPtr o) { m_owner = std::move(o); }

private:
    ZWObjectPtr m_owner;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Square, Shape)

class Abstract : public ZWObject {
    ZW_OBJECT(Abstract, ZWObject)
public:
    virtual void f() = 0;
};
ZW_DEFINE_CLASS(Abstract, ZWObject)

} // namespace

TEST(ZWObject, KeyValueCodingThroughThePropertyTable)
{
    auto sq = std::make_shared<Square>();
    EXPECT_EQ(sq->className(), QStringLiteral("Square"));
    EXPECT_TRUE(sq->isKindOf<Shape>());
    EXPECT_FALSE(Shape().isKindOf<Square>());

    ZWError error;
    EXPECT_TRUE(sq->setValueForKey(QStringLiteral("box"), QStringLiteral("name"), &error));
    EXPECT_TRUE(sq->setValueForKey(3.0, QStringLiteral("width")));
    EXPECT_EQ(sq->valueForKey(QStringLiteral("name")).toString(), QStringLiteral("box"));
    // Width 3 squared gives 9.
    EXPECT_DOUBLE_EQ(sq->valueForKey(QStringLiteral("area")).toDouble(), 9.0);
    // A property of any value kind takes whatever it is given.
    EXPECT_TRUE(sq->setValueForKey(QVariantList{1, QStringLiteral("a")}, QStringLiteral("payload")));
    EXPECT_EQ(sq->payload().toList().size(), 2);

    auto other = std::make_shared<Shape>();
    other->setName(QStringLiteral("parent"));
    EXPECT_TRUE(sq->setValueForKey(ZWVariant(other), QStringLiteral("owner")));
    EXPECT_EQ(sq->owner(), other);
    // The key path reads owner, then that object's name.
    EXPECT_EQ(sq->valueForKeyPath(QStringLiteral("owner.name")).toString(), QStringLiteral("parent"));
    // Shape's keys come first in the order they were added, then Square's own.
    EXPECT_EQ(Square::staticClassInfo().propertyKeys(),
              (QStringList{QStringLiteral("name"), QStringLiteral("width"), QStringLiteral("area"),
                           QStringLiteral("payload"), QStringLiteral("owner")}));
}

TEST(ZWObject, UnknownKeysReadOnlyKeysAndWrongKindsAreErrors)
{
    ZWLogCapture log;
    Shape s;
    ZWError error;
    EXPECT_FALSE(s.valueForKey(QStringLiteral("colour"), &error).isValid());
    EXPECT_EQ(error.domain, kZWFoundationErrorDomain);
    EXPECT_TRUE(error.description.contains(QStringLiteral("colour")));
    // An unknown key is logged as well as reported through the error.
    EXPECT_TRUE(log.contains(QStringLiteral("not key value coding-compliant for the key colour")));

    error = {};
    EXPECT_FALSE(s.setValueForKey(1, QStringLiteral("colour"), &error));
    EXPECT_FALSE(error.isNull());
    error = {};
    EXPECT_FALSE(s.setValueForKey(4.0, QStringLiteral("area"), &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("read-only")));
    error = {};
    // An invalid value for a double property fails and leaves width at its default of 1.
    EXPECT_FALSE(s.setValueForKey(QVariant(), QStringLiteral("width"), &error));
    EXPECT_DOUBLE_EQ(s.width(), 1.0);
}

TEST(ZWClassRegistry, CreatesOnlyRegisteredClassesOfTheRightKind)
{
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<Shape>();
    registry.registerClass<Square>();
    registry.registerClass<Abstract>();

    ZWError error;
    // The second argument is the kind the created class must be or derive from; Square derives
    // from Shape, so it is accepted.
    ZWObjectPtr made = registry.createInstance(QStringLiteral("Square"), &Shape::staticClassInfo(), &error);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), QStringLiteral("Square"));

    const struct {
        const char* name;
        const ZWClassInfo* kind;
    } refused[] = {
        {"NSTask", nullptr},                            // never registered
        {"Shape", &Square::staticClassInfo()},          // a superclass where a subclass is required
        {"Abstract", nullptr},                          // cannot be instantiated
    };
    for (const auto& r : refused) {
        error = {};
        EXPECT_FALSE(registry.createInstance(QString::fromUtf8(r.name), r.kind, &error)) << r.name;
        EXPECT_FALSE(error.description.isEmpty()) << r.name;
    }
}
