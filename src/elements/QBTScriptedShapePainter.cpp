/*
 * A painter that draws nothing; its copies are fresh default painters with no owner.
 */
#include "QBTScriptedShapePainter.h"

#include "ZWKMPixelBuffer.h"

ZW_DEFINE_CLASS(QBTScriptedShapePainter, ZWObject)

QBTScriptedShapePainter::QBTScriptedShapePainter() = default;
QBTScriptedShapePainter::~QBTScriptedShapePainter() = default;

// Does nothing, so renderedBitmap stays none.
void QBTScriptedShapePainter::renderContentWithSize(const QSizeF&, const QList<ZWStyledShapePtr>&, const QTransform&)
{
}

ZWObjectPtr QBTScriptedShapePainter::copyObject() const
{
    // Built from scratch, because the base keeps no settings besides the owner, which a copy
    // leaves unset.
    return std::make_shared<QBTScriptedShapePainter>();
}
