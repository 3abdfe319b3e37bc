/*
 * Counts a section's screens and components and words the counts for the section's block and for
 * its inspector; the two lines differ only in how zero components read.
 */
#include "QBTMapSectionContents.h"

#include "QBTNestableFragment.h"
#include "QBTProjectMapSection.h"
#include "QBTSequenceFragment.h"

namespace {

QString plural(long count)
{
    // Only exactly 1 drops the s: 0 screens and 2 screens both take it.
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

QBTMapSectionContents QBTMapSectionContents::ofSection(const QBTProjectMapSection* section)
{
    QBTMapSectionContents contents;
    if (!section)
        return contents;
    for (const TBNNodePtr& member : section->allNodes()) {
        // A member that is a sequence fragment counts only as a screen; members of any other kind
        // count as neither.
        if (dynamic_cast<const QBTSequenceFragment*>(member.get()))
            ++contents.screens;
        else if (dynamic_cast<const QBTNestableFragment*>(member.get()))
            ++contents.components;
    }
    return contents;
}

QString QBTMapSectionContents::blockLine() const
{
    if (screens == 0 && components == 0)
        return QStringLiteral("Empty");
    // Example: 2 screens and 0 components read "2 screens, no components" here and "2 screens, 0
    // components" in inspectorLine.
    const QString count = components >= 1 ? QString::number(components) : QStringLiteral("no");
    return QStringLiteral("%1 screen%2, %3 component%4").arg(screens).arg(plural(screens), count, plural(components));
}

QString QBTMapSectionContents::inspectorLine() const
{
    if (screens == 0 && components == 0)
        return QStringLiteral("Empty");
    return QStringLiteral("%1 screen%2, %3 component%4")
        .arg(screens)
        .arg(plural(screens))
        .arg(components)
        .arg(plural(components));
}
