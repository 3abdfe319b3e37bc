/*
 * Looks up an element's attributes by local name and namespace with a linear scan, chooses between
 * the two spellings of href, and finds the element's place among its siblings through the parent's
 * child list and the element's stored index.
 */
#include "ZWSVGElement.h"

const QString ZWSVGElement::kSVGNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString ZWSVGElement::kXLinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");

QString ZWSVGElement::attribute(const QString& name) const
{
    return attribute(QString(), name);
}

bool ZWSVGElement::hasAttribute(const QString& name) const
{
    return hasAttribute(QString(), name);
}

// Returns the first attribute that matches both name and namespace. The one-argument forms pass an
// empty namespace, so they match only attributes without one.
QString ZWSVGElement::attribute(const QString& namespaceUri, const QString& name) const
{
    for (const Attribute& a : m_attributes) {
        if (a.name == name && a.namespaceUri == namespaceUri)
            return a.value;
    }
    return QString(QLatin1String(""));
}

bool ZWSVGElement::hasAttribute(const QString& namespaceUri, const QString& name) const
{
    for (const Attribute& a : m_attributes) {
        if (a.name == name && a.namespaceUri == namespaceUri)
            return true;
    }
    return false;
}

QString ZWSVGElement::href() const
{
    // A plain href wins whenever it is present, even when its value is empty.
    if (hasAttribute(QStringLiteral("href")))
        return attribute(QStringLiteral("href"));
    return attribute(kXLinkNamespace, QStringLiteral("href"));
}

ZWSVGElement* ZWSVGElement::previousSibling() const
{
    return m_parent && m_index > 0 ? m_parent->m_children[size_t(m_index - 1)].get() : nullptr;
}

bool ZWSVGElement::isLastChild() const
{
    return !m_parent || m_index + 1 == m_parent->childCount();
}
