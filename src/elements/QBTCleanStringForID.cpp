/*
 * Turns free text into an identifier by folding a few accented vowels, trimming disallowed
 * characters from both ends, replacing the inner ones with the extra characters and putting "n" in
 * front when the result is empty or starts with a digit.
 */
#include "QBTCleanStringForID.h"

#include <QList>

namespace {

bool isPlainIdentifierCharacter(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

QString QBTCleanStringForID(const QString& text, const QString& extraCharacters)
{
    // A null extra string is made an empty one, so it adds nothing to the allowed set or the
    // result.
    const QString extra = extraCharacters.isNull() ? QString(QLatin1String("")) : extraCharacters;
    QString folded = text;
    static const struct {
        const char16_t* from;
        char to;
    } folds[] = {{u"á", 'a'}, {u"à", 'a'}, {u"å", 'a'}, {u"ä", 'a'}, {u"ó", 'o'},
                 {u"ò", 'o'}, {u"ö", 'o'}, {u"é", 'e'}, {u"è", 'e'}, {u"ë", 'e'}};
    // Folding runs first, so a folded "é" counts as an allowed "e" during trimming.
    for (const auto& fold : folds)
        folded.replace(QString::fromUtf16(fold.from), QString(QLatin1Char(fold.to)));

    const QList<uint> extraCodePoints = extra.toUcs4();
    const auto allowed = [&](char32_t c) { return isPlainIdentifierCharacter(c) || extraCodePoints.contains(c); };
    const QList<uint> codePoints = folded.toUcs4();
    qsizetype first = 0;
    qsizetype end = codePoints.size();
    while (first < end && !allowed(codePoints[first]))
        ++first;
    // Trimming first keeps replacements off the ends: "  my card! " with "_" gives "my_card", not
    // "__my_card_".
    while (end > first && !allowed(codePoints[end - 1]))
        --end;

    QString result;
    for (qsizetype i = first; i < end; ++i) {
        const char32_t c = codePoints[i];
        // Each disallowed inner character is replaced one for one, so two spaces with "_" become
        // "__".
        if (allowed(c))
            result += QString::fromUcs4(&c, 1);
        else
            result += extra;
    }
    // For example "3 dots" with "" gives "3dots", then "n3dots"; an empty input gives "n".
    if (result.isEmpty() || result.front().isDigit())
        result.prepend(QLatin1Char('n'));
    return result;
}
