/*
 * Names a screen's elements for generated code. Each element's sanitized name becomes a variable
 * name built from the exporter's prefix and suffix, and it is numbered when it clashes with a name
 * already given.
 */
#include "QBTFragmentWriter.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QSet>

ZW_DEFINE_CLASS(QBTFragmentWriter, ZWObject)

QBTFragmentWriter::QBTFragmentWriter() = default;

QBTFragmentWriter::~QBTFragmentWriter() = default;

QString QBTFragmentWriter::_plainVarNameForClip(const QString& identifier, const QBTClipBaseElement* clip,
                                               const TBNNode* fragment, QBTAppExporter& exporter)
{
    // Example: with prefix "elem", identifier "button" and an empty suffix, the result is
    // "elemButton". The suffix is asked of the exporter per element and screen.
    return ZWFormat(QStringLiteral("%@%@%@%@"), exporter.prefixForClipVarName(), identifier.left(1).toUpper(),
                    identifier.mid(1), exporter.suffixForClipVarName(clip, fragment));
}

std::shared_ptr<ZWOrderedMap> QBTFragmentWriter::_assignVarNamesToClips(const QList<ZWObjectPtr>& clips,
                                                                       const TBNNode* fragment,
                                                                       QBTAppExporter& exporter)
{
    auto names = std::make_shared<ZWOrderedMap>();
    // Elements are tracked by pointer, so an element listed twice keeps its first name and is not
    // numbered.
    QSet<const ZWObject*> named;
    for (const ZWObjectPtr& object : clips) {
        const auto* clip = dynamic_cast<const QBTClipBaseElement*>(object.get());
        if (!clip || named.contains(clip))
            continue;
        // A null name is sanitized as empty text.
        QString identifier = exporter.sanitizeNameForSourceCode(clip->name().isNull() ? QStringLiteral("") : clip->name());
        // A blank name leaves nothing: the element is named as one whose name holds only symbols is ("n").
        if (identifier.isEmpty())
            identifier = QBTCleanStringForID(QStringLiteral(""), QStringLiteral(""));
        const QString varName = _plainVarNameForClip(identifier, clip, fragment, exporter);
        QString unique = varName;
        // Clashes are checked against every name given so far. With "elemButton" and "elemButton2"
        // taken, the next one gets "elemButton3".
        for (qint64 n = 2; names->containsKey(unique); ++n)
            unique = ZWFormat(QStringLiteral("%@%ld"), varName, n);
        names->setValue(ZWVariant(object), unique);
        named.insert(clip);
    }
    return names;
}
