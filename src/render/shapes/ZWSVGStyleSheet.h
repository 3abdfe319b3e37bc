#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class ZWSVGElement;

// The style sheets of an SVG document's <style> elements, read as a browser reads CSS 2.1 selectors:
// type and universal selectors, "#id", ".class", attribute tests ("[a]", "[a=v]", "[a~=v]",
// "[a|=v]", and "^=", "$=", "*="), the pseudo-classes ":first-child", ":last-child", ":only-child"
// and ":root", and the combinators " ", ">", "+" and "~", in comma-separated lists. Pseudo-classes of
// interaction (":hover" and the like), other pseudo-classes and pseudo-elements never match an
// element of a static drawing. A selector that cannot be parsed drops its whole rule, as CSS says;
// at-rules are skipped.
//
// Rules are indexed by the id, class or type of their rightmost compound selector, so an element is
// tested only against the rules that can match it, and selectors are matched right to left without
// retrying what cannot succeed (a failed descendant or sibling step ends the search where no other
// ancestor or sibling could help).
class ZWSVGStyleSheet {
public:
    struct Declaration {
        QString value;
        bool important = false;
    };
    using Declarations = QHash<QString, Declaration>;

    // One declaration list ("fill: red; stroke-width: 2 !important"): property names lower-case,
    // values trimmed, "!important" taken off the value and kept as a flag. A later declaration of a
    // property replaces an earlier one unless the earlier one is important and the later one not.
    static Declarations parseDeclarations(QStringView text);

    void addSheet(QStringView css);
    bool isEmpty() const { return m_selectors.empty(); }

    // The declarations of the rules that match `element`: the winning value of every property, from
    // the normal and from the important declarations apart (by specificity, then by order in the
    // sheets). Every test of a compound selector against an element costs one step of `budget`;
    // false (the declarations incomplete) when it runs out.
    bool declarationsFor(const ZWSVGElement* element, Declarations* normal, Declarations* important,
                         qint64* budget) const;

private:
    struct AttributeTest {
        QString name;
        char op = 0; // 0: present; '=', '~', '|', '^', '$', '*'
        QString value;
    };
    struct Compound {
        QString type; // empty: any
        QStringList ids;
        QStringList classes;
        std::vector<AttributeTest> attributes;
        bool firstChild = false, lastChild = false, root = false;
        bool never = false; // a pseudo-class or pseudo-element no element of a drawing has
    };
    struct Selector {
        std::vector<Compound> compounds; // left to right
        std::vector<char> combinators;   // between compounds i and i + 1: ' ', '>', '+', '~'
        quint32 specificity = 0;
        int block = 0; // index of the rule's declarations
        int order = 0;
    };
    enum class Match { Matched, RetryLaterSibling, RetryDescendant, Failed };

    static bool parseSelector(QStringView text, Selector* selector);
    static bool compoundMatches(const Compound& compound, const ZWSVGElement* element);
    Match match(const Selector& selector, size_t compound, const ZWSVGElement* element, qint64* budget) const;
    void addRule(QStringView prelude, QStringView body);

    std::vector<Selector> m_selectors;
    std::vector<Declarations> m_blocks;
    QHash<QString, std::vector<int>> m_byId, m_byClass, m_byType;
    std::vector<int> m_universal;
    int m_nextOrder = 0;
};
