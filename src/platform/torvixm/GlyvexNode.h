#pragma once

#include "GlyvexImage.h"
#include "GlyvexInput.h"
#include "GlyvexOutput.h"
#include "GlyvexParameter.h"
#include "ZWObject.h"

#include <QList>
#include <memory>
#include <vector>

class GlyvexRenderPass;
class GlyvexTree;

// A node of an effect tree: a name, typed inputs and outputs, and named parameters. Each kind of node
// is a subclass registered with the class registry under its class name, which is also the kind
// written into ".torvix" files; a subclass makes its ports and parameters in its constructor.
//
// Nodes are always held by shared pointers: the ports they answer keep them alive.
class GlyvexNode : public ZWObject {
    ZW_OBJECT(GlyvexNode, ZWObject)
public:
    GlyvexNode();
    ~GlyvexNode() override;
    GlyvexNode(const GlyvexNode&) = delete;
    GlyvexNode& operator=(const GlyvexNode&) = delete;

    // initWithName:tree: — a new node of the class named `className` (a registered node kind), its
    // name set and its tree noted (the node is not added to the tree). Null for an unknown kind.
    template <class T> static std::shared_ptr<T> createWithName(const QString& name, const std::shared_ptr<GlyvexTree>& tree = nullptr)
    {
        auto node = std::make_shared<T>();
        node->setName(name);
        node->setTree(tree);
        return node;
    }

    // The shared pointer that holds the node (null for a node not held by one).
    std::shared_ptr<GlyvexNode> sharedNode() const;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The tree the node belongs to (not owned); none once the tree is gone.
    std::shared_ptr<GlyvexTree> tree() const { return m_tree.lock(); }
    void setTree(const std::shared_ptr<GlyvexTree>& tree) { m_tree = tree; }

    QList<std::shared_ptr<GlyvexInput>> inputs() const;
    QList<std::shared_ptr<GlyvexOutput>> outputs() const;
    std::shared_ptr<GlyvexInput> inputNamed(const QString& name) const;
    std::shared_ptr<GlyvexOutput> outputNamed(const QString& name) const;
    const std::vector<std::unique_ptr<GlyvexInput>>& inputPorts() const { return m_inputs; }
    const std::vector<std::unique_ptr<GlyvexOutput>>& outputPorts() const { return m_outputs; }

    // The parameter of that name, or null. Parameters live as long as their node.
    GlyvexParameter* parameterNamed(const QString& name);
    const GlyvexParameter* parameterNamed(const QString& name) const;
    const std::vector<GlyvexParameter>& parameters() const { return m_parameters; }

    // --- rendering (see GlyvexKMMultipassRender)
    // A result that needs no pixel work (a view of an input texture, an input passed on), or null when
    // the node must render. `inputs` holds the images of the inputs in order (null: not connected).
    virtual GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const;
    // Renders every pixel of `target` (the pass's size). Answers false when the node cannot render.
    virtual bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const;
    // Whether each pixel of the result depends only on the same pixel of the inputs (and the
    // parameters), so that rendering a part of the image gives that part of the whole image. No for
    // every node kind that does not say otherwise.
    virtual bool worksPixelByPixel() const { return false; }

    // The node's effect as fragment-program instructions (see GlyvexFragmentProgram): reads the
    // registers named in `inputRegisters` (one per input, empty when unconnected) and writes
    // `resultRegister`. Answers false for a node that is no per-pixel program (a blur).
    virtual bool appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                       const QString& resultRegister, int& nextTemporary) const;

    // --- archiving and copying
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // A new node of the same kind with the name and the parameters (values and published names); the
    // copy has no connections and no tree.
    ZWObjectPtr copyObject() const override;
    std::shared_ptr<GlyvexNode> copyNode() const;

    QString description() const override;

protected:
    void addInput(const QString& name, GlyvexPortType type = GlyvexPortType::Image);
    void addOutput(const QString& name, GlyvexPortType type = GlyvexPortType::Image);
    void addParameter(const GlyvexParameter& parameter);

private:
    QString m_name;
    std::weak_ptr<GlyvexTree> m_tree;
    std::vector<std::unique_ptr<GlyvexInput>> m_inputs;
    std::vector<std::unique_ptr<GlyvexOutput>> m_outputs;
    std::vector<GlyvexParameter> m_parameters;
};

using GlyvexNodePtr = std::shared_ptr<GlyvexNode>;
