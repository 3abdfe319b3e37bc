/*
 * Supplies the out-of-line destructors of the control interfaces, the class registration of the
 * control base, the do-nothing answers a control inherits for the messages the canvas sends
 * unasked, and the factory that makes a control from a registered class name.
 */
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasOSCElementEditing.h"

#include "VivuCanvasOSCHost.h"
#include "VivuLayer.h"
#include "ZWClassRegistry.h"

VivuCanvasOSCHost::~VivuCanvasOSCHost() = default;
VivuOSCScreenSettings::~VivuOSCScreenSettings() = default;
VivuCanvasOSCElementEditing::~VivuCanvasOSCElementEditing() = default;
VivuOSCNewShapeSettings::~VivuOSCNewShapeSettings() = default;
VivuOSCOnionSkin::~VivuOSCOnionSkin() = default;
VivuOSCBoxingResize::~VivuOSCBoxingResize() = default;
VivuOSCShapeStyles::~VivuOSCShapeStyles() = default;
VivuOSCShapeCommands::~VivuOSCShapeCommands() = default;
ZW_DEFINE_CLASS(VivuCanvasEditingOSC, ZWObject)

VivuCanvasEditingOSC::~VivuCanvasEditingOSC() = default;

void VivuCanvasEditingOSC::setRepresentedObject(const std::weak_ptr<VivuLayer>& layer)
{
    // A layer that is already gone locks to null, so the control's represented object is left
    // empty.
    setRepresentedObject(std::static_pointer_cast<ZWObject>(layer.lock()));
}

bool VivuCanvasEditingOSC::handleNudgeBy(QPointF)
{
    return false;
}

void VivuCanvasEditingOSC::translateLayerBy(QPointF, VivuCanvasOSCHost&)
{
    // Moving the layer is the layer control's drag handling; a control without a layer has nothing to move.
}

bool VivuCanvasEditingOSC::handleDeleteSelection()
{
    return false;
}

void VivuCanvasEditingOSC::updateForToolID(const QString&) {}

QVariantList VivuCanvasEditingOSC::recreateCursorTrackingAreasAndAddToView(ZWOpenGLVendrilView*, VivuCanvasOSCHost&)
{
    return {};
}

void VivuCanvasEditingOSC::cursorUpdateWithUserInfo(const QVariantMap&, const ZWEvent*) {}

std::shared_ptr<VivuCanvasEditingOSC> VivuCanvasEditingOSCNamed(const QString& className)
{
    // Anything the registry makes that is not a VivuCanvasEditingOSC, or nothing at all, comes out
    // of the cast as null.
    return std::dynamic_pointer_cast<VivuCanvasEditingOSC>(
        ZWClassRegistry::shared().createInstance(className, &VivuCanvasEditingOSC::staticClassInfo()));
}
