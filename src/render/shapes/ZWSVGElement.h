#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One element of a parsed SVG document: its local name, attributes, children and the style
// declarations that apply to it (from its style attribute and from the document's style sheets).
// Elements are owned by their parent; the document owns the root.
class ZWSVGElement {
public:
    static const QString kSVGNamespace;
    static const QString kXLinkNamespace;

    const QString& localName() const { return m_localName; }
    const QString& namespaceUri() const { return m_namespaceUri; }
    // Whether the element is SVG's: in the SVG namespace, or in none (files that omit it).
    bool isSVG() const { return m_namespaceUri.isEmpty() || m_namespaceUri == kSVGNamespace; }

    // The value of an attribute without a namespace; an empty text when absent.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // The value of a namespaced attribute ("href" in the XLink namespace).
    QString attribute(const QString& namespaceUri, const QString& name) const;
    bool hasAttribute(const QString& namespaceUri, const QString& name) const;
    // "href", or "xlink:href" of older files.
    QString href() const;
    // The names of the "class" attribute, without repeats.
    const QStringList& classes() const { return m_classes; }
    bool hasClass(const QString& name) const { return m_classSet.contains(name); }

    ZWSVGElement* parent() const { return m_parent; }
    qsizetype childCount() const { return qsizetype(m_children.size()); }
    ZWSVGElement* childAt(qsizetype index) const { return m_children[size_t(index)].get(); }
    // The element before this one among its parent's children, or null.
    ZWSVGElement* previousSibling() const;
    bool isLastChild() const;
    // The text directly inside the element (character data and CDATA sections).
    const QString& text() const { return m_text; }

    // The value each style property is declared with for this element by its style attribute and the
    // style sheets, after the cascade: important declarations of the style attribute, then important
    // ones of the sheets, then the style attribute's, then the sheets' (by specificity, then order).
    // Presentation attributes come after all of these (see ZWSVGDocument::specifiedValue).
    const QHash<QString, QString>& declaredValues() const { return m_declared; }

private:
    friend class ZWSVGDocument;
    struct Attribute {
        QString namespaceUri;
        QString name;
        QString value;
    };

    QString m_localName;
    QString m_namespaceUri;
    QList<Attribute> m_attributes;
    QStringList m_classes;
    QSet<QString> m_classSet;
    ZWSVGElement* m_parent = nullptr;
    qsizetype m_index = 0; // among the parent's children
    std::vector<std::unique_ptr<ZWSVGElement>> m_children;
    QString m_text;
    QHash<QString, QString> m_declared;
};
