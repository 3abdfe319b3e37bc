#include "QBTCodeGenHelpers.h"

namespace {

bool isAllowedInID(QChar c, const QString& extraCharacters)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' ||
           extraCharacters.contains(c);
}

} // namespace

QString QBTCleanStringForID(const QString& text, const QString& extraCharacters)
{
    QString folded = text;
    static const struct {
        const char16_t* accented;
        char16_t plain;
    } kFolds[] = {{u"áàåä", u'a'}, {u"óòö", u'o'}, {u"éèë", u'e'}};
    for (const auto& fold : kFolds) {
        for (const char16_t* c = fold.accented; *c; ++c)
            folded.replace(QChar(*c), QChar(fold.plain));
    }

    qsizetype first = 0;
    qsizetype last = folded.size();
    while (first < last && !isAllowedInID(folded.at(first), extraCharacters))
        ++first;
    while (last > first && !isAllowedInID(folded.at(last - 1), extraCharacters))
        --last;

    QString result;
    result.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = folded.at(i);
        if (isAllowedInID(c, extraCharacters))
            result.append(c);
        else
            result.append(extraCharacters);
    }
    if (result.isEmpty() || result.at(0).isDigit())
        result.prepend(QLatin1Char('n'));
    return result;
}
