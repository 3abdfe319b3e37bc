#include "QBTScriptedShapePainter.h"

#include "ZWKMPixelBuffer.h"

ZW_DEFINE_CLASS(QBTScriptedShapePainter, ZWObject)

QBTScriptedShapePainter::QBTScriptedShapePainter() = default;
QBTScriptedShapePainter::~QBTScriptedShapePainter() = default;

void QBTScriptedShapePainter::renderContentWithSize(const QSizeF&, const QList<ZWStyledShapePtr>&, const QTransform&)
{
}

std::optional<QString> QBTScriptedShapePainter::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString&, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> QBTScriptedShapePainter::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString&, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> QBTScriptedShapePainter::writeIOSDrawRectWithClassName(const QString&, const QString&,
                                                                            const QString&, const QSizeF&,
                                                                            QBTAppExporter*, QString*)
{
    return std::nullopt;
}

std::optional<QString> QBTScriptedShapePainter::writeAndroidOnDrawWithClassName(const QString&, const QString&,
                                                                              const QString&, const QSizeF&,
                                                                              QBTAppExporter*, QString*)
{
    return std::nullopt;
}

ZWObjectPtr QBTScriptedShapePainter::copyObject() const
{
    return std::make_shared<QBTScriptedShapePainter>();
}
