/*
 * Serves as the export writer for a graphic's shape painter: it keeps a reference to the painter
 * for subclasses and answers every hook with std::nullopt. Because all four hooks are virtual, a
 * subclass can supply real data-sheet and drawing code, while this base yields no code for any
 * platform.
 */
#include "QBTScriptedShapePainterExport.h"

#include "QBTScriptedShapePainterBase.h"

// The reference is protected and unowned, so the painter must outlive this writer.
QBTScriptedShapePainterExport::QBTScriptedShapePainterExport(QBTScriptedShapePainterBase& painter) : m_painter(painter) {}

std::optional<QString> QBTScriptedShapePainterExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString&, const QString&, const QString&, const QString&)
{
    // std::nullopt, not an empty text: no code is offered at all.
    return std::nullopt;
}

std::optional<QString> QBTScriptedShapePainterExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString&, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

// Every parameter is ignored, and `imports` is left untouched.
std::optional<QString> QBTScriptedShapePainterExport::writeIOSDrawRectWithClassName(const QString&, const QString&,
                                                                                    const QString&, const QSizeF&,
                                                                                    QBTAppExporter*, QString*)
{
    return std::nullopt;
}

std::optional<QString> QBTScriptedShapePainterExport::writeAndroidOnDrawWithClassName(const QString&, const QString&,
                                                                                      const QString&, const QSizeF&,
                                                                                      QBTAppExporter*, QString*)
{
    // As with the iOS hook, this base never writes to `imports`.
    return std::nullopt;
}
