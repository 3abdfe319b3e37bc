/*
 * Derives source-code identifiers from designer names for the screen being exported. An element's
 * identifier reuses the numeric suffix that the exporter gave its variable name, so two elements
 * with the same name get distinct identifiers. Scroll-trigger guide names are deduplicated in list
 * order, and a single guide's name is looked up by its position in that same list.
 */
#include "QBTInteractionCodeNames.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter.h"
#include "ZWStringFormat.h"

#include <QSet>

QString QBTUniqueCodeNameForClip(const QBTClipBaseElement& clip, QBTAppExporter& exporter)
{
    const QString identifier = QBTAppExporter::sanitizeNameForSourceCode(clip.name());
    const QString varName = exporter.varNameForWrittenClip(&clip);
    // When either the identifier or the variable name is empty, there is no suffix to copy, so the
    // plain identifier is returned.
    if (identifier.isEmpty() || varName.isEmpty())
        return identifier;
    const auto fragment = exporter.topmostExportingProjectObjectOfClass<QBTFragment>();
    const QString plainVarName = QBTFragmentWriter::_plainVarNameForClip(identifier, &clip, fragment.get(), exporter);
    // Whatever follows the plain variable name becomes the suffix, but only when it parses as a
    // whole number. For example, plain "button" and variable "button2" give the identifier plus
    // "2", while "buttonX" keeps the plain identifier.
    if (!varName.startsWith(plainVarName))
        return identifier;
    const QString number = varName.mid(plainVarName.size());
    bool isNumber = false;
    number.toLongLong(&isNumber);
    return isNumber ? identifier + number : identifier;
}

QStringList QBTScrollTriggerGuideCodeNames(const QBTFragment& fragment)
{
    QStringList names;
    QSet<QString> taken;
    const QList<QBTScreenGuidePtr> guides = fragment.scrollTriggerGuides();
    for (qsizetype index = 0; index < guides.size(); ++index) {
        QString name = QBTAppExporter::sanitizeNameForSourceCode(guides[index]->name());
        if (name.isEmpty())
            name = ZWFormat(QStringLiteral("untitledScrollTrigger%ld"), qint64(index));
        QString unique = name;
        // Counting starts at 2, so three guides all named "a" become "a", "a2" and "a3".
        for (qint64 n = 2; taken.contains(unique); ++n)
            unique = ZWFormat(QStringLiteral("%@%ld"), name, n);
        taken.insert(unique);
        names.append(unique);
    }
    return names;
}

// The whole list is rebuilt rather than sanitizing just this guide, so a duplicate gets the same
// number here as in QBTScrollTriggerGuideCodeNames.
QString QBTScrollTriggerGuideCodeName(const QBTFragment& fragment, const QBTScreenGuide* guide)
{
    const QList<QBTScreenGuidePtr> guides = fragment.scrollTriggerGuides();
    for (qsizetype index = 0; index < guides.size(); ++index) {
        if (guides[index].get() == guide)
            return QBTScrollTriggerGuideCodeNames(fragment).value(index);
    }
    return QString();
}
