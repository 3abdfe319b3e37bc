/*
 * Registers the editor's control classes with the class registry and installs two factories on
 * model types, so layers and screen guides obtain their on-screen controls from the editor by
 * class name. Each call registers the same classes and installs the same factories again.
 */
#include "QBTEditorTypes.h"

#include "QBTFragmentResizeOSCController.h"
#include "QBTLayerUIController_ButtonClip.h"
#include "QBTLayerUIController_Clip.h"
#include "QBTLayerUIController_NestingContainerClip.h"
#include "QBTLayerUIController_TextClip.h"
#include "QBTScreenGuide.h"
#include "QBTScreenGuideOSCController.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "VivuLayerUIController.h"
#include "VivuLayerUIController_Shapes.h"
#include "ZWClassRegistry.h"

void QBTEditorRegisterTypes()
{
    ZWClassRegistry::shared().registerClass<VivuLayerUIController>();
    ZWClassRegistry::shared().registerClass<QBTLayerUIController_Clip>();
    ZWClassRegistry::shared().registerClass<VivuLayerUIController_Shapes>();
    ZWClassRegistry::shared().registerClass<QBTLayerUIController_TextClip>();
    ZWClassRegistry::shared().registerClass<QBTLayerUIController_ButtonClip>();
    ZWClassRegistry::shared().registerClass<QBTLayerUIController_NestingContainerClip>();
    ZWClassRegistry::shared().registerClass<QBTScreenGuideOSCController>();
    ZWClassRegistry::shared().registerClass<QBTFragmentResizeOSCController>();
    // Layers pass the control's class name straight through to VivuCanvasEditingOSCNamed.
    VivuLayer::setLayerUIControllerFactory(
        [](const QString& className) -> std::shared_ptr<VivuLayerUIControlling> {
            return VivuCanvasEditingOSCNamed(className);
        });
    // Screen guides always ask for QBTScreenGuideOSCController; the guide argument only supplies
    // the control's represented object.
    QBTScreenGuide::setCanvasEditingUIControllerFactory([](QBTScreenGuide& guide) -> ZWObjectPtr {
        std::shared_ptr<VivuCanvasEditingOSC> control =
            VivuCanvasEditingOSCNamed(QStringLiteral("QBTScreenGuideOSCController"));
        if (control)
            control->setRepresentedObject(guide.weak_from_this().lock());
        // A null control is returned unchanged, so the caller receives no control.
        return control;
    });
}
