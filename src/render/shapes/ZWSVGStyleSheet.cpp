/*
 * Parses CSS text into indexed rules and finds the declarations that apply to an element. addSheet
 * strips comments, skips at-rules and nested blocks, and hands each prelude and body to addRule.
 * addRule parses every comma-separated selector with parseSelector, stores the body's declarations
 * once in m_blocks, and files each selector under the id, class or type of its rightmost compound,
 * or in the universal list. declarationsFor gathers the selectors filed under an element's id,
 * classes and type, plus the universal ones, and runs match on each from right to left. It then
 * applies the matching blocks from lowest to highest specificity and sheet order, so the winning
 * value is written last; a shared budget caps all matching work.
 */
#include "ZWSVGStyleSheet.h"

#include "ZWSVGElement.h"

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

// Selectors are matched by recursion over their compounds; longer ones are refused.
constexpr size_t kMaxCompounds = 256;

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// Where the block that opens at `open` closes (its "}"), or the end of the text; strings and nested
// blocks are skipped.
qsizetype blockEnd(QStringView text, qsizetype open)
{
    // Depth counts braces outside quotes. text[open] is expected to be the "{", which brings depth
    // to 1, so the result is the "}" that brings it back to 0: for "{a{b}c}d" from 0 the result is
    // 6.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // Inside a string, a backslash skips the next character, so an escaped quote does not
            // end the string; braces inside strings are not counted.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}') && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

// Reads selectors character by character.
class SelectorScanner {
public:
    // Every read stops at the end of the text: peek and take return a null QChar there, and no
    // test below accepts that as a name character, quote or combinator.
    explicit SelectorScanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    QChar take() { return atEnd() ? QChar() : m_text[m_pos++]; }
    bool skipSpaces()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isSpace(m_text[m_pos]))
            ++m_pos;
        return m_pos > start;
    }
    // An identifier (with backslash escapes of single characters); empty when there is none.
    QString identifier()
    {
        QString out;
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            // A backslash takes the next character as it stands, so "a\.b" gives "a.b"; a
            // backslash as the last character ends the identifier without being consumed.
            if (c == QLatin1Char('\\') && m_pos + 1 < m_text.size()) {
                out += m_text[m_pos + 1];
                m_pos += 2;
            } else if (isNameChar(c)) {
                out += c;
                ++m_pos;
            } else {
                break;
            }
        }
        return out;
    }
    // A quoted string (the quotes taken off), or none.
    bool string(QString* out)
    {
        // The position moves only when a quote opens the string; an unterminated string leaves it
        // at the end of the text and returns false.
        const QChar quote = peek();
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return false;
        ++m_pos;
        out->clear();
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c == quote)
                return true;
            if (c == QLatin1Char('\\') && !atEnd())
                *out += m_text[m_pos++];
            else
                *out += c;
        }
        return false;
    }
    // Skips a parenthesised argument; false when it does not close.
    bool skipArgument()
    {
        // Expects the position on the "(", which makes depth 1; nested parentheses must balance,
        // as in ":not(:nth-child(2))".
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0)
                return true;
        }
        return false;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

bool attributeMatches(const QString& actual, char op, const QString& wanted)
{
    // Op 0 (a bare "[a]") falls to the default and matches, since the caller has already checked
    // that the attribute exists.
    switch (op) {
    case '=':
        return actual == wanted;
    case '~': {
        // A "~=" value must be one word with no whitespace; an empty or spaced value never
        // matches. The actual value is cut at runs of whitespace and each word is compared, so "a
        // b c" ~= "b" matches.
        if (wanted.isEmpty() || std::any_of(wanted.begin(), wanted.end(), isSpace))
            return false;
        qsizetype i = 0;
        while (i < actual.size()) {
            while (i < actual.size() && isSpace(actual[i]))
                ++i;
            const qsizetype start = i;
            while (i < actual.size() && !isSpace(actual[i]))
                ++i;
            if (QStringView(actual).mid(start, i - start) == wanted)
                return true;
        }
        return false;
    }
    case '|':
        // Matches the value itself or the value followed by a hyphen: "en" matches "en" and
        // "en-US" but not "english".
        return actual == wanted || actual.startsWith(wanted + QLatin1Char('-'));
    case '^':
        // The prefix, suffix and substring tests never match an empty wanted value.
        return !wanted.isEmpty() && actual.startsWith(wanted);
    case '$':
        return !wanted.isEmpty() && actual.endsWith(wanted);
    case '*':
        return !wanted.isEmpty() && actual.contains(wanted);
    default:
        return true;
    }
}

} // namespace

ZWSVGStyleSheet::Declarations ZWSVGStyleSheet::parseDeclarations(QStringView text)
{
    Declarations declarations;
    // Comments are removed first; the text is then cut at every ";" and each part at its first
    // ":". A part with no colon, or with the colon first, is skipped.
    const QString clean = withoutComments(text);
    for (const QString& part : clean.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString name = part.left(colon).trimmed().toLower();
        QString value = part.mid(colon + 1).trimmed();
        bool important = false;
        // Only the text after the last "!" is checked, trimmed and without regard to case: "red !
        // IMPORTANT" gives the value "red" with the flag set.
        const qsizetype bang = value.lastIndexOf(QLatin1Char('!'));
        if (bang >= 0 && value.mid(bang + 1).trimmed().compare(QLatin1String("important"), Qt::CaseInsensitive) == 0) {
            important = true;
            value = value.left(bang).trimmed();
        }
        // Declarations left with an empty name or value, such as "fill:" or "fill: !important",
        // are dropped.
        if (name.isEmpty() || value.isEmpty())
            continue;
        auto it = declarations.find(name);
        // Trace of "fill: red !important; fill: blue": red is stored as important, then blue is
        // refused. In the reverse order, blue would be replaced by the important red.
        if (it != declarations.end() && it->important && !important)
            continue;
        declarations.insert(name, Declaration{value, important});
    }
    return declarations;
}

bool ZWSVGStyleSheet::parseSelector(QStringView text, Selector* selector)
{
    // Reads compounds and combinators in turn. Any character that fits neither makes the whole
    // selector fail. The counters feed specificity: ids; then classes, attributes and
    // pseudo-classes; then types and pseudo-elements.
    SelectorScanner s(text);
    s.skipSpaces();
    int ids = 0, others = 0, types = 0;
    for (;;) {
        Compound compound;
        bool any = false;
        // A compound opens with "*" or a type name, or with neither when it starts directly with
        // "#", ".", "[" or ":".
        if (s.peek() == QLatin1Char('*')) {
            s.take();
            any = true;
        } else if (isNameChar(s.peek()) || s.peek() == QLatin1Char('\\')) {
            compound.type = s.identifier();
            any = true;
            ++types;
        }
        for (;;) {
            const QChar c = s.peek();
            if (c == QLatin1Char('#') || c == QLatin1Char('.')) {
                s.take();
                const QString name = s.identifier();
                // A "#" or "." with no name after it, as in "a.", makes the selector fail. Several
                // ids or classes in one compound are all kept and all counted.
                if (name.isEmpty())
                    return false;
                (c == QLatin1Char('#') ? compound.ids : compound.classes).append(name);
                ++(c == QLatin1Char('#') ? ids : others);
            } else if (c == QLatin1Char('[')) {
                s.take();
                s.skipSpaces();
                AttributeTest test;
                test.name = s.identifier();
                s.skipSpaces();
                if (test.name.isEmpty())
                    return false;
                // After the name comes "]" for a presence test, or "=", or one of "~|^$*" followed
                // by "="; "[a!=b]" and "[a~b]" fail.
                const QChar op = s.take();
                if (op != QLatin1Char(']')) {
                    if (op == QLatin1Char('=')) {
                        test.op = '=';
                    } else if (QStringLiteral("~|^$*").contains(op) && s.take() == QLatin1Char('=')) {
                        test.op = char(op.unicode());
                    } else {
                        return false;
                    }
                    s.skipSpaces();
                    // The value is a quoted string or, failing that, an identifier; "[a=]" fails
                    // because neither is there.
                    if (!s.string(&test.value)) {
                        test.value = s.identifier();
                        if (test.value.isEmpty())
                            return false;
                    }
                    s.skipSpaces();
                    if (s.take() != QLatin1Char(']'))
                        return false;
                }
                compound.attributes.push_back(test);
                ++others;
            } else if (c == QLatin1Char(':')) {
                s.take();
                const bool element = s.peek() == QLatin1Char(':');
                if (element)
                    s.take();
                const QString name = s.identifier().toLower();
                if (name.isEmpty())
                    return false;
                // A functional pseudo-class such as ":not(...)" has its argument skipped whole and
                // ends as never; an unbalanced "(" fails the selector.
                if (s.peek() == QLatin1Char('(') && !s.skipArgument())
                    return false;
                // A double colon, or one of the four CSS 2 pseudo-elements written with one colon,
                // counts as a type for specificity and makes the compound never match.
                const bool pseudoElement = element || name == QLatin1String("first-line") ||
                                           name == QLatin1String("first-letter") || name == QLatin1String("before") ||
                                           name == QLatin1String("after");
                if (pseudoElement) {
                    ++types;
                    compound.never = true;
                } else {
                    ++others;
                    if (name == QLatin1String("first-child"))
                        compound.firstChild = true;
                    else if (name == QLatin1String("last-child"))
                        compound.lastChild = true;
                    else if (name == QLatin1String("only-child"))
                        compound.firstChild = compound.lastChild = true;
                    else if (name == QLatin1String("root"))
                        compound.root = true;
                    else
                        compound.never = true; // interaction states and what this reader does not know
                }
            } else {
                break;
            }
            any = true;
        }
        // A compound with nothing in it fails the selector: "a >", "> a" and "a > > b" all reach
        // here with any false. The compound after the 256th is refused, so match's recursion depth
        // never exceeds kMaxCompounds.
        if (!any || selector->compounds.size() >= kMaxCompounds)
            return false;
        selector->compounds.push_back(std::move(compound));

        // A combinator, or the end.
        const bool spaced = s.skipSpaces();
        // Spaces before the end are allowed, so "a " parses as just "a".
        if (s.atEnd())
            break;
        const QChar c = s.peek();
        if (c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~')) {
            s.take();
            s.skipSpaces();
            selector->combinators.push_back(char(c.unicode()));
        } else if (spaced) {
            // Whitespace alone between compounds is the descendant combinator. "a.b" with no space
            // stays one compound, while "a!b" fails below.
            selector->combinators.push_back(' ');
        } else {
            return false;
        }
    }
    // Each count is capped at 1023 to fit in ten bits, so a higher part always outweighs any lower
    // one: "#a .b p" gives (1 << 20) | (1 << 10) | 1 = 1049601.
    auto clamp = [](int v) { return quint32(std::min(v, 1023)); };
    selector->specificity = (clamp(ids) << 20) | (clamp(others) << 10) | clamp(types);
    return true;
}

void ZWSVGStyleSheet::addRule(QStringView prelude, QStringView body)
{
    std::vector<Selector> parsed;
    // Every selector is parsed before anything is stored, so a rule dropped for one bad selector
    // leaves nothing behind.
    for (QStringView part : prelude.split(QLatin1Char(','))) {
        Selector selector;
        if (!parseSelector(part.trimmed(), &selector))
            return; // one selector that cannot be read drops the rule
        parsed.push_back(std::move(selector));
    }
    // All selectors of a rule share one declarations block and one order number. The order ranks
    // rules of equal specificity by their place across all sheets added.
    const int block = int(m_blocks.size());
    m_blocks.push_back(parseDeclarations(body));
    const int order = m_nextOrder++;
    for (Selector& selector : parsed) {
        selector.block = block;
        selector.order = order;
        // The rightmost compound is the key because it must match the element itself. A selector
        // is filed under its first id, else its first class, else its type; compoundMatches checks
        // everything else.
        const Compound& key = selector.compounds.back();
        const int index = int(m_selectors.size());
        // A key that can never match is not stored, and takes no index, because index is read
        // before the push that gives it its slot.
        if (key.never)
            continue;
        if (!key.ids.isEmpty())
            m_byId[key.ids.first()].push_back(index);
        else if (!key.classes.isEmpty())
            m_byClass[key.classes.first()].push_back(index);
        else if (!key.type.isEmpty())
            m_byType[key.type].push_back(index);
        else
            m_universal.push_back(index);
        m_selectors.push_back(std::move(selector));
    }
}

void ZWSVGStyleSheet::addSheet(QStringView css)
{
    // Comments are removed first, so braces and semicolons inside them do not count.
    const QString text = withoutComments(css);
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        while (i < view.size() && isSpace(view[i]))
            ++i;
        if (i >= view.size())
            break;
        if (view[i] == QLatin1Char('@')) {
            // An at-rule: a statement up to ";", or a block.
            qsizetype j = i;
            while (j < view.size() && view[j] != QLatin1Char(';') && view[j] != QLatin1Char('{'))
                ++j;
            // An at-rule ends at its first ";", or, when a "{" comes first, at that block's
            // matching "}". So an "@media" block and all its nested rules are skipped whole.
            i = j < view.size() && view[j] == QLatin1Char('{') ? blockEnd(view, j) + 1 : j + 1;
            continue;
        }
        // Text after the last "{" with no block of its own is ignored.
        const qsizetype open = view.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            break;
        const qsizetype close = blockEnd(view, open);
        const QStringView body = view.mid(open + 1, std::max<qsizetype>(0, close - open - 1));
        // A body that holds a "{" is nested and gives no rule, but blockEnd still skips it as one
        // unit.
        if (!body.contains(QLatin1Char('{')))
            addRule(view.mid(i, open - i).trimmed(), body);
        // For an unclosed block, close is text.size(), so i passes the end and the loop stops.
        i = close + 1;
    }
}

bool ZWSVGStyleSheet::compoundMatches(const Compound& c, const ZWSVGElement* e)
{
    // A type must equal the local name, and the element must be in the SVG namespace; an empty
    // type matches any element.
    if (c.never || (!c.type.isEmpty() && (c.type != e->localName() || !e->isSVG())))
        return false;
    if (!c.ids.isEmpty()) {
        const QString id = e->attribute(QStringLiteral("id"));
        // Every id in the compound must equal the element's single id attribute, so "#a#b" never
        // matches.
        for (const QString& wanted : c.ids) {
            if (wanted != id)
                return false;
        }
    }
    for (const QString& name : c.classes) {
        if (!e->hasClass(name))
            return false;
    }
    for (const AttributeTest& test : c.attributes) {
        if (!e->hasAttribute(test.name) || !attributeMatches(e->attribute(test.name), test.op, test.value))
            return false;
    }
    // First-child means no previous sibling; ":only-child" sets both flags, so it needs both tests
    // to pass.
    if (c.firstChild && e->previousSibling())
        return false;
    if (c.lastChild && !e->isLastChild())
        return false;
    // ":root" asks for an element with no parent.
    return !c.root || !e->parent();
}

// Right to left from compound `index` at `element`. A failure tells how far back a retry must go:
// when the compounds to the left cannot match at any ancestor (or sibling) further out, the
// combinators to the right need not try theirs either.
ZWSVGStyleSheet::Match ZWSVGStyleSheet::match(const Selector& selector, size_t index, const ZWSVGElement* element,
                                              qint64* budget) const
{
    // Each call costs one step, whatever its result. An exhausted budget returns Failed, and every
    // caller passes that straight back.
    if (--*budget < 0)
        return Match::Failed;
    // A compound that fails at this element may still match at another candidate, so this result
    // lets the caller keep looking.
    if (!compoundMatches(selector.compounds[index], element))
        return Match::RetryLaterSibling;
    if (index == 0)
        return Match::Matched;
    const char combinator = selector.combinators[index - 1];
    const bool sibling = combinator == '+' || combinator == '~';
    // Sibling combinators walk previous siblings and the others walk ancestors, starting one step
    // away from the element.
    auto next = [&](const ZWSVGElement* e) { return sibling ? e->previousSibling() : e->parent(); };
    for (const ZWSVGElement* candidate = next(element); candidate; candidate = next(candidate)) {
        const Match result = match(selector, index - 1, candidate, budget);
        // A match or a spent budget ends the search. "+" allows only the nearest previous sibling,
        // so its one result is passed on as it is.
        if (result == Match::Matched || result == Match::Failed || combinator == '+')
            return result;
        // ">" allows only the parent. When that fails, no further ancestor can help this step, but
        // a descendant step further right may still try another element.
        if (combinator == '>')
            return Match::RetryDescendant;
        // RetryDescendant from the left means no other sibling can satisfy the rest, so earlier
        // siblings are not tried.
        if (combinator == '~' && result == Match::RetryDescendant)
            return result;
        // a descendant or later-sibling step tries the next candidate
    }
    // Running out of siblings still lets an outer descendant step try other ancestors. Running out
    // of ancestors means nothing further out can match: "div p" at a p with no div above returns
    // Failed after one walk.
    return sibling ? Match::RetryDescendant : Match::Failed;
}

bool ZWSVGStyleSheet::declarationsFor(const ZWSVGElement* element, Declarations* normal, Declarations* important,
                                      qint64* budget) const
{
    std::vector<const Selector*> matched;
    // Each candidate is matched from its rightmost compound. Matches are only collected here; the
    // sort below decides their order.
    auto test = [&](const std::vector<int>& candidates) {
        for (int index : candidates) {
            const Selector& selector = m_selectors[size_t(index)];
            if (match(selector, selector.compounds.size() - 1, element, budget) == Match::Matched)
                matched.push_back(&selector);
        }
    };
    // Only the buckets this element could match are tested: its id, each of its classes, its local
    // name and the universal list.
    const QString id = element->attribute(QStringLiteral("id"));
    if (!id.isEmpty()) {
        if (const auto it = m_byId.constFind(id); it != m_byId.constEnd())
            test(*it);
    }
    for (const QString& name : element->classes()) {
        if (const auto it = m_byClass.constFind(name); it != m_byClass.constEnd())
            test(*it);
    }
    if (const auto it = m_byType.constFind(element->localName()); it != m_byType.constEnd())
        test(*it);
    test(m_universal);
    // Once the budget is spent the matches may be partial, so nothing is written to normal or
    // important.
    if (*budget < 0)
        return false;

    // Ascending by specificity, then by order, so later writes win: the most specific rule, and
    // among equals the latest, is applied last.
    std::sort(matched.begin(), matched.end(), [](const Selector* a, const Selector* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    // Each property goes into the map for its flag and replaces what an earlier rule put there.
    // Entries already in the caller's maps change only where a matched rule sets the same
    // property.
    for (const Selector* selector : matched) {
        const Declarations& block = m_blocks[size_t(selector->block)];
        for (auto it = block.cbegin(); it != block.cend(); ++it)
            (it->important ? important : normal)->insert(it.key(), *it);
    }
    return true;
}
