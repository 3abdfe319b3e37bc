#include "QBTEditorTypes.h"

#include "QBTScreenGuide.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "VivuLayerUIController.h"
#include "ZWClassRegistry.h"

void QBTEditorRegisterTypes()
{
    ZWClassRegistry::shared().registerClass<VivuLayerUIController>();
    VivuLayer::setLayerUIControllerFactory(
        [](const QString& className) -> std::shared_ptr<VivuLayerUIControlling> {
            return VivuCanvasEditingOSCNamed(className);
        });
    QBTScreenGuide::setCanvasEditingUIControllerFactory([](QBTScreenGuide& guide) -> ZWObjectPtr {
        std::shared_ptr<VivuCanvasEditingOSC> control =
            VivuCanvasEditingOSCNamed(QStringLiteral("QBTScreenGuideOSCController"));
        if (control)
            control->setRepresentedObject(guide.weak_from_this().lock());
        return control;
    });
}
