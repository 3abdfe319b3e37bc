#pragma once

#include "GlyvexInput.h"
#include "GlyvexNode.h"
#include "ZWObject.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <memory>
#include <vector>

class ZWKeyedUnarchiverDelegate;

// An effect tree: nodes whose connections end at the root input; the node connected to the root
// input renders the tree's result. A tree also carries published metadata (a dictionary of property-list
// values, for example "patternSize" as "{276, 276}").
//
// Trees are read from and written to ".torvix" files (docs/torvix-format.md) and archive through the
// keyed archiver; their nodes archive as objects of their registered classes.
class GlyvexTree : public ZWObject {
    ZW_OBJECT(GlyvexTree, ZWObject)
public:
    GlyvexTree();
    ~GlyvexTree() override;
    GlyvexTree(const GlyvexTree&) = delete;
    GlyvexTree& operator=(const GlyvexTree&) = delete;

    static std::shared_ptr<GlyvexTree> create() { return std::make_shared<GlyvexTree>(); }

    // treeFromDotTorvixXMLData:unarchiverDelegate: — the tree of a whole ".torvix" file, or none (with
    // `error` filled) for data that is not a valid tree. The delegate, when given, is asked for a
    // replacement of node kinds this program does not know (as the keyed unarchiver asks about
    // classes); without one, or when it answers none, the file is refused.
    static std::shared_ptr<GlyvexTree> treeFromDotTorvixXMLData(const QByteArray& data,
                                                                ZWKeyedUnarchiverDelegate* delegate,
                                                                ZWError* error = nullptr);
    // The tree as a ".torvix" file; empty (with `error` filled) when the metadata holds a value the
    // format cannot carry.
    QByteArray dotTorvixXMLData(ZWError* error = nullptr) const;

    // The file of the effect template `name` among the application's resources ("torvix" files in
    // the resource folder's "torvix" folder), and the tree read from it.
    static QString templateResourcePath(const QString& name);
    static std::shared_ptr<GlyvexTree> treeFromTemplateResource(const QString& name, ZWError* error = nullptr);

    // The root input (owned by the tree, no owner node) and the node connected to it.
    std::shared_ptr<GlyvexInput> rootInput() const;
    std::shared_ptr<GlyvexNode> rootNode() const { return m_rootInput->connectedNode(); }

    // The nodes in the order they were added.
    QList<std::shared_ptr<GlyvexNode>> allNodes() const { return m_nodes; }
    // Adds a node (once) and makes this its tree.
    void addNode(const std::shared_ptr<GlyvexNode>& node);
    // Removes a node and every connection to it.
    void removeNode(const std::shared_ptr<GlyvexNode>& node);
    // The first node of that name, or none.
    std::shared_ptr<GlyvexNode> nodeNamed(const QString& name) const;

    // The whole effect as one ARB fragment program (GlyvexFragmentProgram), or a null string when the
    // tree cannot be one (a blur, no root).
    QString arbFragProgRepresentation() const;

    QVariantMap publishedMetadata() const { return m_metadata; }
    // An invalid value removes the key.
    void setMetadataValue(const QVariant& value, const QString& key);

    // Both answer a tree of their own: new nodes with the same names, parameters and connections, and
    // the metadata. deepCopy also copies objects held in the metadata. Nodes outside allNodes that the
    // root input reaches are copied too (into the copy's allNodes, after the others).
    std::shared_ptr<GlyvexTree> copy() const;
    std::shared_ptr<GlyvexTree> deepCopy() const;
    ZWObjectPtr copyObject() const override { return copy(); }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    QString description() const override;

    // allNodes followed by every other node upstream of them or of the root input (what copies, archives
    // and files hold).
    QList<std::shared_ptr<GlyvexNode>> allNodesWithUpstream() const;

    // Every node the root input reaches, upstream nodes first (each once); false when a connection loop
    // is met.
    bool nodesInRenderOrder(QList<std::shared_ptr<GlyvexNode>>& order) const;

    // Whether every node of the tree works pixel by pixel (GlyvexNode::worksPixelByPixel), so that a part
    // of a render (GlyvexKMMultipassRender::kmRenderTreePart) equals that part of the whole render.
    bool worksPixelByPixel() const;

    // Everything that decides what the tree renders, written over `out` as numbers: the kind and the
    // parameters (values and published names) of every node and how they are connected. Equal numbers
    // render the same pixels from the same inputs, however the tree was edited (nodes and parameters are
    // changed in place, without telling the tree). Reusing `out` allocates nothing once it is large
    // enough, so a caller may take it on every render.
    void renderFingerprint(std::vector<quint64>& out) const;

private:
    std::shared_ptr<GlyvexTree> copyWithMetadata(bool deep) const;

    std::unique_ptr<GlyvexInput> m_rootInput;
    QList<std::shared_ptr<GlyvexNode>> m_nodes;
    QVariantMap m_metadata;
};

using GlyvexTreePtr = std::shared_ptr<GlyvexTree>;
