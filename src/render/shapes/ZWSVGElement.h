#pragma once

#include <QHash>
#include <QList>
#include <QString>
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

    ZWSVGElement* parent() const { return m_parent; }
    qsizetype childCount() const { return qsizetype(m_children.size()); }
    ZWSVGElement* childAt(qsizetype index) const { return m_children[size_t(index)].get(); }
    // The text directly inside the element (character data and CDATA sections).
    const QString& text() const { return m_text; }

    // The element's own declarations: its style attribute, and the matching style-sheet rules.
    const QHash<QString, QString>& styleDeclarations() const { return m_style; }
    const QHash<QString, QString>& sheetDeclarations() const { return m_sheet; }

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
    ZWSVGElement* m_parent = nullptr;
    std::vector<std::unique_ptr<ZWSVGElement>> m_children;
    QString m_text;
    QHash<QString, QString> m_style;
    QHash<QString, QString> m_sheet;
};
