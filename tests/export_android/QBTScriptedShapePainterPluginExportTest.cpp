/*
 * Tests the writer that runs a scripted shape painter's plug-in functions to produce iOS drawRect
 * and Android onDraw methods, import lines and data-sheet code. Each test loads the Hatched Fill
 * plug-in, replaces its script with test functions and then calls setAppPatch with the document's
 * graph before the writer is used. The writer wraps the painter by reference and takes the Android
 * exporter as the object handed to scripts. The first test echoes every argument back as JSON to
 * check indentation, sizes and the rotated case. The second returns the exporter's project object
 * id to show it names the graphic that owns the painter.
 */
#include "PlinthResourceDir.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedShapePainter.h"
#include "QBTScriptedShapePainterPluginExport.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The script answers the arguments it was given as a JSON text, and imports of its own.
const QString kEchoScript = QStringLiteral(
    "this.getIOSImports = function() { return ['<UIKit/UIKit.h>', '\"Dial.h\"', '<QuartzCore/QuartzCore.h>']; };\n"
    "this.getAndroidImports = function() { return ['android.graphics.Path', 'android.graphics.Paint']; };\n"
    "this.writeIOSDrawRectMethod = function(n, t, p, w, h, e) { return JSON.stringify([n, t, p, w, h, typeof e]); };\n"
    "this.writeAndroidOnDrawMethod = function(n, p, we, he, bw, bh, t, e) {\n"
    "  return JSON.stringify([n, p, we, he, bw, bh, t, typeof e]); };\n");

} // namespace

// The drawing methods get the class name, the transform text, the path code indented (4 on iOS, 8 on
// Android), the base size and the exporter object; imports become lines in the plug-in's order. For the
// edge panel's rotated output the Android base sizes and width and height expressions change places.
TEST(ScriptedShapePainterPluginExport, DrawingMethodsGetTheirArgumentsAndImports)
{
    QBTDocument document;
    auto painter = std::make_shared<QBTScriptedShapePainter>();
    ASSERT_TRUE(painter->initWithNameAndPlugin(
        QString(), QBTScriptedPlugin::pluginWithURL(
                       QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Hatched Fill.plugin")))));
    // The test script replaces the plug-in's own. Every later setScript in this file is again
    // followed by setAppPatch before the writer is called.
    painter->scriptedPluginInstanceContainer()->setScript(kEchoScript);
    painter->setAppPatch(document.appPatch());
    QBTScriptedShapePainterPluginExport writer(*painter);
    QBTAppExporter_AndroidZavira exporter;

    QString imports;
    // Worked case: the path "a;\nb;\n" comes back as "    a;\n    b;\n", with 4 spaces before each
    // line. Width 60 and height 40 arrive as numbers, and the exporter arrives as an object.
    EXPECT_EQ(writer.writeIOSDrawRectWithClassName(QStringLiteral("DialView"), QStringLiteral("{1, 0, 0, 1, 0, 0}"),
                                                   QStringLiteral("a;\nb;\n"), QSizeF(60, 40), &exporter, &imports),
              QStringLiteral("[\"DialView\",\"{1, 0, 0, 1, 0, 0}\",\"    a;\\n    b;\\n\",60,40,\"object\"]"));
    // Each entry gets "#import " and a newline, and the order is kept. Angle-bracket and quoted
    // forms are passed through unchanged.
    EXPECT_EQ(imports, QStringLiteral("#import <UIKit/UIKit.h>\n#import \"Dial.h\"\n#import <QuartzCore/QuartzCore.h>\n"));

    // On Android the sizes arrive as text with three decimals, "60.000". With rotation the
    // expression pair (canvas.getHeight(), canvas.getWidth()) and the size pair (40.000, 60.000)
    // both swap.
    const struct {
        bool rotated;
        const char* expected;
    } rows[] = {
        {false, "[\"DialView\",\"        a;\",\"canvas.getWidth()\",\"canvas.getHeight()\",\"60.000\",\"40.000\",\"{t}\",\"object\"]"},
        {true, "[\"DialView\",\"        a;\",\"canvas.getHeight()\",\"canvas.getWidth()\",\"40.000\",\"60.000\",\"{t}\",\"object\"]"},
    };
    // One writer and one exporter serve both rows; only the rotation flag changes between them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rotated);
        exporter.setOutputIsRotated90deg(row.rotated);
        // Cleared so each row's comparison sees only the imports from that call.
        imports.clear();
        // The single-line path "a;" is indented by 8 spaces, and the transform "{t}" is passed on
        // untouched.
        EXPECT_EQ(writer.writeAndroidOnDrawWithClassName(QStringLiteral("DialView"), QStringLiteral("{t}"),
                                                         QStringLiteral("a;"), QSizeF(60, 40), &exporter, &imports),
                  QString::fromLatin1(row.expected));
        EXPECT_EQ(imports, QStringLiteral("import android.graphics.Path;\nimport android.graphics.Paint;\n"));
    }

    // Without the functions: no method and the import place as it was.
    painter->scriptedPluginInstanceContainer()->setScript(QStringLiteral("this.getIOSImports = function() { return 'x'; };\n"));
    painter->setAppPatch(document.appPatch());
    imports = QStringLiteral("kept");
    // With no drawing function the call gives an empty result, and the imports string still reads
    // "kept", so nothing was written into it.
    EXPECT_FALSE(writer.writeIOSDrawRectWithClassName(QStringLiteral("DialView"), QString(), QString(), QSizeF(1, 1),
                                                      &exporter, &imports));
    EXPECT_EQ(imports, QStringLiteral("kept"));
}

// The painter's script exports the graphic element that holds it: the exporter object names the element
// (not the painter), and the data-sheet code hooks forward the element variable and the column.
TEST(ScriptedShapePainterPluginExport, TheExporterObjectNamesTheGraphicAndTakeValuesForward)
{
    QBTDocument document;
    auto painter = std::make_shared<QBTScriptedShapePainter>();
    ASSERT_TRUE(painter->initWithNameAndPlugin(
        QStringLiteral("hatch"), QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
                                     QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/Hatched Fill.plugin")))));
    painter->scriptedPluginInstanceContainer()->setScript(QStringLiteral(
        "this.writeIOSDrawRectMethod = function(n, t, p, w, h, e) { return e.getProjectObjectId(); };\n"
        "this.writeAndroidOnDrawMethod = function(n, p, we, he, bw, bh, t, e) { return e.getProjectObjectId(); };\n"
        "this.writeIOSTakeValuesFromDataSheetCode = function(e, clip, column) {\n"
        "  return ['ios', e.getProjectObjectId(), clip, column].join('|'); };\n"
        "this.writeAndroidTakeValuesFromDataSheetCode = function(e, clip, column) {\n"
        "  return ['android', e.getProjectObjectId(), clip, column].join('|'); };\n"));
    // setScriptedShapePainter makes this graphic the painter's owner, as the assertion below
    // confirms.
    const auto graphic = VivuLayer::create<QBTGraphicClip>(QStringLiteral("dial"));
    graphic->setScriptedShapePainter(painter);
    painter->setAppPatch(document.appPatch());
    ASSERT_EQ(painter->owner(), graphic.get());
    QBTScriptedShapePainterPluginExport writer(*painter);
    QBTAppExporter_AndroidZavira exporter;

    // The result is "dial", the graphic's name, not the painter's name "hatch". A null imports
    // pointer is accepted.
    EXPECT_EQ(writer.writeIOSDrawRectWithClassName(QStringLiteral("DialView"), QString(), QString(), QSizeF(1, 1),
                                                   &exporter, nullptr),
              QStringLiteral("dial"));
    EXPECT_EQ(writer.writeAndroidOnDrawWithClassName(QStringLiteral("DialView"), QString(), QString(), QSizeF(1, 1),
                                                     &exporter, nullptr),
              QStringLiteral("dial"));
    EXPECT_TRUE(painter->canTakeValuesFromDataSheet());
    // Arguments are the exporter, the element variable, a value, a type and the column. The test
    // script reads only the exporter, the element variable and the column, so "value" and "type"
    // never appear in the output.
    EXPECT_EQ(writer.writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("self.dial"),
                                                                     QStringLiteral("value"), QStringLiteral("type"),
                                                                     QStringLiteral("Level")),
              QStringLiteral("ios|dial|self.dial|Level"));
    EXPECT_EQ(writer.writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("dial"),
                                                                         QStringLiteral("value"), QStringLiteral("type"),
                                                                         QStringLiteral("Level")),
              QStringLiteral("android|dial|dial|Level"));
    // A null exporter makes the call return empty code.
    EXPECT_FALSE(writer.writeIOSTakeValuesFromDataSheetCodeWithExporter(nullptr, QStringLiteral("self.dial"), QString(),
                                                                        QString(), QStringLiteral("Level")))
        << "no exporter, no code";

    // A painter without the hooks takes no values.
    painter->scriptedPluginInstanceContainer()->setScript(QStringLiteral("this.x = 1;\n"));
    painter->setAppPatch(document.appPatch());
    // canTakeValuesFromDataSheet reported true with the hooks and false once the script no longer
    // defines them.
    EXPECT_FALSE(painter->canTakeValuesFromDataSheet());
}
