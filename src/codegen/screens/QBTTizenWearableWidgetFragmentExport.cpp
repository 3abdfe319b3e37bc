/*
 * Writes one C source file for a Tizen wearable screen. exportAsTizenEFLSourceFileNamed walks the
 * pages in order. For each page, _exportStorypoint moves the screen to it, lays it out in the
 * round format and passes the exported clips to a new page writer, which fills a descriptor with
 * declarations and setup code. The declarations of all pages are merged by name, and the setup
 * code is wrapped in one block per page. Both are then put into a main-screen or sub-screen
 * template.
 */
#include "QBTTizenWearableWidgetFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTScreenExportSupport.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "ZWStringFormat.h"

namespace {

// A page writer may give this type marker for a declaration; such a name is declared as a
// 1024-byte char array instead of a variable of that type.
const QString kTextBufferType = QStringLiteral("__text_buffer_1k");

// The C declarations, one a line, in the order of the names.
QString declarationsText(const QMap<QString, QString>& declarations)
{
    // QMap iterates in key order, so the declarations come out sorted by name: {"count": "int",
    // "buf": "__text_buffer_1k"} gives "char buf[1024];" then "int count;".
    QString text;
    for (auto it = declarations.cbegin(); it != declarations.cend(); ++it) {
        if (it.value() == kTextBufferType)
            text += ZWFormat(QStringLiteral("char %@[1024];\n"), it.key());
        else
            text += ZWFormat(QStringLiteral("%@ %@;\n"), it.value(), it.key());
    }
    return text;
}

// "screen" and the name with its first character upper-cased.
QString screenVariableName(const QString& screenName)
{
    // An empty name gives plain "screen"; "home" gives "screenHome".
    if (screenName.isEmpty())
        return QStringLiteral("screen");
    return QStringLiteral("screen") + screenName.left(1).toUpper() + screenName.mid(1);
}

} // namespace

QBTTizenWearableWidgetFragmentExport::QBTTizenWearableWidgetFragmentExport(QBTTizenWearableWidgetFragment& screen)
    : QBTWidgetFragmentExport(screen), m_screen(screen)
{
}

bool QBTTizenWearableWidgetFragmentExport::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    return target == QBTTizenWearableWidgetFragment::kTizenWearableExportTarget;
}

bool QBTTizenWearableWidgetFragmentExport::_exportStorypoint(qint64 page, const QString& pageName,
                                                             QBTTizenEFLMultipageDescriptor& descriptor,
                                                             QBTTizenScreenExportServices& services,
                                                             QBTAppExporter* exporter, ZWError* error)
{
    // The sublayers are set to the page before layout, so the clips gathered next reflect this
    // page.
    m_screen.applyCurrentSequencePositionToSublayers(page);
    m_screen.performClipLayoutForFormat(QBTTizenWearableWidgetFragment::kRoundScreenFormat);
    QList<QBTClipBaseElementPtr> clips;
    for (const QBTClipBaseElementPtr& clip : m_screen.layoutOrderedClipsForAllTracksAtPosition(page)) {
        // Null clips and clips whose export writer declines this exporter are left out; the rest
        // keep their layout order.
        if (clip && QBTElementExportWriter(*clip, exporter)->shouldExportWithExporter(exporter))
            clips.append(clip);
    }
    std::unique_ptr<QBTTizenEFLPageWriting> writer = services.makeTizenEFLPageWriter();
    if (!writer)
        return QBTFailScreenExport(exporter, m_screen, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("making the Tizen page writer"));
    writer->setFragment(&m_screen);
    ZWError writerError;
    // When writing fails, the writer's own error is passed on as the cause. On success, the
    // descriptor holds the page's declarations and setup code.
    if (!writer->exportClipsAsTizenEFLMultipageSubscreen(clips, pageName, descriptor, exporter, &writerError))
        return QBTFailScreenExport(exporter, m_screen, error, writerError, kQBTAppExportScreenWriterError,
                                   ZWFormat(QStringLiteral("writing the Tizen page '%@'"), pageName));
    return true;
}

bool QBTTizenWearableWidgetFragmentExport::exportAsTizenEFLSourceFileNamed(const QString& screenName,
                                                                           QBTAppExporter* exporter, ZWError* error)
{
    auto* services = dynamic_cast<QBTTizenScreenExportServices*>(exporter);
    if (!services)
        return QBTFailScreenExport(exporter, m_screen, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("finding the Tizen export services"));

    // The placeholder stays until every page is written, because the merged declarations are known
    // only after the last page.
    QString pages = QStringLiteral("{{VARDECLS}}\n\n");
    QMap<QString, QString> declarations;
    const qint64 pageCount = m_screen.durationInClipPoints();
    for (qint64 i = 0; i < pageCount; ++i) {
        // Page names count from zero, but block headers count from one: for screen "home", i = 0
        // gives "screen_home_page0" and the header "// -- page 1".
        const QString pageName = ZWFormat(QStringLiteral("screen_%@_page%ld"), screenName, i);
        QBTTizenEFLMultipageDescriptor descriptor;
        // A failing page stops the export at once with error already filled, and no file is
        // written.
        if (!_exportStorypoint(i, pageName, descriptor, *services, exporter, error))
            return false;
        // A later page's type wins for a name declared twice.
        for (auto it = descriptor.outElementVarDecls.cbegin(); it != descriptor.outElementVarDecls.cend(); ++it)
            declarations.insert(it.key(), it.value());
        // Pages without setup code add no block. Each block is wrapped in braces, and the second
        // indentation puts its code 8 spaces in.
        if (!descriptor.outElementSetupCode.isEmpty()) {
            const QString block = ZWFormat(QStringLiteral("// -- page %ld\n{\n"), i + 1) +
                                  VivuIndentedString(descriptor.outElementSetupCode, 4) + QStringLiteral("}\n");
            pages += VivuIndentedString(block, 4) + QStringLiteral("\n");
        }
    }
    pages.replace(QStringLiteral("{{VARDECLS}}"), VivuIndentedString(declarationsText(declarations), 4));

    // The services pick the template by comparing the main screen with this screen by address.
    const bool mainScreen = services->mainScreenFragment() == &m_screen;
    const QString templateText = exporter->readCodeTemplate(mainScreen ? QStringLiteral("tizen_mainscreen_functions")
                                                                       : QStringLiteral("tizen_subscreen_functions"));
    if (templateText.isNull())
        return QBTFailScreenExport(exporter, m_screen, error, ZWError(), kQBTAppExportTemplateError,
                                   QStringLiteral("reading the Tizen screen template"));

    const QString prefix = services->functionNamePrefix();
    const QString variable = screenVariableName(screenName);
    // Literal replacements in this order; both screen-variable placeholders take the same name.
    const QString source = QBTAppExporter::fillCodeTemplate(
        templateText, {{QStringLiteral("{{APP_PREFIX}}"), prefix},
                       {QStringLiteral("{{SCREEN_NAME}}"), screenName},
                       {QStringLiteral("{{SCREEN_NAME_IN_VAR}}"), variable},
                       {QStringLiteral("{{UPPER_SCREEN_NAME_IN_VAR}}"), variable},
                       {QStringLiteral("{{REBUILD_PAGES_CODE}}"), pages}});
    // The file name uses the same prefix as the template: prefix "app" and screen "home" give
    // "app_screen_home.c".
    exporter->writeSourceCode(source, ZWFormat(QStringLiteral("%@_screen_%@.c"), prefix, screenName), &m_screen);
    return true;
}
