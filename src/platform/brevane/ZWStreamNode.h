#pragma once

#include "TBNArrayList.h"
#include "TBNNode.h"

#include <QList>
#include <QVariantMap>

class ZWStreamPatch;

// The base of render nodes: a node of a stream patch that the patch evaluates output by output.
//
// Evaluation (driven by ZWStreamPatch::evaluateNode): the patch evaluates the node's connected inputs
// first (unless the node wants lazy evaluation), calls willEvaluateWithContext / didEvaluateWithContext
// around the step when the node wants them, and asks evaluateOutputAtIndex for the result list. On the
// CPU path (a context carrying "canvas2DRenderDestination") the patch calls renderInCairoBitmap instead,
// with no input lists, and wraps its answer in a result list.
//
// Create nodes with create<T>(…) so that setInitialState runs once the object is complete; copies and
// decoded nodes run it too.
class ZWStreamNode : public TBNNode {
    ZW_OBJECT(ZWStreamNode, TBNNode)
public:
    explicit ZWStreamNode(const QString& name = QString()) : TBNNode(name) {}

    template <class T, class... A> static std::shared_ptr<T> create(A&&... args)
    {
        auto node = std::make_shared<T>(std::forward<A>(args)...);
        node->setInitialState();
        return node;
    }

    // Scene tag: identifies the node in a document; 0 means none. Copies keep it.
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // The owner as a stream patch, or none.
    ZWStreamPatch* streamPatch() const;

    // Hook run when the node is made, copied or decoded; the base does nothing.
    virtual void setInitialState() {}

    // Connection type codes of the ports (render nodes answer 4096 for image tiles, 1 for transform
    // values); the base answers 0.
    virtual qint64 typeOfInputAtIndex(qint64 index) const { return 0; }
    virtual qint64 typeOfOutputAtIndex(qint64 index) const { return 0; }

    // NO makes a node answer the empty list; the base answers YES.
    virtual bool canEvalWithContext(const QVariantMap& context) const { return true; }
    // One evaluation step: the result list of output `index` from the input result lists (one per
    // input, empty for unconnected inputs and for lazy nodes). The base answers the empty list.
    virtual TBNArrayListRef evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                                  QVariantMap& context);
    // YES: the patch evaluates no input before the step; the node asks for what it needs through
    // ZWStreamPatch::nodeRequestsEvaluationOfOutput.
    virtual bool wantsLazyEvaluationOfInputs() const { return false; }
    virtual bool wantsPreAndPostEvaluation() const { return false; }
    virtual void willEvaluateWithContext(QVariantMap& context) {}
    virtual void didEvaluateWithContext(QVariantMap& context) {}

    // The CPU (2D canvas) path: draw into the destination bitmap (a ZWCairoBitmap) and answer what the
    // node produced, or none. The base draws nothing and answers none.
    virtual bool supportsCanvas2DRendering() const { return false; }
    virtual ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                            QVariantMap& context);

    // Class-level answers; render nodes override them.
    virtual bool usesTransientState() const { return false; }
    virtual QString packageIdentifier() const { return className(); }

    QString description() const override;
    // The base copy keeps the name and the tag.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    qint64 m_tag = 0;
};

using ZWStreamNodePtr = std::shared_ptr<ZWStreamNode>;
