#include "ZWSVGStyleSheet.h"

#include <algorithm>

namespace {

// The text without /* … */ comments.
QString withoutComments(QStringView css)
{
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        if (css[i] == QLatin1Char('/') && i + 1 < css.size() && css[i + 1] == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 2;
            out += QLatin1Char(' ');
            continue;
        }
        out += css[i++];
    }
    return out;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

} // namespace

QHash<QString, QString> ZWSVGStyleSheet::parseDeclarations(QStringView text)
{
    QHash<QString, QString> declarations;
    const QString clean = withoutComments(text);
    for (const QString& part : clean.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString name = part.left(colon).trimmed().toLower();
        QString value = part.mid(colon + 1).trimmed();
        const qsizetype important = value.indexOf(QLatin1String("!important"), 0, Qt::CaseInsensitive);
        if (important >= 0)
            value = value.left(important).trimmed();
        if (!name.isEmpty())
            declarations.insert(name, value);
    }
    return declarations;
}

bool ZWSVGStyleSheet::parseSelector(QStringView text, Selector* selector)
{
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    auto name = [&]() {
        const qsizetype start = i;
        while (i < t.size() && isNameChar(t[i]))
            ++i;
        return t.mid(start, i - start);
    };
    if (t[0] == QLatin1Char('*')) {
        ++i;
    } else if (isNameChar(t[0])) {
        selector->type = name();
        selector->specificity += 1;
    }
    while (i < t.size()) {
        const QChar c = t[i++];
        const QString n = name();
        if (n.isEmpty())
            return false;
        if (c == QLatin1Char('#')) {
            selector->id = n;
            selector->specificity += 10000;
        } else if (c == QLatin1Char('.')) {
            selector->classes.append(n);
            selector->specificity += 100;
        } else {
            return false; // combinators, attribute and pseudo selectors are not supported
        }
    }
    return true;
}

void ZWSVGStyleSheet::addSheet(QStringView css)
{
    const QString text = withoutComments(css);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            break;
        const QString prelude = text.mid(i, open - i).trimmed();
        // The block, with nested blocks (at-rules) skipped as a whole.
        int depth = 0;
        qsizetype close = open;
        for (; close < text.size(); ++close) {
            if (text[close] == QLatin1Char('{'))
                ++depth;
            else if (text[close] == QLatin1Char('}') && --depth == 0)
                break;
        }
        const QString body = text.mid(open + 1, close - open - 1);
        i = close + 1;
        if (prelude.startsWith(QLatin1Char('@')) || body.contains(QLatin1Char('{')))
            continue;
        const QHash<QString, QString> declarations = parseDeclarations(body);
        const int order = m_nextOrder++;
        for (const QString& part : prelude.split(QLatin1Char(','))) {
            Selector selector;
            if (parseSelector(part, &selector))
                m_rules.append(Rule{selector, declarations, order});
        }
    }
}

QHash<QString, QString> ZWSVGStyleSheet::declarationsFor(const QString& type, const QString& id,
                                                          const QStringList& classes) const
{
    QList<const Rule*> matching;
    for (const Rule& rule : m_rules) {
        const Selector& s = rule.selector;
        if (!s.type.isEmpty() && s.type != type)
            continue;
        if (!s.id.isEmpty() && s.id != id)
            continue;
        if (!std::all_of(s.classes.begin(), s.classes.end(), [&](const QString& c) { return classes.contains(c); }))
            continue;
        matching.append(&rule);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
        if (a->selector.specificity != b->selector.specificity)
            return a->selector.specificity < b->selector.specificity;
        return a->order < b->order;
    });
    QHash<QString, QString> out;
    for (const Rule* rule : matching) {
        for (auto it = rule->declarations.begin(); it != rule->declarations.end(); ++it)
            out.insert(it.key(), it.value());
    }
    return out;
}
