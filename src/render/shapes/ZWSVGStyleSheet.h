#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

// The style sheets of an SVG document's <style> elements, as far as shape styles need them: rules
// whose selectors are simple (a type, "#id", ".class" and "*", combined without combinators), in a
// comma-separated list. Rules with any other selector, and at-rules, are skipped. Declarations are
// ordered by selector specificity, then by their order in the sheets.
class ZWSVGStyleSheet {
public:
    // One declaration list ("fill: red; stroke-width: 2"): property names lower-case, values trimmed,
    // "!important" dropped. Later declarations of a property replace earlier ones.
    static QHash<QString, QString> parseDeclarations(QStringView text);

    void addSheet(QStringView css);
    bool isEmpty() const { return m_rules.isEmpty(); }

    // The declarations that apply to an element of this type, id and classes.
    QHash<QString, QString> declarationsFor(const QString& type, const QString& id, const QStringList& classes) const;

private:
    struct Selector {
        QString type; // empty: any
        QString id;
        QStringList classes;
        int specificity = 0;
    };
    struct Rule {
        Selector selector;
        QHash<QString, QString> declarations;
        int order = 0;
    };
    static bool parseSelector(QStringView text, Selector* selector);

    QList<Rule> m_rules;
    int m_nextOrder = 0;
};
