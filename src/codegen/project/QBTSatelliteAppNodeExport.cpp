/*
 * Export logic for satellite app nodes, which hand a connected fragment's clips to a platform
 * writer. The shared base finds the connected fragment and keeps the last exportable entry of each
 * clip container. The edge panel kind renders a rotated preview image asset, lays out the fragment
 * and passes its clips to an edge panel writer. The watch kind splits the first and last container
 * groups into flow and background clips for a WatchKit writer. It then turns the writer's remote
 * actions into Objective-C handler code, keeping that code and the screens it targets for later
 * calls.
 */
#include "QBTSatelliteAppNodeExport.h"

#include "KMPixelBuffer.h"
#include "QBTAppExporter.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTInteractEventSequence.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSatelliteAppWriters.h"
#include "ZWLog.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

// The preview's asset name, used both for the written asset and in its log line.
const QString kEdgePreviewAssetName = QStringLiteral("edge_panel_preview");

} // namespace

// --- base

QBTSatelliteAppNodeExport::QBTSatelliteAppNodeExport(QBTSatelliteAppNode& node) : m_node(node) {}

QBTSatelliteAppNodeExport::~QBTSatelliteAppNodeExport() = default;

// Looks only at each container's last entry, a clip or a gap, and keeps it when it is non-null and
// its export writer accepts this exporter. Null or empty containers add nothing, so the result
// holds at most one element per container, in container order: containers [A{c1, gap, c2}, null,
// B{}] give [c2] when c2 exports.
QList<QBTClipBaseElementPtr> QBTSatelliteAppNodeExport::collectExportableClips(
    const QList<QBTClipContainerPtr>& containers, QBTAppExporter* exporter)
{
    QList<QBTClipBaseElementPtr> clips;
    for (const QBTClipContainerPtr& container : containers) {
        const QList<QBTClipBaseElementPtr> entries = container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
        if (!entries.isEmpty() && entries.last()
            && QBTElementExportWriter(*entries.last(), exporter)->shouldExportWithExporter(exporter))
            clips.append(entries.last());
    }
    return clips;
}

// Callers treat a null result as a failed export; the missing fragment is only logged here, never
// reported through an error.
QBTFragment* QBTSatelliteAppNodeExport::connectedFragmentForExport() const
{
    QBTFragment* fragment = m_node.connectedFragment();
    if (!fragment)
        ZWLog(QStringLiteral("** no connected fragment for %@"), m_node.description());
    return fragment;
}

// --- edge panel

QBTSamsungEdgeSatelliteAppNodeExport::QBTSamsungEdgeSatelliteAppNodeExport(QBTSamsungEdgeSatelliteAppNode& node)
    : QBTSatelliteAppNodeExport(node), m_node(node)
{
}

bool QBTSamsungEdgeSatelliteAppNodeExport::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    return target == kQBTExportTargetEdgePanel;
}

QStringList QBTSamsungEdgeSatelliteAppNodeExport::androidLibraryDependencies() const
{
    return {QStringLiteral("com.samsung.android.sdk"), QStringLiteral("com.samsung.android.sdk.look")};
}

// The transforms act on each drawn point in reverse order: scaled by 0.75, turned a quarter, then
// moved to the preview's centre. The render is drawn centred on the origin, so a W×H render ends
// up 0.75·H wide and 0.75·W tall, centred on the preview. Any part of the preview it does not
// cover stays blue.
QImage QBTSamsungEdgeSatelliteAppNodeExport::edgePanelPreviewFromRender(const QImage& render)
{
    QImage preview(kPreviewWidth, kPreviewHeight, QImage::Format_ARGB32_Premultiplied);
    preview.fill(QColor(0, 0, 255));
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(kPreviewWidth / 2.0, kPreviewHeight / 2.0);
    // A quarter turn clockwise as seen (y grows downward here), so the render's left end goes up.
    painter.rotate(90);
    painter.scale(0.75, 0.75);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(-render.width() / 2.0, -render.height() / 2.0), render);
    painter.end();
    return preview;
}

void QBTSamsungEdgeSatelliteAppNodeExport::writePreviewImage(QBTFragment& fragment, QBTAppExporter& exporter)
{
    QBTFragmentPreviewRenderer renderer;
    const QImage render =
        renderer.renderImageForFragment(&fragment, fragment.defaultScreenFormat(), QSizeF(kRenderWidth, kRenderHeight))
            .representation;
    const QImage preview = edgePanelPreviewFromRender(render);
    ZWLog(QStringLiteral("%s, image %@, rotated %@"), QBT_EXPORT_METHOD_NAME,
          ZWFormat(QStringLiteral("%ix%i"), render.width(), render.height()),
          ZWFormat(QStringLiteral("%ix%i"), preview.width(), preview.height()));

    // The buffer is released whether or not the write succeeds. A null buffer skips the write and
    // counts as a failure.
    KMPixelBufferRef buffer = KMPixelBufferCreateFromNSBitmapImageRep(preview, nullptr);
    QString tempPath;
    ZWError error;
    const bool written = buffer && exporter.writePixelBuffer(buffer, false, &tempPath, &error);
    if (buffer)
        KMPixelBufferRelease(buffer);
    if (!written) {
        ZWLog(QStringLiteral("** %s: could not write pixbuf: %i, %s, %@"), QBT_EXPORT_METHOD_NAME, error.code,
              error.description, error.domain);
        return;
    }
    ZWLog(QStringLiteral("edge exporter wrote preview image asset '%@': %@"), kEdgePreviewAssetName, tempPath);
    // The density key is built from the temp file's suffix, so a ".png" file is registered as
    // "png_xxhdpi", its only variant.
    const QString extension = QFileInfo(tempPath).suffix();
    exporter.writeImageAsset({{ZWFormat(QStringLiteral("%@_xxhdpi"), extension), tempPath}}, kEdgePreviewAssetName,
                             &m_node);
}

// The preview is written before anything else, even when a later step fails. A false return for a
// missing fragment, a missing exporter or a missing writer leaves error untouched; only the writer
// sets it.
bool QBTSamsungEdgeSatelliteAppNodeExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                                     ZWError* error)
{
    QBTFragment* fragment = connectedFragmentForExport();
    if (!fragment || !exporter)
        return false;
    writePreviewImage(*fragment, *exporter);
    // Lays the clips out for the same default format the preview was rendered with, before they
    // are collected and written.
    fragment->performClipLayoutForFormat(fragment->defaultScreenFormat());
    const QList<QBTClipBaseElementPtr> clips = collectExportableClips(fragment->displayOrderedClipContainers(), exporter);
    std::unique_ptr<QBTEdgePanelProviderWriting> writer = QBTSatelliteAppWriters::makeEdgePanelWriter();
    if (!writer) {
        ZWLog(QStringLiteral("** %s: no edge panel writer"), QBT_EXPORT_METHOD_NAME);
        return false;
    }
    writer->setFragment(fragment);
    return writer->exportClips(clips, className, *exporter, error);
}

// --- watch

QBTAppleWatchSatelliteAppNodeExport::QBTAppleWatchSatelliteAppNodeExport(QBTAppleWatchSatelliteAppNode& node)
    : QBTSatelliteAppNodeExport(node), m_node(node)
{
}

bool QBTAppleWatchSatelliteAppNodeExport::canExportToTarget(qint64 target, QBTAppExporter*) const
{
    return target == kQBTExportTargetWatchKit;
}

// Map iteration is in key order, so the action blocks come out sorted by name. Each block tests
// the action type and runs its steps on the main queue. A go-to step whose target is a fragment
// opens "<bundleId>://screen/<name>"; an open-URL step opens the escaped external id; null events
// and other steps are ignored. With go-to steps to A then B, the first declares bundleId and
// targetScreen = A and opens it, and the second reassigns targetScreen = B and opens again. An
// action with no usable steps still gets a block with an empty dispatch.
QString QBTAppleWatchSatelliteAppNodeExport::remoteActionHandlerCode(
    const QMap<QString, std::shared_ptr<QBTInteractEventSequence>>& actions, QSet<QBTFragment*>& targetedFragments)
{
    QString code;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        // The name is escaped like the URLs, so that any action name gives code that compiles.
        code += ZWFormat(QStringLiteral("if ([type isEqualToString:@\"%@\"]) {\n"),
                         QBTAppExporter::escapeStringForSourceCode(it.key()));
        // The session calls its delegate on a queue of its own; the statements open URLs through the
        // application, which wants the main queue.
        QString statements;
        const QList<QBTInteractEventDescriptorPtr> events =
            it.value() ? it.value()->interactEvents() : QList<QBTInteractEventDescriptorPtr>();
        // The block's variables are declared by its first go-to step; later ones assign them again.
        bool declared = false;
        for (const QBTInteractEventDescriptorPtr& event : events) {
            if (!event)
                continue;
            if (event->eventAction() == QBTInteractEventActionGoToTarget) {
                auto* screen = dynamic_cast<QBTFragment*>(event->targetInProject().get());
                if (!screen)
                    continue;
                // Collects every screen reached this way; the caller passes an empty set and keeps
                // the result.
                targetedFragments.insert(screen);
                statements += ZWFormat(
                    declared ? QStringLiteral("    targetScreen = @\"%@\";\n")
                             : QStringLiteral("    NSString *bundleId = [[NSBundle mainBundle] bundleIdentifier];\n"
                                              "    NSString *targetScreen = @\"%@\";\n"),
                    QBTAppExporter::sanitizeNameForSourceCode(screen->name()));
                statements += QStringLiteral("    [[UIApplication sharedApplication] openURL:[NSURL URLWithString:[NSString "
                                       "stringWithFormat:@\"%@://screen/%@\", bundleId, targetScreen]]];\n");
                declared = true;
            } else if (event->eventAction() == QBTInteractEventActionOpenURL) {
                statements += ZWFormat(QStringLiteral("    [[UIApplication sharedApplication] openURL:[NSURL URLWithString:@\"%@\"]];\n"),
                                 QBTAppExporter::escapeStringForSourceCode(event->externalTargetId()));
            }
        }
        // The statements are indented four more spaces, so they sit inside the dispatch block.
        code += QStringLiteral("    dispatch_async(dispatch_get_main_queue(), ^{\n") + VivuIndentedString(statements, 4) +
                QStringLiteral("    });\n}\n");
    }
    return code;
}

// The class name is ignored. With no groups both clip lists are empty, yet the writer still runs.
// With a single group, flow and background draw on the same containers, and background takes them
// in reverse.
bool QBTAppleWatchSatelliteAppNodeExport::exportAsIOSClassNamed(const QString&, QBTAppExporter* exporter,
                                                                ZWError* error)
{
    QBTFragment* fragment = connectedFragmentForExport();
    if (!fragment || !exporter)
        return false;
    fragment->performClipLayoutForFormat(fragment->defaultScreenFormat());
    const QList<QBTClipContainerGroupPtr>& groups = fragment->clipContainerGroups();
    QList<QBTClipContainerPtr> backgroundContainers;
    QList<QBTClipContainerPtr> flowContainers;
    if (!groups.isEmpty()) {
        backgroundContainers = groups.last()->contents();
        std::reverse(backgroundContainers.begin(), backgroundContainers.end());
        flowContainers = groups.first()->contents();
    }
    const QList<QBTClipBaseElementPtr> background = collectExportableClips(backgroundContainers, exporter);
    const QList<QBTClipBaseElementPtr> flow = collectExportableClips(flowContainers, exporter);

    std::unique_ptr<QBTWatchKitAppWriting> writer = QBTSatelliteAppWriters::makeWatchKitWriter();
    if (!writer) {
        ZWLog(QStringLiteral("** %s: no WatchKit writer"), QBT_EXPORT_METHOD_NAME);
        return false;
    }
    writer->setFragment(fragment);
    const bool written = writer->exportFlowClips(flow, background, exporter->appName(), *exporter, error);
    QSet<QBTFragment*> targeted;
    // The handler code and targeted screens are replaced whenever the writer is reached, whether
    // or not it succeeded. A missing fragment, exporter or writer leaves the earlier values in
    // place.
    m_remoteActionHandlerCode = remoteActionHandlerCode(writer->remoteActions(), targeted);
    m_fragmentsTargetedByURLActions = targeted;
    return written;
}

// Sorting by name makes the list independent of QSet's iteration order. Screens sharing a name are
// ordered by address.
QList<QBTFragment*> QBTAppleWatchSatelliteAppNodeExport::fragmentsTargetedByURLActions() const
{
    QList<QBTFragment*> screens(m_fragmentsTargetedByURLActions.cbegin(), m_fragmentsTargetedByURLActions.cend());
    std::sort(screens.begin(), screens.end(), [](const QBTFragment* a, const QBTFragment* b) {
        return a->name() != b->name() ? a->name() < b->name() : a < b;
    });
    return screens;
}

QBTFragment* QBTAppleWatchSatelliteAppNodeExport::watchFragment() const
{
    return connectedFragmentForExport();
}

// The class name is left empty, since the iOS export ignores it.
bool QBTAppleWatchSatelliteAppNodeExport::exportWatchAppWithExporter(QBTAppExporter_iOS7& exporter, ZWError* error)
{
    return exportAsIOSClassNamed(QString(), &exporter, error);
}

// --- the kind nothing creates

QBTAndroidWearSatelliteAppNodeExport::QBTAndroidWearSatelliteAppNodeExport(QBTAndroidWearSatelliteAppNode& node)
    : QBTSatelliteAppNodeExport(node)
{
}
