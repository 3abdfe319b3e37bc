/*
 * Makes the project layer's classes known to the shared class registry by calling registerClass
 * once per class. Before any of these, it calls the element layer's registration. The list covers
 * the project graph, the preview connector, the root, the map nodes and sections, the satellite
 * app kinds, sheet rows and sheets, document assets, and the scripted plug-in container and
 * service nodes.
 */
#include "QBTProjectTypes.h"

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocumentAsset.h"
#include "QBTElementTypes.h"
#include "QBTHelpBubbleNode.h"
#include "QBTLocalDataSheetNode.h"
#include "QBTMobilePreviewConnector.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTScreenStylesNode.h"
#include "QBTSheetRow.h"
#include "QBTSwitchNode.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectMapSection.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTUserNode.h"
#include "ZWClassRegistry.h"

void QBTProjectRegisterTypes()
{
    // The element classes are registered before any project class.
    QBTElementsRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<QBTAppPatch>();
    registry.registerClass<QBTMobilePreviewConnector>();
    registry.registerClass<QBTAppPatchRootNode>();
    // The plain base node is registered itself, not only through its subclasses.
    registry.registerClass<QBTProjectNode>();
    registry.registerClass<QBTHelpBubbleNode>();
    registry.registerClass<QBTUserNode>();
    registry.registerClass<QBTAssetFolderNode>();
    registry.registerClass<QBTScreenStylesNode>();
    registry.registerClass<QBTDataSlotNode>();
    registry.registerClass<QBTSwitchNode>();
    registry.registerClass<QBTProjectMapSection>();
    registry.registerClass<QBTProjectMapNote>();
    registry.registerClass<QBTSatelliteAppNode>();
    // Every satellite kind is registered on its own, including the Android Wear kind that nothing
    // creates, so stored nodes of each kind can be made by class.
    registry.registerClass<QBTSamsungEdgeSatelliteAppNode>();
    registry.registerClass<QBTAppleWatchSatelliteAppNode>();
    registry.registerClass<QBTTizenWearableSatelliteAppNode>();
    registry.registerClass<QBTAndroidWearSatelliteAppNode>();
    registry.registerClass<QBTSheetRow>();
    registry.registerClass<QBTDataSheetNode>();
    registry.registerClass<QBTLocalDataSheetNode>();
    registry.registerClass<QBTLocalizationSheetNode>();
    registry.registerClass<QBTDocumentAsset>();
    registry.registerClass<QBTScriptedPluginInstanceContainer>();
    // The scripted service base class is registered alongside its two subclasses.
    registry.registerClass<QBTScriptedServiceBaseNode>();
    registry.registerClass<QBTScriptedServiceNode>();
    registry.registerClass<QBTScriptedWebServiceNode>();
}
