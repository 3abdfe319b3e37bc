/*
 * Checks that a linkage counts as equal only when it holds the very same data-source and container
 * objects, that it takes its name from the data source, and that a copy keeps both pointers. It
 * also checks that a slot descriptor exposes its name by key and holds its owner without keeping
 * it alive.
 */
#include "QBTDataSlotDescriptor.h"
#include "QBTDataSourceLinkage.h"

#include <gtest/gtest.h>

namespace {

class Element : public ZWObject {
    ZW_OBJECT(Element, ZWObject)
public:
    static void defineProperties(ZWClassInfo& info) { info.addProperty("name", &Element::name, &Element::setName); }
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    // Copy-constructs a new Element, so the copy has the same name but is a different object.
    ZWObjectPtr copyObject() const override { return std::make_shared<Element>(*this); }

private:
    QString m_name;
};
ZW_DEFINE_CLASS_WITH_PROPERTIES(Element, ZWObject)

} // namespace

TEST(QBTDataSourceLinkage, EqualOnlyForTheSameElements)
{
    auto field = std::make_shared<Element>();
    field->setName(QStringLiteral("Email field"));
    auto block = std::make_shared<Element>();
    QBTDataSourceLinkage a(field, block);
    QBTDataSourceLinkage b(field, block);
    QBTDataSourceLinkage fromCopy(field->copyObject(), block);
    QBTDataSourceLinkage otherBlock(field, std::make_shared<Element>());

    EXPECT_TRUE(a.isEqual(b));
    // The copied field has the same name but is a different object, so equality goes by object,
    // not by value.
    EXPECT_FALSE(a.isEqual(fromCopy));
    EXPECT_FALSE(a.isEqual(otherBlock));
    EXPECT_FALSE(a.isEqual(*field));
    EXPECT_EQ(a.name(), QStringLiteral("Email field"));

    auto copy = std::static_pointer_cast<QBTDataSourceLinkage>(a.copyObject());
    EXPECT_EQ(copy->dataSource(), field);
    EXPECT_EQ(copy->container(), block);
    EXPECT_TRUE(copy->isEqual(a));
}

TEST(QBTDataSlotDescriptor, HoldsItsOwnerWithoutRetainingIt)
{
    QBTDataSlotDescriptor descriptor;
    descriptor.setName(QStringLiteral("email"));
    {
        auto node = std::make_shared<Element>();
        descriptor.setOwner(node);
        EXPECT_EQ(descriptor.owner(), node);
        EXPECT_EQ(descriptor.valueForKey(QStringLiteral("name")).toString(), QStringLiteral("email"));
    }
    // The only shared pointer to the node ended with the block, so the owner now reads empty.
    EXPECT_FALSE(descriptor.owner());
}
