#include "QBTFragmentWriter.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <QSet>

ZW_DEFINE_CLASS(QBTFragmentWriter, ZWObject)

QBTFragmentWriter::QBTFragmentWriter() = default;

QBTFragmentWriter::~QBTFragmentWriter() = default;

QString QBTFragmentWriter::_plainVarNameForClip(const QString& identifier, const QBTClipBaseElement* clip,
                                               const TBNNode* fragment, QBTAppExporter& exporter)
{
    return ZWFormat(QStringLiteral("%@%@%@%@"), exporter.prefixForClipVarName(), identifier.left(1).toUpper(),
                    identifier.mid(1), exporter.suffixForClipVarName(clip, fragment));
}

std::shared_ptr<ZWOrderedMap> QBTFragmentWriter::_assignVarNamesToClips(const QList<ZWObjectPtr>& clips,
                                                                       const TBNNode* fragment,
                                                                       QBTAppExporter& exporter)
{
    auto names = std::make_shared<ZWOrderedMap>();
    QSet<const ZWObject*> named;
    for (const ZWObjectPtr& object : clips) {
        const auto* clip = dynamic_cast<const QBTClipBaseElement*>(object.get());
        if (!clip || named.contains(clip))
            continue;
        const QString identifier = exporter.sanitizeNameForSourceCode(clip->name());
        if (identifier.isEmpty()) {
            ZWLog(QStringLiteral("** can't export clip '%@': name became too short for varname ('%@')"), clip->name(),
                  identifier);
            continue;
        }
        const QString varName = _plainVarNameForClip(identifier, clip, fragment, exporter);
        QString unique = varName;
        for (qint64 n = 2; names->containsKey(unique); ++n)
            unique = ZWFormat(QStringLiteral("%@%ld"), varName, n);
        names->setValue(ZWVariant(object), unique);
        named.insert(clip);
    }
    return names;
}
