#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours source text of one editor mode: "javascript", "json", "jsx", "java", "objc", "xml" or
// "text" (no colours). Keywords, strings, numbers and comments (tags, attribute names and comments
// for "xml"); block comments may span lines.
class QBTCodeSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    QBTCodeSyntaxHighlighter(const QString& mode, QTextDocument* document);

    QString mode() const { return m_mode; }

    // The colours the formats use (tests compare pixels against them).
    static QColor keywordColor();
    static QColor stringColor();
    static QColor commentColor();

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QString m_mode;
    QList<Rule> m_rules;
    QRegularExpression m_commentStart;
    QRegularExpression m_commentEnd;
    QTextCharFormat m_commentFormat;
};
