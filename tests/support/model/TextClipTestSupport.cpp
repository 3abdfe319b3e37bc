/*
 * Registers the text test class and the data-slot node on top of the clip test classes, and looks
 * up fonts that tests require to be installed.
 */
#include "TextClipTestSupport.h"

#include "QBTDataSlotNode.h"
#include "ZWClassRegistry.h"

#include <gtest/gtest.h>

ZW_DEFINE_CLASS(TestTextClip, QBTTextClipBase)

void registerTextClipTestTypes()
{
    registerClipTestTypes();
    ZWClassRegistry::shared().registerClass<TestTextClip>();
    ZWClassRegistry::shared().registerClass<QBTDataSlotNode>();
}

ZWFontPtr installedFont(const QString& name, double size)
{
    ZWFontPtr font = ZWFont::fontWithName(name, size);
    // A missing, uninstalled or mapped font fails the test with its name shown, but the font is
    // still returned.
    EXPECT_TRUE(font && font->isInstalled() && !font->isMapped()) << name.toStdString();
    return font;
}
