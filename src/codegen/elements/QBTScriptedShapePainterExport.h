#pragma once

#include "QBTExportWriter.h"

#include <QMap>
#include <QSizeF>
#include <QString>
#include <optional>

class QBTScriptedShapePainterBase;

// The code a graphic's shape painter writes into the exported views. This base answers as a painter
// whose plug-in writes nothing; painters of plug-ins have writers of their own.
class QBTScriptedShapePainterExport : public QBTExportWriter {
public:
    using Model = QBTScriptedShapePainterBase;
    explicit QBTScriptedShapePainterExport(QBTScriptedShapePainterBase& painter);

    virtual std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                   const QString& clipVarName,
                                                                                   const QString& valueVarName,
                                                                                   const QString& typeVarName,
                                                                                   const QString& columnName);
    virtual std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                                       const QString& clipVarName,
                                                                                       const QString& valueVarName,
                                                                                       const QString& typeVarName,
                                                                                       const QString& columnName);
    // Code of the exported views: the plug-in's drawing method of the iOS view class (drawRect:) and of the
    // Android View class (onDraw), or none when the plug-in writes none. `transformString` maps the shapes'
    // canvas pixels to the view's units, `staticPathsInit` creates the shapes' paths once ("s_paths",
    // with "s_pathStyles" on iOS and "s_paints" on Android), `baseSize` is the view's size in its units.
    // The plug-in's import lines ("#import …" or "import …;") go to `imports` when given.
    virtual std::optional<QString> writeIOSDrawRectWithClassName(const QString& className,
                                                                 const QString& transformString,
                                                                 const QString& staticPathsInit, const QSizeF& baseSize,
                                                                 QBTAppExporter* exporter, QString* imports);
    virtual std::optional<QString> writeAndroidOnDrawWithClassName(const QString& className,
                                                                   const QString& transformString,
                                                                   const QString& staticPathsInit,
                                                                   const QSizeF& baseSize, QBTAppExporter* exporter,
                                                                   QString* imports);

protected:
    QBTScriptedShapePainterBase& m_painter;
};
