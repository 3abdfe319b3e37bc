/*
 * A painter base that draws nothing; it copies itself as a fresh default object.
 */
#include "QBTScriptedShapePainterBase.h"

#include "ZWKMPixelBuffer.h"

ZW_DEFINE_CLASS(QBTScriptedShapePainterBase, ZWObject)

QBTScriptedShapePainterBase::QBTScriptedShapePainterBase() = default;
QBTScriptedShapePainterBase::~QBTScriptedShapePainterBase() = default;

// Empty on purpose: the base has nothing to render.
void QBTScriptedShapePainterBase::renderContentWithSize(const QSizeF&, const QList<ZWStyledShapePtr>&, const QTransform&)
{
}

ZWObjectPtr QBTScriptedShapePainterBase::copyObject() const
{
    // A new default instance; no state is carried over from this painter.
    return std::make_shared<QBTScriptedShapePainterBase>();
}
