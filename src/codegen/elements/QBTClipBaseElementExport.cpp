/*
 * Holds the export state every element kind's writer shares: a reference to the element and
 * scratch records of image assets and temporary files gathered during one export.
 * QBTElementExportWriter asks the registry for the writer of an element's class. When the registry
 * has none, it logs the miss and builds a base writer. Image assets are recorded into the scratch
 * map by other writers. resetImageAssetsForExport empties the records at the start of a pass, and
 * _flushImageAssetsToExporter hands them to the exporter and deletes the temporary files. So a
 * reset has to come before recording, and a flush after it.
 */
#include "QBTClipBaseElementExport.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTExportContext.h"
#include "QBTFragmentTraits.h"
#include "ZWLog.h"

#include <QFile>
#include <utility>

// Stores a reference, not a copy, so the element must outlive this writer.
QBTClipBaseElementExport::QBTClipBaseElementExport(QBTClipBaseElement& clip) : m_clip(clip) {}

QBTClipBaseElementExport::~QBTClipBaseElementExport() = default;

std::shared_ptr<QBTClipBaseElementExport> QBTElementExportWriter(const QBTClipBaseElement& clip,
                                                                 QBTAppExporter* exporter)
{
    // A writer from the registry is returned as is; only a null result falls through to the log
    // line and the fallback.
    if (std::shared_ptr<QBTClipBaseElementExport> writer = QBTExportWriterFor<QBTClipBaseElementExport>(clip, exporter))
        return writer;
    // Without the registrations every element would be written as a plain one: say so, and write it so.
    ZWLog(QStringLiteral("** no export writer for the element class %@ (QBTExportRegisterWriters was not called)"),
          clip.className());
    // The constructor takes a non-const reference, hence the const_cast. Each call that reaches
    // this line makes a fresh writer, so its scratch state is not shared with any other lookup.
    return std::make_shared<QBTClipBaseElementExport>(const_cast<QBTClipBaseElement&>(clip));
}

QRectF QBTClipBaseElementExport::layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const
{
    // Both arguments are ignored. The origin comes from the element's position within its
    // container parents and the size from its own layout frame, so every exporter gets the same
    // rectangle.
    return QRectF(m_clip.layoutFrameOriginWithinContainerParents(), m_clip.layoutFrame().size());
}

QString QBTClipBaseElementExport::exportingScreenName(const QBTAppExporter& exporter)
{
    // Walks the stack from its last entry backwards, so an inner screen's name wins over an outer
    // one. The first project object that is a QBTFragmentTraits supplies the name.
    const auto& stack = exporter.exportContextStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (const auto* screen = dynamic_cast<const QBTFragmentTraits*>((*it)->projectObject().get()))
            return screen->fragmentName();
    }
    // A null QString when no entry is a screen, which includes an empty stack.
    return QString();
}

// --- export records

void QBTClipBaseElementExport::resetImageAssetsForExport()
{
    m_exportScratch.imageAssetsWritten.clear();
    m_exportScratch.temporaryFiles.clear();
}

void QBTClipBaseElementExport::_flushImageAssetsToExporter(QBTAppExporter* exporter)
{
    // std::exchange moves the records into a local copy and leaves an empty map behind. The
    // records are forgotten even when there is no exporter, and the loop only walks the local
    // copy.
    const QVariantMap assets = std::exchange(m_exportScratch.imageAssetsWritten, {});
    if (exporter) {
        for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
            QBTImageAssetDescription description;
            // Each record maps variant keys to file paths. The paths are read as strings into the
            // description, and the record's own key becomes the asset name.
            const QVariantMap variants = it.value().toMap();
            for (auto variant = variants.constBegin(); variant != variants.constEnd(); ++variant)
                description.insert(variant.key(), variant.value().toString());
            exporter->writeImageAsset(description, it.key(), &m_clip);
        }
    }
    // Temporary files are deleted whether or not an exporter was given. QFile::remove's result is
    // not checked, so a file that is already gone is skipped silently.
    for (const QString& path : std::exchange(m_exportScratch.temporaryFiles, {}))
        QFile::remove(path);
}
