#include "BrevaneInitialize.h"

#include "KMPlatform.h"
#include "QBTEditorTypes.h"
#include "QBTElementTypes.h"
#include "QBTExportersTypes.h"
#include "QBTPluginsTypes.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "VivuLayerEngineTypes.h"
#include "VivuRenderSettings.h"
#include "VivuRenderTypes.h"
#include "VivuShapesTypes.h"
#include "ZWBrevaneRegisterTypes.h"
#include "ZWClassRegistry.h"
#include "ZWFontConfiguration.h"

void BrevaneInitialize(int options, int reserved, KMPlatformRef platform)
{
    (void)options;
    (void)reserved;
    // Layer order: foundation, the application framework (with the rendering wrappers and effect
    // trees), the layer engine, shapes and the render graph, then the elements, the project and the
    // screens (which install the start-screen maker of new projects), and the export writers of the model's
    // classes with the exporters' own writers.
    ZWFoundationRegisterTypes();
    ZWBrevaneRegisterTypes();
    VivuLayerEngineRegisterTypes();
    VivuShapesRegisterTypes();
    VivuRenderRegisterTypes();
    QBTElementsRegisterTypes();
    QBTProjectRegisterTypes();
    QBTPluginsRegisterTypes();
    QBTScreensRegisterTypes();
    QBTExportersRegisterTypes();
    // The editor's on-screen controls, which layers and guides ask for by class name.
    QBTEditorRegisterTypes();
    // Texts measure and draw with the application's fonts (and its mapping of platform font names).
    ZWFontConfiguration::useApplicationConfiguration();

    if (platform)
        VivuRenderSettings::takeVRAMSizeFromRenderer();
}
