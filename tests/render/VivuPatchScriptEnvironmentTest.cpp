#include "PlinthMemoryCoder.h"
#include "RenderTestDoubles.h"
#include "ZWJSContainer.h"
#include "ZWJSValue.h"

#include <gtest/gtest.h>

namespace {

// A screen patch with one element sub-patch; both share the screen's script container. Sandboxes are
// made from the inside out, so the screen's objects are the globals.
struct ScriptedScreen {
    std::shared_ptr<ZWJSContainer> container = std::make_shared<ZWJSContainer>(QStringLiteral("screen"));
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>(nullptr, container);
    std::shared_ptr<TestElement> element = VivuLayer::create<TestElement>(QStringLiteral("element"));
    std::shared_ptr<VivuTiledPatch> subpatch;

    ScriptedScreen()
    {
        subpatch = VivuTiledPatch::createWithSuperpatch(screen);
        element->setSubpatch(subpatch);
        screen->addLayer(element);
        subpatch->_recreateJSSandbox();
        screen->_recreateJSSandbox();
    }

    static QString onRoot(VivuPatch& patch, const QString& script)
    {
        const ZWJSValuePtr result = patch.executeScriptOnRoot(script);
        return result ? result->stringValue() : QStringLiteral("(none)");
    }
};

} // namespace

TEST(VivuPatchScriptEnvironment, EnvCarriesTheTimingAndCanvasIntoEverySubpatch)
{
    ScriptedScreen s;
    const QString values = QStringLiteral("return [env.durationInFrames, env.fps, env.documentWidth, "
                                          "env.documentHeight, env.currentFrame].join(' ');");
    EXPECT_EQ(ScriptedScreen::onRoot(*s.screen, values), QStringLiteral("100 24 640 360 0"));

    s.screen->setDurationInFrames(48);
    s.screen->setFramesPerSecond(30);
    EXPECT_EQ(ScriptedScreen::onRoot(*s.subpatch, QStringLiteral("return env.durationInFrames + ' ' + env.frameRate;")),
              QStringLiteral("48 30"));
    // "fps" keeps its refreshed value until the next refresh.
    EXPECT_EQ(ScriptedScreen::onRoot(*s.screen, QStringLiteral("return env.fps;")), QStringLiteral("24"));
    s.screen->_updateValuesInJSEnv();
    EXPECT_EQ(ScriptedScreen::onRoot(*s.screen, QStringLiteral("return env.fps;")), QStringLiteral("30"));
}

TEST(VivuPatchScriptEnvironment, TheRootScriptRunsOnTheSceneRootAndItsValuesGoDown)
{
    ScriptedScreen s;
    s.screen->setRootScript(QStringLiteral("this.title = 'Home';"));
    EXPECT_EQ(s.screen->rootScript(), QStringLiteral("this.title = 'Home';"));
    EXPECT_EQ(ScriptedScreen::onRoot(*s.subpatch, QStringLiteral("return this.title;")), QStringLiteral("Home"));

    // A value an element's evaluation sets comes up into the screen.
    const ZWJSSceneSnapshot snapshot = s.screen->_willEvalSubpatch(s.subpatch.get());
    s.subpatch->executeScriptOnRoot(QStringLiteral("this.count = 3;"));
    s.screen->_didEvalSubpatch(s.subpatch.get(), snapshot);
    EXPECT_EQ(ScriptedScreen::onRoot(*s.screen, QStringLiteral("return this.count;")), QStringLiteral("3"));

    // A decoded patch runs its root script when it has an interpreter; without one it only keeps it.
    registerRenderTestTypes();
    auto loaded = std::dynamic_pointer_cast<VivuTiledPatch>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::archive(s.screen)));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rootScript(), QStringLiteral("this.title = 'Home';"));
    EXPECT_EQ(std::make_shared<VivuPatch>()->rootScript(), QStringLiteral(""));
}
