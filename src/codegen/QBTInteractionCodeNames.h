#pragma once

#include <QString>
#include <QStringList>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;
class QBTScreenGuide;

// Names that interaction code of every target derives from the designer's names, unique per screen.

// The element's name made an identifier (sanitizeNameForSourceCode), followed by the number that the
// element's variable name on the screen being written got because another element of that screen made
// the same variable ("Button" and "Button" → "button" and "button2"). Method names, send methods and
// coalescing ids built on it never collide on one screen. An element without a variable name in the
// innermost export context keeps the plain identifier.
QString QBTUniqueCodeNameForClip(const QBTClipBaseElement& clip, QBTAppExporter& exporter);

// The identifiers of the screen's scroll-trigger guides, in the order of scrollTriggerGuides: each
// guide's name made an identifier, or "untitledScrollTrigger" and the guide's index in that list when
// the name gives none; a name already taken by an earlier guide gets the first free number from 2 on.
// The element's scroll branches and the screen's position variables ("<name>Pos") both use these.
QStringList QBTScrollTriggerGuideCodeNames(const QBTFragment& fragment);
// The identifier of one guide of the screen (compared by identity), or a null text when the screen has
// no such scroll-trigger guide.
QString QBTScrollTriggerGuideCodeName(const QBTFragment& fragment, const QBTScreenGuide* guide);
