/*
 * Writes a scripted shape painter's data-sheet code and its drawing methods by calling the
 * painter's script instance. Each call builds an ElementExporterObjects on the stack, so the
 * exporter object the script receives stands for the graphic element that owns the painter. Files
 * are read on behalf of the painter's app patch. The two drawing writers first fill the caller's
 * imports from the plug-in's import lists. They then call the drawing function with a fixed
 * argument list and turn its answer into optional text through methodCode. The data-sheet writers
 * hand the same objects to the instance container.
 */
#include "QBTScriptedShapePainterPluginExport.h"

#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedShapePainter.h"
#include "ZWJSBridge_AppExporter.h"
#include "ZWJSValue.h"

namespace {

// The drawing method's answer: text as it was returned, none for undefined and null.
std::optional<QString> methodCode(const ZWJSValuePtr& result)
{
    // A missing result and a script answer of undefined or null all mean no drawing code. Any
    // other answer is taken through stringValue.
    if (!result || result->isUndefined() || result->isNull())
        return std::nullopt;
    return result->stringValue();
}

} // namespace

namespace painterexport {

// The run's exporter objects, exporting the graphic element that owns the painter (its name, its files)
// rather than the painter the instance belongs to.
class ElementExporterObjects : public QBTAppExporterPluginObjects {
public:
    // The painter's app patch becomes the file owner, so files a script asks the exporter to copy
    // are read on the patch's behalf.
    ElementExporterObjects(QBTAppExporter& exporter, QBTScriptedShapePainter& painter)
        : QBTAppExporterPluginObjects(exporter, painter.appPatch()), m_painter(painter)
    {
    }
    std::shared_ptr<ZWJSBridgeObject> makeExporterObject(ZWObject* projectObjectBeingExported,
                                                         ZWJSContext& context) override
    {
        // A painter without an owner falls back to the project object the caller passed, so a
        // script still gets an exporter object.
        ZWObject* element = m_painter.owner();
        return QBTAppExporterPluginObjects::makeExporterObject(element ? element : projectObjectBeingExported, context);
    }

private:
    QBTScriptedShapePainter& m_painter;
};

} // namespace painterexport

QBTScriptedShapePainterPluginExport::QBTScriptedShapePainterPluginExport(QBTScriptedShapePainter& painter)
    : QBTScriptedShapePainterExport(painter), m_plugin(painter)
{
}

std::optional<QString> QBTScriptedShapePainterPluginExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    // Without a script instance or an exporter nothing is called and the caller gets no code.
    QBTScriptedPluginInstanceContainer* instance = m_plugin.scriptedPluginInstanceContainer();
    if (!instance || !exporter)
        return std::nullopt;
    painterexport::ElementExporterObjects objects(*exporter, m_plugin);
    return instance->writeIOSTakeValuesFromDataSheetCode(objects, clipVarName, valueVarName, typeVarName, columnName);
}

std::optional<QString> QBTScriptedShapePainterPluginExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    QBTScriptedPluginInstanceContainer* instance = m_plugin.scriptedPluginInstanceContainer();
    if (!instance || !exporter)
        return std::nullopt;
    painterexport::ElementExporterObjects objects(*exporter, m_plugin);
    return instance->writeAndroidTakeValuesFromDataSheetCode(objects, clipVarName, valueVarName, typeVarName,
                                                             columnName);
}

std::optional<QString> QBTScriptedShapePainterPluginExport::writeIOSDrawRectWithClassName(
    const QString& className, const QString& transformString, const QString& staticPathsInit, const QSizeF& baseSize,
    QBTAppExporter* exporter, QString* imports)
{
    // The imports are fetched before the instance check. They replace *imports only when the
    // plug-in answered and the caller passed a pointer; otherwise *imports keeps what it held.
    if (const std::optional<QString> lines =
            m_plugin.scriptImportLines(QStringLiteral("getIOSImports"), QStringLiteral("#import %1\n"));
        lines && imports)
        *imports = *lines;
    QBTScriptedPluginInstanceContainer* instance = m_plugin.scriptedPluginInstanceContainer();
    if (!instance || !exporter)
        return std::nullopt;
    painterexport::ElementExporterObjects objects(*exporter, m_plugin);
    bool failed = false;
    // The 5 equals the number of entries in the argument list. The static paths text is indented
    // by 4 before the script sees it. The failure flag is filled but the answer alone decides the
    // result.
    return methodCode(instance->callExportFunction(
        QStringLiteral("writeIOSDrawRectMethod"), objects,
        {className, transformString, VivuIndentedString(staticPathsInit, 4), baseSize.width(), baseSize.height()}, 5,
        true, &failed));
}

std::optional<QString> QBTScriptedShapePainterPluginExport::writeAndroidOnDrawWithClassName(
    const QString& className, const QString& transformString, const QString& staticPathsInit, const QSizeF& baseSize,
    QBTAppExporter* exporter, QString* imports)
{
    if (const std::optional<QString> lines =
            m_plugin.scriptImportLines(QStringLiteral("getAndroidImports"), QStringLiteral("import %1;\n"));
        lines && imports)
        *imports = *lines;
    QBTScriptedPluginInstanceContainer* instance = m_plugin.scriptedPluginInstanceContainer();
    if (!instance || !exporter)
        return std::nullopt;
    // Only the Android exporter can report rotated output; any other exporter counts as not
    // rotated.
    const auto* android = dynamic_cast<const QBTAppExporter_AndroidZavira*>(exporter);
    const bool rotated = android && android->outputIsRotated90deg();
    // Example: a base size of 320 by 480 with rotated output gives baseWidth "480.000", baseHeight
    // "320.000", and a width expression of canvas.getHeight(). Unrotated, it gives "320.000",
    // "480.000" and canvas.getWidth().
    const QString baseWidth = QString::asprintf("%.3f", rotated ? baseSize.height() : baseSize.width());
    const QString baseHeight = QString::asprintf("%.3f", rotated ? baseSize.width() : baseSize.height());
    const QString widthExpression = rotated ? QStringLiteral("canvas.getHeight()") : QStringLiteral("canvas.getWidth()");
    const QString heightExpression = rotated ? QStringLiteral("canvas.getWidth()") : QStringLiteral("canvas.getHeight()");
    painterexport::ElementExporterObjects objects(*exporter, m_plugin);
    bool failed = false;
    // The argument order differs from the iOS call: the transform comes last and the sizes arrive
    // as three-decimal texts. The paths are indented by 8, and the 7 equals the number of entries
    // in the list.
    return methodCode(instance->callExportFunction(QStringLiteral("writeAndroidOnDrawMethod"), objects,
                                                   {className, VivuIndentedString(staticPathsInit, 8), widthExpression,
                                                    heightExpression, baseWidth, baseHeight, transformString},
                                                   7, true, &failed));
}
