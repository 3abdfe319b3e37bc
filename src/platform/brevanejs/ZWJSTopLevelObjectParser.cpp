/*
 * Lists the top-level definitions of a JavaScript source, each with its identifier, a coarse type,
 * its source text and its line: named function and class declarations, var/let/const initializers,
 * and assignments to name chains. parseObjectBodiesFromString first lets a QJSEngine compile the
 * whole text, so invalid script is rejected with the engine's own message. Scanner then turns the
 * text into a Token vector closed by an End token, and StatementReader walks those tokens
 * statement by statement. Braces and brackets are stepped over as units, so only top-level
 * statements yield entries. Identifiers are compared in the form normalizedIdentifier gives them,
 * which is also how inParsedObjectBodies looks them up.
 */
#include "ZWJSTopLevelObjectParser.h"

#include <QJSEngine>
#include <QJSValue>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace {

// --- tokens --------------------------------------------------------------------------------------

enum class Kind { Identifier, Number, String, Template, Regex, Punct, End };

// One token as the scanner sees it; text is the exact source slice, with quotes and delimiters
// included.
struct Token {
    Kind kind = Kind::End;
    QString text;
    // begin and end form a half-open range of offsets into the scanned text, so source() can cut a
    // token span back out with the comments and spaces between its tokens.
    qsizetype begin = 0;
    qsizetype end = 0;
    // Line of the token's first character, counted from 1, with \r\n counted as one break.
    int line = 1;
    // True when a line terminator lies between this token and the one before, including one inside
    // a block comment; the statement reader uses it to find where a statement ends without a
    // semicolon.
    bool newlineBefore = false;
};

// Multi-character operators tried at each position; a character that starts none of them becomes a
// one-character Punct token. The "?\?=" entry is escaped so that C++ does not read it as a
// trigraph.
const QStringList& punctuators()
{
    // Longest first, so that the scanner takes the longest match.
    static const QStringList list = {
        QStringLiteral(">>>="), QStringLiteral("..."), QStringLiteral("==="), QStringLiteral("!=="),
        QStringLiteral("**="),  QStringLiteral("<<="), QStringLiteral(">>="), QStringLiteral(">>>"),
        QStringLiteral("&&="),  QStringLiteral("||="), QStringLiteral("?\?="), QStringLiteral("=>"),
        QStringLiteral("=="),   QStringLiteral("!="),  QStringLiteral("<="),  QStringLiteral(">="),
        QStringLiteral("&&"),   QStringLiteral("||"),  QStringLiteral("??"),  QStringLiteral("?."),
        QStringLiteral("++"),   QStringLiteral("--"),  QStringLiteral("+="),  QStringLiteral("-="),
        QStringLiteral("*="),   QStringLiteral("/="),  QStringLiteral("%="),  QStringLiteral("&="),
        QStringLiteral("|="),   QStringLiteral("^="),  QStringLiteral("**"),  QStringLiteral("<<"),
        QStringLiteral(">>"),
    };
    return list;
}

// The backslash is accepted so that a name written with an escape sequence stays one Identifier
// token instead of splitting at the escape.
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// After the first character, digits and the combining-mark and connector categories may also
// appear, as JavaScript allows in identifier parts.
bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || c.isDigit() || c.category() == QChar::Mark_NonSpacing ||
           c.category() == QChar::Mark_SpacingCombining || c.category() == QChar::Punctuation_Connector;
}

// The four JavaScript line terminators: LF, CR, and the Unicode line and paragraph separators.
bool isLineTerminator(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

// After these keywords a "/" starts a regular expression, as after an operator.
bool keywordBeforeExpression(const QString& word)
{
    // canEndExpression uses this list too, so a statement is never judged to end at a line break
    // right after one of these words.
    static const QSet<QString> words = {
        QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("instanceof"), QStringLiteral("in"),
        QStringLiteral("of"),     QStringLiteral("new"),    QStringLiteral("delete"),     QStringLiteral("void"),
        QStringLiteral("throw"),  QStringLiteral("case"),   QStringLiteral("do"),         QStringLiteral("else"),
        QStringLiteral("yield"),  QStringLiteral("await"),
    };
    return words.contains(word);
}

// Turns the whole text into tokens in one pass. It keeps a reference to the text, which must
// outlive it, and writes into the vector handed to scan.
class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text) {}

    // On success the vector ends with an End token at the text's length; StatementReader relies on
    // that sentinel to look one or two tokens ahead without bounds checks. On failure `failure`
    // holds the message with its line, and the vector may hold a partial token list.
    bool scan(QVector<Token>* tokens, QString* failure)
    {
        m_tokens = tokens;
        if (!scanUntil(QChar(), failure))
            return false;
        Token end;
        end.kind = Kind::End;
        end.begin = end.end = m_text.size();
        end.line = m_line;
        end.newlineBefore = true;
        m_tokens->append(end);
        return true;
    }

private:
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text.at(i) : QChar(); }

    // Decides from the token before whether "/" opens a regular expression or is division. After a
    // value (a number, string, template, regex, a name that is not one of the keywords, ")" or
    // "]") it is division, so `a / b` divides while `return /x/` and `= /x/` start a regex. After
    // "}" it is taken as a regex.
    bool regexAllowed() const
    {
        if (m_tokens->isEmpty())
            return true;
        const Token& last = m_tokens->last();
        switch (last.kind) {
        case Kind::Number:
        case Kind::String:
        case Kind::Template:
        case Kind::Regex:
            return false;
        case Kind::Identifier:
            return keywordBeforeExpression(last.text);
        case Kind::Punct:
            return last.text != QLatin1String(")") && last.text != QLatin1String("]");
        case Kind::End:
            return true;
        }
        return true;
    }

    // Records the token from begin to the current position and hands it the pending line-break
    // flag. The flag is then cleared, so only the first token after a break carries it.
    void add(Kind kind, qsizetype begin, int line)
    {
        Token token;
        token.kind = kind;
        token.begin = begin;
        token.end = m_pos;
        token.text = m_text.mid(begin, m_pos - begin);
        token.line = line;
        token.newlineBefore = m_newline;
        m_newline = false;
        m_tokens->append(token);
    }

    // Called with m_pos already past `c`; a CR followed by LF swallows the LF, so \r\n counts as
    // one line.
    void newline(QChar c)
    {
        if (c == QLatin1Char('\r') && at(m_pos) == QLatin1Char('\n'))
            ++m_pos;
        ++m_line;
        m_newline = true;
    }

    // Scans tokens until `closer` at depth zero (a template's "}") or the end of the text.
    bool scanUntil(QChar closer, QString* failure)
    {
        // Depth of the braces opened at this level. Inside a substitution like `${ {a: 1} }`, the
        // object's own "}" therefore does not end it.
        int braces = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (isLineTerminator(c)) {
                ++m_pos;
                newline(c);
                continue;
            }
            if (c.isSpace() || c == QChar(0xfeff)) {
                ++m_pos;
                continue;
            }
            const qsizetype begin = m_pos;
            const int line = m_line;
            // A line comment stops before its terminator, so the next pass still counts the line
            // break.
            if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('/')) {
                while (m_pos < m_text.size() && !isLineTerminator(m_text.at(m_pos)))
                    ++m_pos;
                continue;
            }
            // Line breaks inside a block comment are counted and set the line-break flag, so a
            // comment spanning lines separates statements as a newline would.
            if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*')) {
                m_pos += 2;
                while (m_pos < m_text.size() && !(m_text.at(m_pos) == QLatin1Char('*') && at(m_pos + 1) == QLatin1Char('/'))) {
                    const QChar d = m_text.at(m_pos++);
                    if (isLineTerminator(d))
                        newline(d);
                }
                // The error reports the line where the comment began.
                if (m_pos >= m_text.size())
                    return fail(failure, QStringLiteral("unterminated comment"), line);
                m_pos += 2;
                continue;
            }
            // The closer is checked only at depth zero and is left unconsumed; the template code
            // steps over it after the recursive call returns.
            if (!closer.isNull() && c == closer && braces == 0)
                return true;
            if (isIdentifierStart(c)) {
                while (m_pos < m_text.size() && isIdentifierPart(m_text.at(m_pos)))
                    ++m_pos;
                add(Kind::Identifier, begin, line);
                continue;
            }
            // Numbers are scanned loosely: letters, digits, dots and underscores are taken
            // together, so hex digits, separators and suffixes stay one token.
            if (c.isDigit() || (c == QLatin1Char('.') && at(m_pos + 1).isDigit())) {
                while (m_pos < m_text.size()) {
                    const QChar d = m_text.at(m_pos);
                    // A sign belongs to the number only right after e or E in a non-hex literal.
                    // So "1e-5" is one token, while "0xE-1" stops at "-" and yields 0xE, -, 1.
                    if ((d == QLatin1Char('+') || d == QLatin1Char('-')) &&
                        (m_text.at(m_pos - 1) == QLatin1Char('e') || m_text.at(m_pos - 1) == QLatin1Char('E')) &&
                        !m_text.mid(begin, 2).toLower().startsWith(QLatin1String("0x"))) {
                        ++m_pos;
                        continue;
                    }
                    if (!(d.isLetterOrNumber() || d == QLatin1Char('.') || d == QLatin1Char('_')))
                        break;
                    ++m_pos;
                }
                add(Kind::Number, begin, line);
                continue;
            }
            // A quoted string may not contain a raw line terminator. A backslash skips the next
            // character, and a backslash before a line terminator is a line continuation that is
            // still counted as a line.
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                ++m_pos;
                while (m_pos < m_text.size() && m_text.at(m_pos) != c) {
                    if (m_text.at(m_pos) == QLatin1Char('\\')) {
                        ++m_pos;
                        if (m_pos < m_text.size() && isLineTerminator(m_text.at(m_pos)))
                            newline(m_text.at(m_pos++));
                        else
                            ++m_pos;
                        continue;
                    }
                    if (isLineTerminator(m_text.at(m_pos)))
                        return fail(failure, QStringLiteral("unterminated string"), line);
                    ++m_pos;
                }
                // Reaching the end of the text without the closing quote fails.
                if (m_pos >= m_text.size())
                    return fail(failure, QStringLiteral("unterminated string"), line);
                ++m_pos;
                add(Kind::String, begin, line);
                continue;
            }
            if (c == QLatin1Char('`')) {
                ++m_pos;
                for (;;) {
                    if (m_pos >= m_text.size())
                        return fail(failure, QStringLiteral("unterminated template"), line);
                    const QChar d = m_text.at(m_pos);
                    if (d == QLatin1Char('`')) {
                        ++m_pos;
                        break;
                    }
                    // A backslash skips the escaped character, so an escaped backtick or "${"
                    // neither ends nor opens anything.
                    if (d == QLatin1Char('\\')) {
                        m_pos += 2;
                        continue;
                    }
                    if (d == QLatin1Char('$') && at(m_pos + 1) == QLatin1Char('{')) {
                        m_pos += 2;
                        // The substitution's tokens are scanned (so that strings and comments in
                        // it are skipped right) and then folded into the template token.
                        const qsizetype mark = m_tokens->size();
                        // Restoring the flag afterwards keeps line breaks inside the substitution
                        // from leaking into the flag the template token gets.
                        const bool wasNewline = m_newline;
                        // The recursion handles nested templates, strings and comments inside the
                        // substitution, and line counting continues through it.
                        if (!scanUntil(QLatin1Char('}'), failure))
                            return false;
                        if (m_pos >= m_text.size())
                            return fail(failure, QStringLiteral("unterminated template"), line);
                        // The substitution's tokens are dropped, so the whole template,
                        // substitutions included, becomes one Template token.
                        m_tokens->resize(mark);
                        m_newline = wasNewline;
                        // Steps over the "}" that scanUntil stopped at.
                        ++m_pos;
                        continue;
                    }
                    ++m_pos;
                    if (isLineTerminator(d))
                        newline(d);
                }
                add(Kind::Template, begin, line);
                continue;
            }
            if (c == QLatin1Char('/') && regexAllowed()) {
                ++m_pos;
                // Inside a [...] class a "/" does not end the regex, so `/[/]/g` is one token.
                bool inClass = false;
                for (;;) {
                    // A regex cannot span lines; hitting a line terminator or the end of the text
                    // fails.
                    if (m_pos >= m_text.size() || isLineTerminator(m_text.at(m_pos)))
                        return fail(failure, QStringLiteral("unterminated regular expression"), line);
                    const QChar d = m_text.at(m_pos++);
                    if (d == QLatin1Char('\\')) {
                        ++m_pos;
                    } else if (d == QLatin1Char('[')) {
                        inClass = true;
                    } else if (d == QLatin1Char(']')) {
                        inClass = false;
                    } else if (d == QLatin1Char('/') && !inClass) {
                        break;
                    }
                }
                // Flags after the closing slash, such as g or i, are part of the token.
                while (m_pos < m_text.size() && isIdentifierPart(m_text.at(m_pos)))
                    ++m_pos;
                add(Kind::Regex, begin, line);
                continue;
            }
            // Punctuators are matched longest first against the list, so ">>>=" wins over ">>" and
            // ">".
            qsizetype length = 1;
            for (const QString& p : punctuators())
                if (QStringView(m_text).mid(m_pos, p.size()) == p) {
                    length = p.size();
                    break;
                }
            m_pos += length;
            // Only braces are counted, since only "}" can be mistaken for a substitution's closer.
            if (c == QLatin1Char('{'))
                ++braces;
            else if (c == QLatin1Char('}'))
                --braces;
            add(Kind::Punct, begin, line);
        }
        // Running out of text while looking for a substitution's "}" means the template never
        // closed.
        if (!closer.isNull())
            return fail(failure, QStringLiteral("unterminated template"), m_line);
        return true;
    }

    // Writes "what (on line N)" into failure and returns false, so callers can return its result
    // directly.
    bool fail(QString* failure, const QString& what, int line)
    {
        *failure = QStringLiteral("%1 (on line %2)").arg(what).arg(line);
        return false;
    }

    // Reference to the caller's text; tokens store offsets into it.
    const QString& m_text;
    QVector<Token>* m_tokens = nullptr;
    qsizetype m_pos = 0;
    int m_line = 1;
    // Set by newline() and consumed by the next add().
    bool m_newline = false;
};

// --- statements ----------------------------------------------------------------------------------

bool isPunct(const Token& t, const char* text)
{
    return t.kind == Kind::Punct && t.text == QLatin1String(text);
}

bool isWord(const Token& t, const char* text)
{
    return t.kind == Kind::Identifier && t.text == QLatin1String(text);
}

// Whether a token can be the last one of an expression (so that a line break after it may end
// the statement).
bool canEndExpression(const Token& t)
{
    // Works with continuesExpression to mimic automatic semicolon insertion. A line break ends a
    // statement only when the token before could end an expression: a value, a non-keyword name, a
    // closing bracket, or postfix ++/--.
    switch (t.kind) {
    case Kind::Number:
    case Kind::String:
    case Kind::Template:
    case Kind::Regex:
        return true;
    case Kind::Identifier:
        return !keywordBeforeExpression(t.text);
    case Kind::Punct:
        return t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}") ||
               t.text == QLatin1String("++") || t.text == QLatin1String("--");
    case Kind::End:
        return true;
    }
    return true;
}

// Whether a token at the start of a line goes on with the expression of the line before.
bool continuesExpression(const Token& t)
{
    // A template at the start of a line continues the line before, since it would tag the
    // expression before it.
    if (t.kind == Kind::Template)
        return true;
    // Any other name at the start of a line begins a new statement, except the binary operators
    // instanceof and in.
    if (t.kind != Kind::Punct)
        return t.kind == Kind::Identifier && (t.text == QLatin1String("instanceof") || t.text == QLatin1String("in"));
    // Any punctuator outside this set continues the line before. For `a = b`, a following line
    // starting with "(", "." or "+" stays in the same statement, while one starting with "{", "!",
    // "~", "++", "--", ";" or "}" begins a new one.
    static const QSet<QString> starters = {QStringLiteral("{"), QStringLiteral("!"), QStringLiteral("~"),
                                           QStringLiteral("++"), QStringLiteral("--"), QStringLiteral(";"),
                                           QStringLiteral("}")};
    return !starters.contains(t.text);
}

// Walks the token vector once from the start, keeping references to both the text and the tokens,
// and dispatches on each statement's first token.
class StatementReader {
public:
    StatementReader(const QString& text, const QVector<Token>& tokens) : m_text(text), m_tokens(tokens) {}

    // Each branch returns the index where the next statement starts. `async function` counts as a
    // declaration only when no line break separates the two words. Anything else is tried as an
    // assignment and otherwise skipped, so entries come out in source order, duplicates included.
    QList<ZWJSTopLevelObject> read()
    {
        QList<ZWJSTopLevelObject> objects;
        qsizetype i = 0;
        while (m_tokens.at(i).kind != Kind::End) {
            const Token& t = m_tokens.at(i);
            if (isPunct(t, ";")) {
                ++i;
            } else if (isWord(t, "function") || (isWord(t, "async") && isWord(m_tokens.at(i + 1), "function") &&
                                                 !m_tokens.at(i + 1).newlineBefore)) {
                i = readDeclaration(i, QStringLiteral("function"), &objects);
            } else if (isWord(t, "class")) {
                i = readDeclaration(i, QStringLiteral("class"), &objects);
            } else if (isWord(t, "var") || isWord(t, "let") || isWord(t, "const")) {
                i = readVariables(i + 1, &objects);
            } else {
                i = readAssignment(i, &objects);
            }
        }
        return objects;
    }

private:
    // The index after the bracket that closes the one at `i`.
    qsizetype skipBalanced(qsizetype i) const
    {
        // Counts any opener against any closer without matching their kinds, and `i` must point at
        // an opener. Example: for `( a [ b ] ) c` starting at "(", depth goes 1, 2, 1, 0 and the
        // index of c is returned. Without a balancing closer it returns the End token's index.
        int depth = 0;
        for (; m_tokens.at(i).kind != Kind::End; ++i) {
            const Token& t = m_tokens.at(i);
            if (t.kind != Kind::Punct)
                continue;
            if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{"))
                ++depth;
            else if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return i;
    }

    // The index after the last token of the expression starting at `i`. With `stopAtComma` a
    // comma at depth zero ends it (declaration lists).
    qsizetype expressionEnd(qsizetype i, bool stopAtComma) const
    {
        // Brackets are stepped over as units, so commas, semicolons and line breaks inside them
        // never end the expression. Example: in `var a = f(1,\n2), b = 3` the expression for a
        // ends at the comma after ")".
        const qsizetype start = i;
        while (m_tokens.at(i).kind != Kind::End) {
            const Token& t = m_tokens.at(i);
            // A line break ends the expression when the token before can end one and the token
            // after does not continue it.
            if (i > start && t.newlineBefore && canEndExpression(m_tokens.at(i - 1)) && !continuesExpression(t))
                return i;
            if (isPunct(t, ";") || (stopAtComma && isPunct(t, ",")))
                return i;
            if (t.kind == Kind::Punct && (t.text == QLatin1String(")") || t.text == QLatin1String("]") ||
                                          t.text == QLatin1String("}")))
                return i; // a closer that opens nothing here: a stray one, leave it
            if (t.kind == Kind::Punct && (t.text == QLatin1String("(") || t.text == QLatin1String("[") ||
                                          t.text == QLatin1String("{")))
                i = skipBalanced(i);
            else
                ++i;
        }
        return i;
    }

    // `i` points at "function", "class" or "async". The entry's body runs from that keyword
    // through the closing brace of the body, and its line is the keyword's line.
    qsizetype readDeclaration(qsizetype i, const QString& type, QList<ZWJSTopLevelObject>* objects)
    {
        const qsizetype start = i;
        qsizetype j = i + 1;
        if (isWord(m_tokens.at(i), "async"))
            ++j;
        // Generator functions carry a "*" before the name.
        if (isPunct(m_tokens.at(j), "*"))
            ++j;
        QString name;
        // An anonymous declaration such as `class extends B {}` has no name; it is still consumed
        // but adds no entry.
        if (m_tokens.at(j).kind == Kind::Identifier && !isWord(m_tokens.at(j), "extends"))
            name = m_tokens.at(j).text;
        // The body is the first brace block after the name (and, for a function, its parameters).
        while (m_tokens.at(j).kind != Kind::End && !isPunct(m_tokens.at(j), "{")) {
            // Parentheses and brackets are skipped whole, so a brace in a default parameter, as in
            // `function f(a = {}) {}`, is not taken as the body.
            if (isPunct(m_tokens.at(j), "(") || isPunct(m_tokens.at(j), "["))
                j = skipBalanced(j);
            else
                ++j;
        }
        const qsizetype end = skipBalanced(j);
        if (!name.isEmpty())
            objects->append(object(name, type, start, end));
        return end;
    }

    // Reads the declarators after var, let or const. Each `name = value` adds an entry typed from
    // its value, and a name without an initializer adds none. When a non-name follows, as in a
    // destructuring pattern, the rest of the statement is skipped.
    qsizetype readVariables(qsizetype i, QList<ZWJSTopLevelObject>* objects)
    {
        for (;;) {
            const Token& name = m_tokens.at(i);
            if (name.kind != Kind::Identifier)
                return skipStatement(i);
            ++i;
            if (isPunct(m_tokens.at(i), "=")) {
                const qsizetype begin = i + 1;
                // A comma at depth zero ends this initializer, so the next declarator can be read.
                const qsizetype end = expressionEnd(begin, true);
                if (end > begin)
                    objects->append(valueObject(name.text, name.line, begin, end));
                i = end;
            }
            // Without a further comma the statement is over: a trailing ";" is consumed, and
            // otherwise the next statement starts at i.
            if (!isPunct(m_tokens.at(i), ","))
                return isPunct(m_tokens.at(i), ";") ? i + 1 : i;
            ++i;
        }
    }

    // Takes a leading chain of names joined by "." or ["string"] and records it when a plain "="
    // follows. Compound operators such as "+=" are single tokens, so they fall through to
    // skipping.
    qsizetype readAssignment(qsizetype i, QList<ZWJSTopLevelObject>* objects)
    {
        // A chain of names: this.a.b, name, this["a"] …
        const qsizetype start = i;
        QString identifier;
        qsizetype j = i;
        if (m_tokens.at(j).kind == Kind::Identifier) {
            identifier = m_tokens.at(j).text;
            ++j;
            for (;;) {
                if (isPunct(m_tokens.at(j), ".") && m_tokens.at(j + 1).kind == Kind::Identifier) {
                    identifier += QLatin1Char('.') + m_tokens.at(j + 1).text;
                    j += 2;
                } else if (isPunct(m_tokens.at(j), "[") && m_tokens.at(j + 1).kind == Kind::String &&
                           isPunct(m_tokens.at(j + 2), "]")) {
                    // The string token keeps its quotes, so `this["a"]` builds `this["a"]`, which
                    // normalizedIdentifier then turns into `this.a`.
                    identifier += QLatin1Char('[') + m_tokens.at(j + 1).text + QLatin1Char(']');
                    j += 3;
                } else {
                    break;
                }
            }
        }
        // The entry's line is the line of the chain's first token.
        if (!identifier.isEmpty() && isPunct(m_tokens.at(j), "=")) {
            const qsizetype begin = j + 1;
            const qsizetype end = expressionEnd(begin, false);
            if (end > begin)
                objects->append(valueObject(ZWJSTopLevelObjectParser::normalizedIdentifier(identifier),
                                            m_tokens.at(start).line, begin, end));
            return isPunct(m_tokens.at(end), ";") ? end + 1 : std::max(end, begin);
        }
        // Calls, control statements and other expressions are stepped over whole, braces included,
        // so nothing nested inside them is recorded.
        return skipStatement(start);
    }

    qsizetype skipStatement(qsizetype i) const
    {
        const qsizetype end = expressionEnd(i, false);
        if (end == i) // a stray closer or a lone token: step over it
            return i + 1;
        return isPunct(m_tokens.at(end), ";") ? end + 1 : end;
    }

    QString source(qsizetype begin, qsizetype end) const
    {
        // Cuts from the first token's start to the last token's end, so comments and spacing
        // between tokens are kept but nothing around them. end must be greater than begin.
        const qsizetype from = m_tokens.at(begin).begin;
        const qsizetype to = m_tokens.at(end - 1).end;
        return m_text.mid(from, to - from);
    }

    ZWJSTopLevelObject object(const QString& identifier, const QString& type, qsizetype begin, qsizetype end) const
    {
        ZWJSTopLevelObject o;
        o.identifier = identifier;
        o.type = type;
        o.body = source(begin, end);
        o.line = m_tokens.at(begin).line;
        return o;
    }

    // Picks a type from the shape of the value's tokens, checked in order. Strings and
    // substitution-free templates get their decoded contents as the body, without quotes; every
    // other type keeps the source text. Example: `x = -1` is two tokens, "-" and a Number, so it
    // is typed number.
    ZWJSTopLevelObject valueObject(const QString& identifier, int line, qsizetype begin, qsizetype end) const
    {
        ZWJSTopLevelObject o;
        o.identifier = identifier;
        o.line = line;
        o.body = source(begin, end);
        const Token& first = m_tokens.at(begin);
        const Token& last = m_tokens.at(end - 1);
        const qsizetype count = end - begin;
        if (count == 1 && first.kind == Kind::String) {
            o.type = QStringLiteral("string");
            o.body = decodeString(first.text.mid(1, first.text.size() - 2));
        } else if (count == 1 && first.kind == Kind::Template && !first.text.contains(QLatin1String("${"))) {
            o.type = QStringLiteral("string");
            o.body = decodeString(first.text.mid(1, first.text.size() - 2));
        } else if (count == 1 && first.kind == Kind::Number) {
            o.type = QStringLiteral("number");
        } else if (count == 2 && isPunct(first, "-") && last.kind == Kind::Number) {
            o.type = QStringLiteral("number");
        } else if (count == 1 && (isWord(first, "true") || isWord(first, "false"))) {
            o.type = QStringLiteral("boolean");
        } else if (count == 1 && isWord(first, "null")) {
            o.type = QStringLiteral("null");
        } else if (isWord(first, "function") || (isWord(first, "async") && count > 1 && isWord(m_tokens.at(begin + 1), "function"))) {
            o.type = endOfBlockAfter(begin, end) == end ? QStringLiteral("function") : QStringLiteral("expression");
        } else if (isWord(first, "class")) {
            o.type = endOfBlockAfter(begin, end) == end ? QStringLiteral("class") : QStringLiteral("expression");
        } else if (isArrowFunction(begin, end)) {
            o.type = QStringLiteral("function");
        } else if (isPunct(first, "{") && skipBalanced(begin) == end) {
            o.type = QStringLiteral("object");
        } else if (isPunct(first, "[") && skipBalanced(begin) == end) {
            o.type = QStringLiteral("array");
        } else {
            o.type = QStringLiteral("expression");
        }
        return o;
    }

    // The index after the first brace block from `begin` (a function's or class's body).
    qsizetype endOfBlockAfter(qsizetype begin, qsizetype end) const
    {
        // As in readDeclaration, parentheses and brackets are skipped so that a brace inside
        // parameters is not taken as the body. With no brace before end it returns end, which the
        // callers count as the body ending the value.
        qsizetype j = begin;
        while (j < end && !isPunct(m_tokens.at(j), "{")) {
            if (isPunct(m_tokens.at(j), "(") || isPunct(m_tokens.at(j), "["))
                j = skipBalanced(j);
            else
                ++j;
        }
        return j < end ? skipBalanced(j) : end;
    }

    bool isArrowFunction(qsizetype begin, qsizetype end) const
    {
        qsizetype i = begin;
        if (isWord(m_tokens.at(i), "async") && i + 1 < end)
            ++i;
        if (m_tokens.at(i).kind == Kind::Identifier)
            return i + 1 < end && isPunct(m_tokens.at(i + 1), "=>");
        if (isPunct(m_tokens.at(i), "(")) {
            const qsizetype after = skipBalanced(i);
            return after < end && isPunct(m_tokens.at(after), "=>");
        }
        return false;
    }

    // Decodes JavaScript escape sequences in a string's contents. Unknown escapes keep the escaped
    // character, so `\q` gives q and `\'` gives '. A backslash before a line terminator is a
    // continuation and is dropped, with \r\n counting as one. A lone trailing backslash is kept.
    static QString decodeString(const QString& raw)
    {
        QString out;
        out.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
                out.append(c);
                continue;
            }
            const QChar e = raw.at(++i);
            switch (e.unicode()) {
            case 'n': out.append(QLatin1Char('\n')); break;
            case 't': out.append(QLatin1Char('\t')); break;
            case 'r': out.append(QLatin1Char('\r')); break;
            case 'b': out.append(QLatin1Char('\b')); break;
            case 'f': out.append(QLatin1Char('\f')); break;
            case 'v': out.append(QLatin1Char('\v')); break;
            // \0 always gives NUL, whatever digits follow.
            case '0': out.append(QChar(0)); break;
            case '\r':
                if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                break;
            case '\n':
            case 0x2028:
            case 0x2029:
                break;
            // Exactly two hex digits are needed; otherwise only the x is kept and the following
            // characters are copied as they are.
            case 'x': {
                bool ok = false;
                const uint code = raw.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok && i + 2 < raw.size()) {
                    out.append(QChar(code));
                    i += 2;
                } else {
                    out.append(e);
                }
                break;
            }
            case 'u': {
                bool ok = false;
                if (i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('{')) {
                    const qsizetype close = raw.indexOf(QLatin1Char('}'), i + 2);
                    const uint code = close > 0 ? raw.mid(i + 2, close - i - 2).toUInt(&ok, 16) : 0;
                    if (ok && code <= 0x10ffff) {
                        out.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
                        i = close;
                        break;
                    }
                } else {
                    const uint code = raw.mid(i + 1, 4).toUInt(&ok, 16);
                    if (ok && i + 4 < raw.size()) {
                        out.append(QChar(code));
                        i += 4;
                        break;
                    }
                }
                out.append(e);
                break;
            }
            default:
                out.append(e);
            }
        }
        return out;
    }

    const QString& m_text;
    const QVector<Token>& m_tokens;
};

bool parseFailure(ZWError* error, const QString& reason, int line = 0)
{
    // Fills the error with the scripted-plugin domain and code 1, adds a "line" entry only for a
    // positive line, and returns what ZWError::set returns.
    QVariantMap info;
    if (line > 0)
        info.insert(QStringLiteral("line"), line);
    return ZWError::set(error, kQBTScriptedPluginErrorDomain, 1,
                        QStringLiteral("Could not parse JavaScript definition: %1").arg(reason), info);
}

} // namespace

std::optional<QList<ZWJSTopLevelObject>> ZWJSTopLevelObjectParser::parseObjectBodiesFromString(const QString& text,
                                                                                              ZWError* error)
{
    {
        // The engine decides what is valid script. The program is parsed whole before any of it
        // runs, and the leading throw stops it before its first statement.
        QJSEngine engine;
        // A "use strict" directive counts only as a program's first statement. When the text
        // starts with one, it is therefore repeated ahead of the throw, so the engine applies
        // strict-mode syntax rules to the whole text.
        static const QRegularExpression strict(QStringLiteral("^\\s*(['\"])use strict\\1"));
        // The prefix holds no line break, so the engine's line numbers match the text's own lines.
        const QString prefix = strict.match(text).hasMatch() ? QStringLiteral("'use strict';throw 0;") : QStringLiteral("throw 0;");
        const QJSValue result = engine.evaluate(prefix + text);
        // A thrown 0 means everything compiled; any other result is the engine's error object,
        // whose lineNumber gives the line.
        if (!(result.isNumber() && result.toNumber() == 0)) {
            const int line = result.property(QStringLiteral("lineNumber")).toInt();
            QString reason = result.toString();
            if (line > 0)
                reason += QStringLiteral(" (on line %1)").arg(line);
            parseFailure(error, reason, line);
            return std::nullopt;
        }
    }
    QVector<Token> tokens;
    QString failure;
    if (!Scanner(text).scan(&tokens, &failure)) {
        // Scanner failures carry their line only in the message; the error gets no "line" entry.
        parseFailure(error, failure);
        return std::nullopt;
    }
    return StatementReader(text, tokens).read();
}

// Searches from the back, so the last entry for a name wins; a later `this.a = 2` beats an earlier
// `this.a = 1`. Both sides are normalized, so `this['a']` finds `this.a`. type and body may be
// null.
bool ZWJSTopLevelObjectParser::inParsedObjectBodies(const QList<ZWJSTopLevelObject>& bodies, QString* type,
                                                    QString* body, const QString& identifier)
{
    const QString wanted = normalizedIdentifier(identifier);
    for (auto it = bodies.crbegin(); it != bodies.crend(); ++it) {
        if (normalizedIdentifier(it->identifier) != wanted)
            continue;
        if (type)
            *type = it->type;
        if (body)
            *body = it->body;
        return true;
    }
    return false;
}

// Works in two passes: the first drops whitespace outside quotes, and the second rewrites bracket
// access by a quoted name. Example: `this [ 'a' ]` becomes `this['a']`, then `this.a`, while
// `this['a b']` becomes `this["a b"]`.
QString ZWJSTopLevelObjectParser::normalizedIdentifier(const QString& written)
{
    // Spaces go, except inside quotes.
    QString identifier;
    identifier.reserve(written.size());
    QChar quote;
    for (const QChar c : written) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c.isSpace()) {
            continue;
        }
        identifier.append(c);
    }
    QString out;
    out.reserve(identifier.size());
    for (qsizetype i = 0; i < identifier.size(); ++i) {
        const QChar c = identifier.at(i);
        if (c == QLatin1Char('[') && i + 1 < identifier.size() &&
            (identifier.at(i + 1) == QLatin1Char('"') || identifier.at(i + 1) == QLatin1Char('\''))) {
            const QChar quote = identifier.at(i + 1);
            const qsizetype close = identifier.indexOf(quote, i + 2);
            // Unless the matching quote is directly followed by "]", the characters are copied
            // unchanged.
            if (close > 0 && close + 1 < identifier.size() && identifier.at(close + 1) == QLatin1Char(']')) {
                const QString name = identifier.mid(i + 2, close - i - 2);
                // A name counts as plain only if it could be written after a dot: it starts with
                // an identifier start and holds no backslash. So `['1a']` stays bracketed, now
                // with double quotes.
                bool plain = !name.isEmpty() && isIdentifierStart(name.at(0)) && name.at(0) != QLatin1Char('\\');
                for (QChar n : name)
                    plain = plain && isIdentifierPart(n) && n != QLatin1Char('\\');
                out += plain ? QLatin1Char('.') + name : QStringLiteral("[\"") + name + QStringLiteral("\"]");
                i = close + 1;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}
