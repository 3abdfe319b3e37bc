#include "QBTTizenWearableWidgetFragment.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTLayoutRule.h"
#include "QBTScreenExportSupport.h"
#include "QBTSequenceNavClip.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTTizenWearableWidgetFragment, QBTWidgetFragment)

namespace {

const QString kTextBufferType = QStringLiteral("__text_buffer_1k");

// The C declarations, one a line, in the order of the names.
QString declarationsText(const QMap<QString, QString>& declarations)
{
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
    if (screenName.isEmpty())
        return QStringLiteral("screen");
    return QStringLiteral("screen") + screenName.left(1).toUpper() + screenName.mid(1);
}

} // namespace

QBTTizenWearableWidgetFragment::QBTTizenWearableWidgetFragment(const QString& name) : QBTWidgetFragment(name)
{
    adoptWidgetFormats();
}

QBTTizenWearableWidgetFragment::~QBTTizenWearableWidgetFragment() = default;

const ZWClassInfo& QBTTizenWearableWidgetFragment::sequenceNavClipClass() const
{
    return QBTRoundScreenSequenceNavClip::staticClassInfo();
}

QVariant QBTTizenWearableWidgetFragment::customTextColorUsedAsDefault() const
{
    return whiteTextColor();
}

bool QBTTizenWearableWidgetFragment::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    return target == kTizenWearableExportTarget;
}

void QBTTizenWearableWidgetFragment::makeDefaultClipContainers()
{
    QBTWidgetFragment::makeDefaultClipContainers();
    _setupSequenceNavForRoundScreen();
}

void QBTTizenWearableWidgetFragment::_setupSequenceNavForRoundScreen()
{
    const QBTClipContainerPtr track = pageMarkersTrack();
    const QList<QBTClipBaseElementPtr> entries = track ? track->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    const QBTClipBaseElementPtr markers = entries.isEmpty() ? nullptr : entries.last();
    if (!markers)
        return;
    if (const QBTLayoutRulePtr bottom = markers->priorityRuleForEdge(QBTLayoutEdgeBottom))
        markers->removeLayoutRule(bottom);
    markers->addLayoutRule(QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop));
}

bool QBTTizenWearableWidgetFragment::_exportStorypoint(qint64 page, const QString& pageName,
                                                       QBTTizenEFLMultipageDescriptor& descriptor,
                                                       QBTTizenScreenExportServices& services,
                                                       QBTAppExporter* exporter, ZWError* error)
{
    applyCurrentSequencePositionToSublayers(page);
    performClipLayoutForFormat(kRoundScreenFormat);
    QList<QBTClipBaseElementPtr> clips;
    for (const QBTClipBaseElementPtr& clip : layoutOrderedClipsForAllTracksAtPosition(page)) {
        if (clip && clip->shouldExportWithExporter(exporter))
            clips.append(clip);
    }
    std::unique_ptr<QBTTizenEFLPageWriting> writer = services.makeTizenEFLPageWriter();
    if (!writer)
        return QBTFailScreenExport(exporter, *this, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("making the Tizen page writer"));
    writer->setFragment(this);
    ZWError writerError;
    if (!writer->exportClipsAsTizenEFLMultipageSubscreen(clips, pageName, descriptor, exporter, &writerError))
        return QBTFailScreenExport(exporter, *this, error, writerError, kQBTAppExportScreenWriterError,
                                   ZWFormat(QStringLiteral("writing the Tizen page '%@'"), pageName));
    return true;
}

bool QBTTizenWearableWidgetFragment::exportAsTizenEFLSourceFileNamed(const QString& screenName,
                                                                     QBTAppExporter* exporter, ZWError* error)
{
    auto* services = dynamic_cast<QBTTizenScreenExportServices*>(exporter);
    if (!services)
        return QBTFailScreenExport(exporter, *this, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("finding the Tizen export services"));

    QString pages = QStringLiteral("{{VARDECLS}}\n\n");
    QMap<QString, QString> declarations;
    const qint64 pageCount = durationInClipPoints();
    for (qint64 i = 0; i < pageCount; ++i) {
        const QString pageName = ZWFormat(QStringLiteral("screen_%@_page%ld"), screenName, i);
        QBTTizenEFLMultipageDescriptor descriptor;
        if (!_exportStorypoint(i, pageName, descriptor, *services, exporter, error))
            return false;
        // A later page's type wins for a name declared twice.
        for (auto it = descriptor.outElementVarDecls.cbegin(); it != descriptor.outElementVarDecls.cend(); ++it)
            declarations.insert(it.key(), it.value());
        if (!descriptor.outElementSetupCode.isEmpty()) {
            const QString block = ZWFormat(QStringLiteral("// -- page %ld\n{\n"), i + 1) +
                                  VivuIndentedString(descriptor.outElementSetupCode, 4) + QStringLiteral("}\n");
            pages += VivuIndentedString(block, 4) + QStringLiteral("\n");
        }
    }
    pages.replace(QStringLiteral("{{VARDECLS}}"), VivuIndentedString(declarationsText(declarations), 4));

    const bool mainScreen = services->mainScreenFragment() == this;
    const QString templateText = exporter->readCodeTemplate(mainScreen ? QStringLiteral("tizen_mainscreen_functions")
                                                                       : QStringLiteral("tizen_subscreen_functions"));
    if (templateText.isNull())
        return QBTFailScreenExport(exporter, *this, error, ZWError(), kQBTAppExportTemplateError,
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
    exporter->writeSourceCode(source, ZWFormat(QStringLiteral("%@_screen_%@.c"), prefix, screenName), this);
    return true;
}
