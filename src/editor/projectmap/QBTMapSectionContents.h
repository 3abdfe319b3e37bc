#pragma once

#include <QString>

class QBTProjectMapSection;

// What a map section holds, as its block and the section inspector describe it: multi-page screens
// (widget screens included) and components (stencils, as the palette calls them).
struct QBTMapSectionContents {
    long screens = 0;
    long components = 0;

    static QBTMapSectionContents ofSection(const QBTProjectMapSection* section);
    // "Empty" when it holds neither; otherwise e.g. "1 screen, no components".
    QString blockLine() const;
    // "Empty" when it holds neither; otherwise e.g. "3 screens, 0 components".
    QString inspectorLine() const;
};
