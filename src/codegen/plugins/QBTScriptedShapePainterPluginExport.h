#pragma once

#include "QBTScriptedShapePainterExport.h"

class QBTScriptedShapePainter;

// The writer of a plug-in's shape painter: the plug-in's drawing methods (drawRect: and onDraw), its
// imports and its data-sheet code. Every script call gets the run's exporter object ("<AppExporter>")
// with the graphic element as the project object being exported; a throwing drawing method is logged,
// shown through the prompter and reported to the graph's script log.
class QBTScriptedShapePainterPluginExport : public QBTScriptedShapePainterExport {
public:
    using Model = QBTScriptedShapePainter;
    explicit QBTScriptedShapePainterPluginExport(QBTScriptedShapePainter& painter);

    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    std::optional<QString> writeIOSDrawRectWithClassName(const QString& className, const QString& transformString,
                                                         const QString& staticPathsInit, const QSizeF& baseSize,
                                                         QBTAppExporter* exporter, QString* imports) override;
    // With the edge panel's rotated output, the base sizes and the width and height expressions change places.
    std::optional<QString> writeAndroidOnDrawWithClassName(const QString& className, const QString& transformString,
                                                           const QString& staticPathsInit, const QSizeF& baseSize,
                                                           QBTAppExporter* exporter, QString* imports) override;

private:
    QBTScriptedShapePainter& m_plugin;
};
