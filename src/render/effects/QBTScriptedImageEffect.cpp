/*
 * The base effect draws nothing: it answers no buffer for any input.
 */
#include "QBTScriptedImageEffect.h"

ZW_DEFINE_CLASS(QBTScriptedImageEffect, ZWObject)

KMPixelBufferRef QBTScriptedImageEffect::renderContentUsingJS(KMPixelBufferRef, const QRectF&, const QRectF&)
{
    return nullptr;
}
