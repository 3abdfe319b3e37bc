/*
 * Prepares what the exporter needs before it can find writers. It registers the screen types,
 * installs the factory that gives model hooks their script objects for an exporter, and registers
 * one writer class per model kind with the shared writer registry. A kind left out is written by
 * the writer of its nearest superclass. So adding a writer here changes the output of that kind
 * and of any subclass without a writer of its own. Elements are registered first, then screens,
 * then data sheets and project nodes.
 */
#include "QBTExportRegistration.h"

#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipExport.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetNodeExport.h"
#include "QBTScriptedServiceBaseNode.h"
#include "QBTScriptedServiceBaseNodeExport.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTScriptedWebServiceNodeExport.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTDeviceStatusBarClipExport.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingBoxClipExport.h"
#include "QBTEditableTextClipBase.h"
#include "QBTEditableTextClipBaseExport.h"
#include "QBTTextAreaClip.h"
#include "QBTTextAreaClipExport.h"
#include "QBTTextFieldClip.h"
#include "QBTTextFieldClipExport.h"
#include "QBTExpandingTextClip.h"
#include "QBTExpandingTextClipExport.h"
#include "QBTExportWriter.h"
#include "QBTFixedTextClip.h"
#include "QBTFixedTextClipExport.h"
#include "QBTPickerClip.h"
#include "QBTPickerClipExport.h"
#include "QBTFragment.h"
#include "QBTFragmentExport.h"
#include "QBTGateFragment.h"
#include "QBTGateFragmentExport.h"
#include "QBTGraphicClip.h"
#include "QBTGridContainerClip.h"
#include "QBTGridContainerClipExport.h"
#include "QBTGraphicClipExport.h"
#include "QBTImageClip.h"
#include "QBTImageClipExport.h"
#include "QBTMapViewClip.h"
#include "QBTMapViewClipExport.h"
#include "QBTWebViewClip.h"
#include "QBTWebViewClipExport.h"
#include "QBTMenuFragment.h"
#include "QBTMenuFragmentExport.h"
#include "QBTNavBarClip.h"
#include "QBTNavBarClipExport.h"
#include "QBTNestableFragment.h"
#include "QBTNestableFragmentExport.h"
#include "QBTNestingContainerClip.h"
#include "QBTNestingContainerClipExport.h"
#include "QBTPatternClip.h"
#include "QBTPatternClipExport.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTProgressIndicatorClipExport.h"
#include "QBTSliderClip.h"
#include "QBTSliderClipExport.h"
#include "QBTSwitchClip.h"
#include "QBTSwitchClipExport.h"
#include "QBTMultipartButtonClip.h"
#include "QBTMultipartButtonClipExport.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSatelliteAppNodeExport.h"
#include "QBTScreenTypes.h"
#include "QBTScriptedClip.h"
#include "QBTScriptedClipExport.h"
#include "QBTPluginExporterObjects.h"
#include "QBTScriptedShapePainter.h"
#include "QBTScriptedAnimation.h"
#include "QBTScriptedAnimationExport.h"
#include "QBTScriptedShapePainterPluginExport.h"
#include "ZWJSBridge_AppExporter.h"
#include "QBTScriptedShapePainterBase.h"
#include "QBTScriptedShapePainterExport.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceFragmentExport.h"
#include "QBTTabBarClip.h"
#include "QBTTabBarClipExport.h"
#include "QBTTextClipBase.h"
#include "QBTTextClipBaseExport.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "QBTTizenWearableWidgetFragmentExport.h"
#include "QBTVideoClip.h"
#include "QBTVideoClipExport.h"
#include "QBTWidgetFragment.h"
#include "QBTWidgetFragmentExport.h"

void QBTExportRegisterWriters()
{
    QBTScreensRegisterTypes();
    // The registry is the process-wide shared one, so the writers registered here are found by
    // every later lookup through QBTExportWriterRegistry::shared().
    QBTExportWriterRegistry& registry = QBTExportWriterRegistry::shared();
    // Model hooks handed an exporter (an image effect's action code) make its script objects here.
    QBTPluginExporterObjects::install([](QBTAppExporter& exporter, ZWObject* fileOwner) {
        // The lambda captures nothing. Each call makes a new QBTAppExporterPluginObjects for the
        // exporter and file owner it is handed, and the unique_ptr gives the caller ownership of
        // it.
        return std::unique_ptr<QBTPluginExporterObjectFactory>(new QBTAppExporterPluginObjects(exporter, fileOwner));
    });

    // Elements. A kind without a writer of its own is written by its nearest superclass's writer.
    registry.registerWriter<QBTClipBaseElementExport>();
    // QBTClipBaseElementExport, registered just above, writes every element kind that has no
    // closer writer. The base-element answers of the hooks that every element answers come from
    // it.
    registry.registerWriter<QBTScriptedClipExport>();
    // A text element kind without a writer in this list uses the nearest of these text writers
    // whose model class it derives from. If there is none, it uses the base element writer.
    registry.registerWriter<QBTTextClipBaseExport>();
    registry.registerWriter<QBTEditableTextClipBaseExport>();
    registry.registerWriter<QBTTextFieldClipExport>();
    registry.registerWriter<QBTTextAreaClipExport>();
    registry.registerWriter<QBTExpandingTextClipExport>();
    registry.registerWriter<QBTFixedTextClipExport>();
    registry.registerWriter<QBTPickerClipExport>();
    registry.registerWriter<QBTButtonClipExport>();
    // The graphic writer also serves any element kind derived from QBTGraphicClip that has no
    // writer of its own here.
    registry.registerWriter<QBTGraphicClipExport>();
    registry.registerWriter<QBTScriptedShapePainterExport>();
    registry.registerWriter<QBTScriptedShapePainterPluginExport>();
    registry.registerWriter<QBTScriptedAnimationExport>();
    // Image, map, web and video elements each have a writer of their own, so none of them falls
    // back to a superclass writer.
    registry.registerWriter<QBTImageClipExport>();
    registry.registerWriter<QBTMapViewClipExport>();
    registry.registerWriter<QBTWebViewClipExport>();
    registry.registerWriter<QBTNestingContainerClipExport>();
    registry.registerWriter<QBTGridContainerClipExport>();
    registry.registerWriter<QBTPatternClipExport>();
    registry.registerWriter<QBTVideoClipExport>();
    registry.registerWriter<QBTNavBarClipExport>();
    registry.registerWriter<QBTDeviceStatusBarClipExport>();
    registry.registerWriter<QBTTabBarClipExport>();
    registry.registerWriter<QBTProgressIndicatorClipExport>();
    registry.registerWriter<QBTExpandingBoxClipExport>();
    registry.registerWriter<QBTSliderClipExport>();
    registry.registerWriter<QBTSwitchClipExport>();
    registry.registerWriter<QBTMultipartButtonClipExport>();

    // Screens.
    registry.registerWriter<QBTFragmentExport>();
    // QBTFragmentExport, just above, writes any screen kind that derives from QBTFragment and has
    // no writer of its own here.
    registry.registerWriter<QBTMenuFragmentExport>();
    registry.registerWriter<QBTGateFragmentExport>();
    registry.registerWriter<QBTNestableFragmentExport>();
    registry.registerWriter<QBTSequenceFragmentExport>();
    registry.registerWriter<QBTWidgetFragmentExport>();
    registry.registerWriter<QBTTizenWearableWidgetFragmentExport>();

    // Data sheets and project nodes.
    registry.registerWriter<QBTDataSheetNodeExport>();
    // A service node of another kind derived from QBTScriptedServiceBaseNode, with no writer here,
    // is written by the base service writer. Web-service nodes get the writer registered next.
    registry.registerWriter<QBTScriptedServiceBaseNodeExport>();
    registry.registerWriter<QBTScriptedWebServiceNodeExport>();
    registry.registerWriter<QBTAssetFolderNodeExport>();
    // Three satellite app writers follow, one per satellite app kind, all declared with the
    // satellite app node.
    registry.registerWriter<QBTSamsungEdgeSatelliteAppNodeExport>();
    registry.registerWriter<QBTAppleWatchSatelliteAppNodeExport>();
    registry.registerWriter<QBTAndroidWearSatelliteAppNodeExport>();
}
