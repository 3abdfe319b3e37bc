/*
 * Wraps a graphic clip for code export and holds the shared parts of its export hooks. The
 * data-slot hooks pass the clip's own answers straight through. The two take-values hooks build a
 * writer for the clip's scripted shape painter on each call and hand the request to it, giving no
 * code when the clip has no painter. Two static helpers serve the platform writers: one turns a
 * stretched line's first segment into four coordinate expressions, and the other runs a writer
 * callback while a rectangle is re-centred on its origin.
 */
#include "QBTGraphicClipExport.h"

#include "KMCurves.h"
#include "QBTAppExporter.h"
#include "QBTExportWriter.h"
#include "QBTGraphicClip.h"
#include "QBTScriptedShapePainterExport.h"
#include "ZWStyledRect.h"

// m_clip is a reference, so the clip must outlive this export object.
QBTGraphicClipExport::QBTGraphicClipExport(QBTGraphicClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

std::shared_ptr<QBTScriptedShapePainterExport> QBTGraphicClipExport::painterWriter(QBTAppExporter* exporter) const
{
    const QBTScriptedShapePainterBasePtr painter = m_clip.scriptedShapePainter();
    // A new writer is made on every call; a null painter gives a null writer, which both
    // take-values hooks turn into no code.
    return painter ? QBTExportWriterFor<QBTScriptedShapePainterExport>(*painter, exporter) : nullptr;
}

bool QBTGraphicClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTGraphicClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

std::optional<QMap<QString, QString>> QBTGraphicClipExport::linkedDataSlotsByIOSPropertyName() const
{
    return m_clip.linkedDataSlotsByIOSPropertyName();
}

std::optional<QString> QBTGraphicClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    const auto painter = painterWriter(exporter);
    if (!painter)
        return std::nullopt;
    return painter->writeIOSTakeValuesFromDataSheetCodeWithExporter(exporter, clipVarName, valueVarName, typeVarName,
                                                                    columnName);
}

std::optional<QString> QBTGraphicClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter* exporter, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName,
    const QString& columnName)
{
    const auto painter = painterWriter(exporter);
    if (!painter)
        return std::nullopt;
    return painter->writeAndroidTakeValuesFromDataSheetCodeWithExporter(exporter, clipVarName, valueVarName,
                                                                        typeVarName, columnName);
}

std::array<QString, 4> QBTGraphicClipExport::lineEndTextsForExport(const ZWStyledShape& shape, const QString& width,
                                                                   const QString& height, const QString& zero)
{
    // The segment is a copy, so fitting it to a 1×1 box leaves the shape untouched; after the fit,
    // only whether each coordinate is above 0 matters. The start is read from pts[4] and the end
    // from pts[0].
    KMCurveSegment segment = shape.segmentAtIndex(0);
    QBTGraphicClip::applyLayoutSizeToFixedLineSegment(segment, 1, 1);
    const KMPoint start = segment.pts[4];
    const KMPoint end = segment.pts[0];
    // For example, a start of (0, 0.5) and an end of (1, 0.5) give {zero, height, width, height};
    // the two y texts match, so both become height/2 and the line runs across the middle.
    std::array<QString, 4> texts{start.x > 0 ? width : zero, start.y > 0 ? height : zero,
                                 end.x > 0 ? width : zero, end.y > 0 ? height : zero};
    const QString half = QStringLiteral("/2");
    // Equal texts mean both ends sit on the same side, so the line is put halfway across; for
    // example, "w" and "w" become "w/2" and "w/2". Two `zero` texts are halved the same way.
    if (texts[0] == texts[2]) {
        texts[0] += half;
        texts[2] += half;
    }
    if (texts[1] == texts[3]) {
        texts[1] += half;
        texts[3] += half;
    }
    return texts;
}

QString QBTGraphicClipExport::writeWithRectangleCentredOnOrigin(ZWStyledRect& rect,
                                                                const std::function<QString()>& write)
{
    const KMRect original = rect.kmRect();
    // The origin moves to minus half the size, so the rect's centre is at (0, 0); for example, a
    // 40×20 rect becomes {-20, -10, 40, 20}.
    rect.setKMRect(KMRect{-original.w * 0.5, -original.h * 0.5, original.w, original.h});
    const QString code = write();
    // The original rect is put back after the write, so the model keeps its own coordinates.
    rect.setKMRect(original);
    return code;
}
