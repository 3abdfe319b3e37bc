#include "PlinthArchiveTestSupport.h"
#include "QBTPluginKinds.h"
#include "QBTScriptedAnimation.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ScriptedPluginTestStage.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

class ScriptedAnimationTest : public testing::Test {
protected:
    QBTScriptedAnimationPtr animation(const QByteArray& script, bool bound = true)
    {
        auto made = std::make_shared<QBTScriptedAnimation>();
        EXPECT_TRUE(made->initWithNameAndPlugin(QString(), stage.plugin(script, kQBTAnimationPluginHostClassId)));
        if (bound)
            made->setAppPatch(stage.document.appPatch());
        return made;
    }
    ScriptedPluginTestStage stage;
};

} // namespace

// The keyframe description is the plug-in's value made plain through JSON: a map is answered, anything
// else is none with a log line naming its kind; a value JSON cannot hold is none too. The reverse flag
// reaches the script as a boolean.
TEST_F(ScriptedAnimationTest, KeyframeDescriptionsAreMapsOnly)
{
    auto wobble = animation("this.answer = 'map';\n"
                            "this.keyframeAnimationDescription = function(reverse) {\n"
                            "  app.reverse = [typeof reverse, reverse];\n"
                            "  if (this.answer == 'list') return [1, 2];\n"
                            "  if (this.answer == 'text') return 'spin';\n"
                            "  if (this.answer == 'cycle') { var o = {}; o.self = o; return o; }\n"
                            "  if (this.answer == 'throw') throw new Error('dizzy');\n"
                            "  return {repeatCount: 2, keyframes: [{relativeStartTime: 0, relativeDuration: 1,\n"
                            "          transform: {rotate: reverse ? -90 : 90}}]};\n"
                            "};\n");
    const std::optional<QVariantMap> forward = wobble->keyframeAnimationDescriptionWithReverse(false);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->value(QStringLiteral("repeatCount")).toInt(), 2);
    const QVariantMap frame = forward->value(QStringLiteral("keyframes")).toList().value(0).toMap();
    EXPECT_EQ(frame.value(QStringLiteral("transform")).toMap().value(QStringLiteral("rotate")).toInt(), 90);
    EXPECT_EQ(stage.eval(QStringLiteral("app.reverse")), QStringLiteral("[\"boolean\",false]"));
    ASSERT_TRUE(wobble->keyframeAnimationDescriptionWithReverse(true));
    EXPECT_EQ(stage.eval(QStringLiteral("app.reverse")), QStringLiteral("[\"boolean\",true]"));

    const struct {
        const char* answer;
        const char* logged;
    } rows[] = {{"list", "invalid return value for 'keyframeAnimationDescription': array, json was: [1,2]"},
                {"text", "invalid return value for 'keyframeAnimationDescription': string"},
                {"cycle", "json call failed"},
                {"throw", nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        wobble->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(
            QString::fromLatin1(row.answer), QStringLiteral("answer"));
        ZWLogCapture log;
        EXPECT_FALSE(wobble->keyframeAnimationDescriptionWithReverse(false));
        if (row.logged) {
            EXPECT_TRUE(log.contains(QString::fromLatin1(row.logged))) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The four iOS code functions get the variable expression and the reverse flag; absent or throwing
// functions answer none; nothing runs before a graph is set.
TEST_F(ScriptedAnimationTest, CodeFunctionsAndTheGraph)
{
    const QByteArray script = "this.writeIOSCodeForInit = function(v, r) { return v + '.alpha = ' + (r ? 1 : 0) + ';'; };\n"
                              "this.writeIOSCodeForAnimation = function(v, r) { return v + '.alpha = ' + (typeof r) + ';'; };\n"
                              "this.writeIOSCodeForCompletion = function(v, r) { throw new Error('never'); };\n";
    auto unbound = animation(script, false);
    EXPECT_EQ(unbound->appPatch(), nullptr);
    EXPECT_FALSE(unbound->initCode(QStringLiteral("self.elemHero"), true));

    auto fade = animation(script);
    EXPECT_EQ(fade->initCode(QStringLiteral("self.elemHero"), true), QStringLiteral("self.elemHero.alpha = 1;"));
    EXPECT_EQ(fade->animationCode(QStringLiteral("v"), false), QStringLiteral("v.alpha = boolean;"));
    ZWLogCapture log;
    EXPECT_FALSE(fade->completionCode(QStringLiteral("v"), false));
    EXPECT_FALSE(fade->preparationCode(QStringLiteral("v"), false));
    EXPECT_FALSE(fade->keyframeAnimationDescriptionWithReverse(false));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// The triggers pane gives an animation its graph through the "appPatch" property before showing the
// plug-in's panel: the property is writable, answers the graph once set, and the instance then runs.
TEST_F(ScriptedAnimationTest, TheGraphIsAWritableProperty)
{
    auto fade = animation("this.writeIOSCodeForInit = function(v, r) { return v + '.hidden = NO;'; };\n", false);
    const ZWPropertyAccessor* property = fade->classInfo().findProperty(QStringLiteral("appPatch"));
    ASSERT_TRUE(property);
    EXPECT_TRUE(property->isWritable());
    EXPECT_FALSE(ZWObjectFromVariant<ZWObject>(fade->valueForKey(QStringLiteral("appPatch"))));

    fade->setValueForKey(ZWVariant(stage.document.appPatchPtr()), QStringLiteral("appPatch"));
    EXPECT_EQ(fade->appPatch(), stage.document.appPatch());
    EXPECT_EQ(ZWObjectFromVariant<ZWObject>(fade->valueForKey(QStringLiteral("appPatch"))),
              ZWObjectPtr(stage.document.appPatchPtr()));
    EXPECT_EQ(fade->initCode(QStringLiteral("v"), false), QStringLiteral("v.hidden = NO;"));

    fade->setValueForKey(QVariant(), QStringLiteral("appPatch"));
    EXPECT_EQ(fade->appPatch(), nullptr);
}

// Object names come from one counter, also for copies and archives, which keep name and script data.
TEST_F(ScriptedAnimationTest, NamesCopiesAndArchives)
{
    const QByteArray script = "this.turns = 1;\n"
                              "this.persist = function() { return {turns: this.turns}; };\n"
                              "this.unpersist = function(d) { this.turns = d.turns; };\n";
    auto first = animation(script);
    auto second = animation(script);
    const QString firstName = first->scriptedPluginInstanceContainer()->nameInJSRoot();
    ASSERT_TRUE(firstName.startsWith(QStringLiteral("animation")));
    const qint64 number = firstName.mid(9).toLongLong();
    EXPECT_EQ(second->scriptedPluginInstanceContainer()->nameInJSRoot(), QStringLiteral("animation%1").arg(number + 1));

    first->setName(QStringLiteral("spin"));
    first->scriptedPluginInstanceContainer()->jsBridgeInAppPatchContext()->setValueForKey(4, QStringLiteral("turns"));
    auto copy = std::dynamic_pointer_cast<QBTScriptedAnimation>(first->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("spin"));
    EXPECT_EQ(copy->scriptedPluginInstanceContainer()->nameInJSRoot(), QStringLiteral("animation%1").arg(number + 2));
    EXPECT_EQ(copy->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("turns")).toInt(), 4);

    const auto read = PlinthRoundTrip<QBTScriptedAnimation>(first);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("spin"));
    EXPECT_EQ(read->scriptedPluginInstanceContainer()->scriptData().value(QStringLiteral("turns")).toInt(), 4);
}
