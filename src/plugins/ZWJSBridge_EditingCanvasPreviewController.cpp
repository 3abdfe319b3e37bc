/*
 * A script-side bridge object with the single property `renderPixelsPerWebPixel`, worked out from
 * the screen format its owner last set; scripts cannot construct it.
 */
#include "ZWJSBridge_EditingCanvasPreviewController.h"

#include "QBTMobileScreenFormat.h"
#include "ZWJSContext.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_EditingCanvasPreviewController, ZWJSBridgeObject)

void ZWJSBridge_EditingCanvasPreviewController::defineProperties(ZWClassInfo& info)
{
    info.addProperty(QStringLiteral("renderPixelsPerWebPixel"),
                     &ZWJSBridge_EditingCanvasPreviewController::renderPixelsPerWebPixel);
}

ZWJSBridge_EditingCanvasPreviewController::ZWJSBridge_EditingCanvasPreviewController(ZWJSContext* context,
                                                                                     ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

bool ZWJSBridge_EditingCanvasPreviewController::initWithScriptArguments(const ZWJSArguments&, ZWJSContext& context)
{
    // Construction from a script always throws a TypeError and fails.
    context.throwError(ZWJSErrorKind::TypeError, QStringLiteral("the editing canvas is made by the application"));
    return false;
}

double ZWJSBridge_EditingCanvasPreviewController::renderPixelsPerWebPixel() const
{
    // The value is worked out at every read, so a new format set between renders shows without
    // making a new object; the format is 0 until one is set.
    return QBTMobileScreenFormatRealPixelsPerWebPixel(m_screenFormat);
}
