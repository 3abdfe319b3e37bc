/*
 * The base effect answers no buffer, so callers keep their cleared output tile.
 */
#include "QBTScriptedImageEffectBase.h"

ZW_DEFINE_CLASS(QBTScriptedImageEffectBase, ZWObject)

KMPixelBufferRef QBTScriptedImageEffectBase::renderContentUsingJS(KMPixelBufferRef, const QRectF&, const QRectF&)
{
    return nullptr;
}
