#include "LayoutTestDoubles.h"

#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(LayoutTestClip, ScreenTestClip)
ZW_DEFINE_CLASS(NavBarTestClip, ScreenTestClip)
ZW_DEFINE_CLASS(LayoutFragment, ListFragment)

// Named like the picture element, which the layout recognises by class name only (not registered, so
// the element itself keeps the name once it exists).
const ZWClassInfo& PictureTestClip::staticClassInfo()
{
    static const ZWClassInfo info(QStringLiteral("QBTImageClip"), &LayoutTestClip::staticClassInfo(),
                                  ZWObject::factoryFor<PictureTestClip>());
    return info;
}

const ZWClassInfo& GraphicTestClip::staticClassInfo()
{
    static const ZWClassInfo info(QStringLiteral("QBTGraphicClip"), &LayoutTestClip::staticClassInfo(),
                                  ZWObject::factoryFor<GraphicTestClip>());
    return info;
}

void RegisterLayoutTestTypes()
{
    RegisterScreenTestTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<LayoutTestClip>();
    registry.registerClass<NavBarTestClip>();
    registry.registerClass<LayoutFragment>();
}
