#include "QBTPluginsTypes.h"

#include "QBTProjectTypes.h"
#include "QBTScriptedClip.h"
#include "ZWClassRegistry.h"

void QBTPluginsRegisterTypes()
{
    QBTProjectRegisterTypes();
    ZWClassRegistry::shared().registerClass<QBTScriptedClip>();
}
