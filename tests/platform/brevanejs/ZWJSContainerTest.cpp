/*
 * Checks that construct() runs the constructor script with a protected root object as this, and
 * that a failure is reported while that root is still kept. Also checks that values made by one
 * container's interpreter stay bound to it, and cross into another interpreter only as plain data.
 */
#include "ZWJSContainer.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

TEST(ZWJSContainer, ConstructsItsRootObjectWithTheConstructorScript)
{
    ZWJSContainer container(QStringLiteral("Screen 1"));
    EXPECT_EQ(container.name(), QStringLiteral("Screen 1"));
    // No root object exists until construct() runs.
    EXPECT_FALSE(container.jsConstructedThis());

    container.setConstructorScript(QStringLiteral("this.kind = 'root'; var hidden = 1;"));
    ASSERT_TRUE(container.construct());
    ZWJSValuePtr root = container.jsConstructedThis();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isProtected());
    EXPECT_EQ(root->valueForKey(QStringLiteral("kind")).toString(), QStringLiteral("root"));
    // Plug-in instances keep their script objects in the root object under their names.
    root->setValueForKey(ZWVariant(container.interpreter()->emptyProtectedJSObject()), QStringLiteral("weather1"));
    // The var declaration does not become a key of the root; only properties set through this and
    // the plug-in object added above do.
    EXPECT_EQ(root->keys(), (QStringList{QStringLiteral("kind"), QStringLiteral("weather1")}));

    // A failing constructor script is reported; the root object is there all the same.
    ZWLogCapture log;
    container.setConstructorScript(QStringLiteral("this.a = 1; undefinedFunction();"));
    ZWError error;
    EXPECT_FALSE(container.construct(&error));
    EXPECT_EQ(error.domain, kZWJSRuntimeErrorDomain);
    EXPECT_TRUE(log.contains(QStringLiteral("constructor script failed")));
    // The statement before the throwing call has already run, so the root holds a = 1.
    EXPECT_EQ(container.jsConstructedThis()->valueForKey(QStringLiteral("a")).toDouble(), 1);

    container.clearAllState();
    EXPECT_FALSE(container.jsConstructedThis());
    // After clearAllState the root is gone, and construct() no longer succeeds even with the same
    // script.
    EXPECT_FALSE(container.construct(&error));
}

TEST(ZWJSContainer, ValuesAreBoundToTheirInterpreter)
{
    ZWJSContainer first(QStringLiteral("a"));
    ZWJSContainer second(QStringLiteral("b"));
    ZWJSInterpreter& one = *first.interpreter();
    ZWJSInterpreter& two = *second.interpreter();
    ZWJSValuePtr function = one.evaluateScript(QStringLiteral("(function (x) { return x + 1; })"));
    ZWJSValuePtr data = one.evaluateScript(QStringLiteral("({ list: [1, 2] })"));
    EXPECT_FALSE(function->isPlain());

    EXPECT_EQ(one.recontextualizeObject(ZWVariant(function)), function);
    // A function cannot be moved into another interpreter, so this gives a null pointer; plain
    // data such as the object below is copied into the other context.
    EXPECT_FALSE(two.recontextualizeObject(ZWVariant(function)));
    ZWJSValuePtr moved = two.recontextualizeObject(ZWVariant(data));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->context(), two.context());
    EXPECT_EQ(moved->toPlainValue(), data->toPlainValue());

    // A value of one interpreter given to another crosses over as data.
    two.setGlobalVariable(ZWVariant(data), QStringLiteral("fromOne"));
    EXPECT_EQ(two.evaluateScript(QStringLiteral("fromOne.list.length"))->stringValue(), QStringLiteral("2"));
    // The copy lives in another context, so it does not compare equal to the original;
    // recontextualizing into the owning interpreter gives an equal value.
    EXPECT_FALSE(data->isEqual(*moved));
    EXPECT_TRUE(data->isEqual(*one.recontextualizeObject(ZWVariant(data))));
}
