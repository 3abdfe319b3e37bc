/*
 * Loads shapes either from a file the user chose or from pasted clipboard text. A file's size is
 * checked twice: first by its recorded size, then by the bytes actually read. It then goes to the
 * SVG translator when its suffix is "svg" in any case, and is otherwise decoded as a JSON shapes
 * document. Pasted text must begin with '[' once trimmed. It is decoded together with a template
 * mapping, which the pattern favorites use to resolve fill patterns against the active shapes.
 */
#include "VivuShapesFile.h"

#include "VivuPatternFavorites.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWSVGDocument.h"
#include "ZWSVGToShapesTranslator.h"

#include <QFile>
#include <QFileInfo>

const QString kZWFileExt_JSON_ShapesArray = QStringLiteral("zwshapes");

namespace {

// Fills `error` with the too-large code and a message naming only the file's last path component.
// Both size checks below use it.
bool refuseTooLarge(const QString& path, ZWError* error)
{
    return ZWError::set(error, kVivuErrorDomain, ZWSVGDocument::TooLargeError,
                        QStringLiteral("The file “%1” is larger than 64 MiB.").arg(QFileInfo(path).fileName()));
}

} // namespace

QList<ZWStyledShapePtr> VivuReadShapesFile(const QString& path, ZWError* error)
{
    const QFileInfo info(path);
    // Paths that are not regular files skip this size test; the bounded read below still caps what
    // is taken in.
    if (info.isFile() && info.size() > kVivuMaxShapesFileSize) {
        refuseTooLarge(path, error);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZWError::set(error, kVivuErrorDomain, ZWSVGDocument::CannotReadError,
                     QStringLiteral("The file “%1” could not be read: %2").arg(info.fileName(), file.errorString()));
        return {};
    }
    // Read one byte beyond the limit, so a file that grew since it was measured is refused as well.
    const QByteArray data = file.read(kVivuMaxShapesFileSize + 1);
    // A file that grew after it was measured shows up here as one byte more than the limit.
    if (data.size() > kVivuMaxShapesFileSize) {
        refuseTooLarge(path, error);
        return {};
    }
    if (info.suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        ZWSVGToShapesTranslator translator;
        return translator.styledShapesFromSVGData(data, error);
    }
    // A file load asks for no template mapping, so its fill patterns are not resolved against
    // favorites the way a paste's are.
    return ZWStyledShape::decodeShapesFromJSON(QString::fromUtf8(data), nullptr, error);
}

VivuPastedShapes VivuShapesFromPastedText(const QString& text, const QList<ZWStyledShapePtr>& activeShapes,
                                          const VivuPatternFavorites* favorites, ZWError* error)
{
    VivuPastedShapes result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return result;
    if (!trimmed.startsWith(QLatin1Char('['))) {
        ZWLog(QStringLiteral("** invalid string data for shape paste"));
        return result;
    }
    // Accepted is set before decoding. Text that starts with '[' but fails to decode is still
    // reported as accepted, with no shapes and the error filled.
    result.accepted = true;
    QVariantList templateMapping;
    ZWError decodeError;
    // Decoding into a local error lets a failure be seen even when the caller passes no error
    // pointer.
    result.shapes = ZWStyledShape::decodeShapesFromJSON(trimmed, &templateMapping, &decodeError);
    if (!decodeError.isNull()) {
        result.shapes.clear();
        ZWError::set(error, decodeError);
        return result;
    }
    ZWLog(QStringLiteral("shapes decoded: %ld"), qint64(result.shapes.size()));
    // Without favorites the decoded shapes are returned exactly as decoded.
    if (favorites)
        favorites->resolveFillPatternReferencesInDecodedShapes(result.shapes, activeShapes, templateMapping);
    return result;
}
