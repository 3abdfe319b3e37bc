#include "QBTCodeSyntaxHighlighter.h"

namespace {

QTextCharFormat formatWithColor(const QColor& color, bool bold = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

// The lists are function-local statics built once. "jsx" shares the script list and "json" has
// only its three literals. Any other mode, "xml" and "text" included, gets an empty list, so it
// gets no keyword rules.
QStringList keywordsOfMode(const QString& mode)
{
    static const QStringList script{
        QStringLiteral("break"),  QStringLiteral("case"),   QStringLiteral("catch"),    QStringLiteral("class"),
        QStringLiteral("const"),  QStringLiteral("continue"), QStringLiteral("default"), QStringLiteral("delete"),
        QStringLiteral("do"),     QStringLiteral("else"),   QStringLiteral("export"),   QStringLiteral("extends"),
        QStringLiteral("false"),  QStringLiteral("finally"), QStringLiteral("for"),     QStringLiteral("function"),
        QStringLiteral("if"),     QStringLiteral("import"), QStringLiteral("in"),       QStringLiteral("instanceof"),
        QStringLiteral("let"),    QStringLiteral("new"),    QStringLiteral("null"),     QStringLiteral("return"),
        QStringLiteral("super"),  QStringLiteral("switch"), QStringLiteral("this"),     QStringLiteral("throw"),
        QStringLiteral("true"),   QStringLiteral("try"),    QStringLiteral("typeof"),   QStringLiteral("undefined"),
        QStringLiteral("var"),    QStringLiteral("void"),   QStringLiteral("while"),    QStringLiteral("yield")};
    static const QStringList java{
        QStringLiteral("abstract"), QStringLiteral("boolean"), QStringLiteral("break"),   QStringLiteral("case"),
        QStringLiteral("catch"),    QStringLiteral("char"),    QStringLiteral("class"),   QStringLiteral("double"),
        QStringLiteral("else"),     QStringLiteral("extends"), QStringLiteral("false"),   QStringLiteral("final"),
        QStringLiteral("float"),    QStringLiteral("for"),     QStringLiteral("if"),      QStringLiteral("implements"),
        QStringLiteral("import"),   QStringLiteral("int"),     QStringLiteral("interface"), QStringLiteral("long"),
        QStringLiteral("new"),      QStringLiteral("null"),    QStringLiteral("package"), QStringLiteral("private"),
        QStringLiteral("protected"), QStringLiteral("public"), QStringLiteral("return"),  QStringLiteral("static"),
        QStringLiteral("super"),    QStringLiteral("switch"),  QStringLiteral("this"),    QStringLiteral("throw"),
        QStringLiteral("true"),     QStringLiteral("try"),     QStringLiteral("void"),    QStringLiteral("while")};
    static const QStringList objc{
        QStringLiteral("@interface"), QStringLiteral("@implementation"), QStringLiteral("@end"), QStringLiteral("@property"),
        QStringLiteral("#import"),    QStringLiteral("#include"), QStringLiteral("break"),  QStringLiteral("case"),
        QStringLiteral("char"),       QStringLiteral("const"),    QStringLiteral("double"), QStringLiteral("else"),
        QStringLiteral("float"),      QStringLiteral("for"),      QStringLiteral("id"),     QStringLiteral("if"),
        QStringLiteral("int"),        QStringLiteral("nil"),      QStringLiteral("return"), QStringLiteral("self"),
        QStringLiteral("static"),     QStringLiteral("struct"),   QStringLiteral("super"),  QStringLiteral("void"),
        QStringLiteral("while"),      QStringLiteral("YES"),      QStringLiteral("NO")};
    if (mode == QLatin1String("javascript") || mode == QLatin1String("jsx"))
        return script;
    if (mode == QLatin1String("json"))
        return {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null")};
    if (mode == QLatin1String("java"))
        return java;
    if (mode == QLatin1String("objc"))
        return objc;
    return {};
}

} // namespace

QColor QBTCodeSyntaxHighlighter::keywordColor() { return QColor(0x77, 0x00, 0x88); }
QColor QBTCodeSyntaxHighlighter::stringColor() { return QColor(0xaa, 0x11, 0x11); }
QColor QBTCodeSyntaxHighlighter::commentColor() { return QColor(0xaa, 0x55, 0x00); }

QBTCodeSyntaxHighlighter::QBTCodeSyntaxHighlighter(const QString& mode, QTextDocument* document)
    : QSyntaxHighlighter(document), m_mode(mode)
{
    m_commentFormat = formatWithColor(commentColor());
    const QTextCharFormat number = formatWithColor(QColor(0x11, 0x66, 0x44));
    const QTextCharFormat string = formatWithColor(stringColor());
    const QTextCharFormat keyword = formatWithColor(keywordColor(), true);
    // XML returns early, so none of the keyword, number or C-style comment rules below apply to
    // it. Attribute names take the number format through a lookahead for '=', which leaves the '='
    // itself uncoloured.
    if (mode == QLatin1String("xml")) {
        m_rules.append({QRegularExpression(QStringLiteral("</?[A-Za-z_:!?][\\w:.-]*|/?>|\\?>")), keyword});
        m_rules.append({QRegularExpression(QStringLiteral("\\b[A-Za-z_:][\\w:.-]*(?==)")), number});
        m_rules.append({QRegularExpression(QStringLiteral("\"[^\"]*\"|'[^']*'")), string});
        m_commentStart = QRegularExpression(QStringLiteral("<!--"));
        m_commentEnd = QRegularExpression(QStringLiteral("-->"));
        return;
    }
    // "text" adds no rules and leaves the comment start pattern empty, which highlightBlock takes
    // as meaning there are no block comments.
    if (mode == QLatin1String("text"))
        return;
    for (const QString& word : keywordsOfMode(mode)) {
        const QString escaped = QRegularExpression::escape(word);
        // A word that starts with a letter gets \b on both sides, so "in" is not coloured inside
        // "index". A word starting with '@' or '#' gets only a trailing \b, because a boundary
        // before a non-word character fails at the start of a line.
        const QString pattern = word.front().isLetter() ? QStringLiteral("\\b%1\\b").arg(escaped) : escaped + QStringLiteral("\\b");
        m_rules.append({QRegularExpression(pattern), keyword});
    }
    m_rules.append({QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?([eE][+-]?\\d+)?\\b")), number});
    // The tag rule comes before the string rule, so quoted attribute values inside a JSX tag still
    // take the string colour.
    if (mode == QLatin1String("jsx"))
        m_rules.append({QRegularExpression(QStringLiteral("</?[A-Za-z][\\w.]*|/?>")), keyword});
    m_rules.append({QRegularExpression(QStringLiteral(R"("(\\.|[^"\\])*"|'(\\.|[^'\\])*'|`(\\.|[^`\\])*`)")), string});
    if (mode != QLatin1String("json")) {
        // This rule comes last, so it recolours everything after "//" on the line, keywords and
        // strings included.
        m_rules.append({QRegularExpression(QStringLiteral("//[^\n]*")), m_commentFormat});
        m_commentStart = QRegularExpression(QStringLiteral("/\\*"));
        m_commentEnd = QRegularExpression(QStringLiteral("\\*/"));
    }
}

void QBTCodeSyntaxHighlighter::highlightBlock(const QString& text)
{
    // Later rules win where they overlap earlier ones (a keyword inside a string is a string).
    for (const Rule& rule : std::as_const(m_rules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
        }
    }
    // State 0 means the line ends outside a block comment. It is set first and becomes 1 only when
    // a comment opened here, or carried in, finds no end.
    setCurrentBlockState(0);
    if (m_commentStart.pattern().isEmpty())
        return;
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(m_commentStart);
    while (start >= 0) {
        const QRegularExpressionMatch end = m_commentEnd.match(text, start + (previousBlockState() == 1 && start == 0 ? 0 : 2));
        qsizetype length;
        if (end.hasMatch()) {
            length = end.capturedEnd() - start;
        } else {
            setCurrentBlockState(1);
            length = text.size() - start;
        }
        setFormat(int(start), int(length), m_commentFormat);
        // The search resumes after the painted comment, so several comments on one line are each
        // coloured. An unclosed comment ends the search at the end of the text.
        const QRegularExpressionMatch next = m_commentStart.match(text, start + length);
        start = next.hasMatch() ? next.capturedStart() : -1;
    }
}
