#pragma once

#include <QList>
#include <QSet>
#include <memory>

class TBNNode;
using TBNNodePtr = std::shared_ptr<TBNNode>;

// The nodes a frame update changed: a set that keeps its nodes in the order they were first added, so
// that what callers do with them (marking layers for render, posting notifications) happens in a fixed
// order. One set may be shared by every layer a frame update reaches.
class VivuNodeSet {
public:
    // Adds the node; answers whether it was new. None is ignored.
    bool insert(const TBNNodePtr& node);
    bool contains(const TBNNode* node) const { return m_members.contains(node); }
    qsizetype size() const { return m_nodes.size(); }
    bool isEmpty() const { return m_nodes.isEmpty(); }
    void clear();

    const QList<TBNNodePtr>& nodes() const { return m_nodes; }
    QList<TBNNodePtr>::const_iterator begin() const { return m_nodes.cbegin(); }
    QList<TBNNodePtr>::const_iterator end() const { return m_nodes.cend(); }

private:
    QList<TBNNodePtr> m_nodes;
    QSet<const TBNNode*> m_members;
};
