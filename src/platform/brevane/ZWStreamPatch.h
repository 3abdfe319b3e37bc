#pragma once

#include "TBNArrayList.h"
#include "TBNMutablePatch.h"
#include "ZWStreamNode.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QVariantMap>
#include <memory>

class ZWXSurfacePool;
class ZWJSContainer;
class ZWJSInterpreter;

// Maps each node of a patch to its copy (keyed by the node's identity).
using TBNNodeMapping = QHash<const TBNNode*, TBNNodePtr>;

// A node graph that evaluates: the base of render patches. Besides the node list and published outputs
// of TBNMutablePatch it has published inputs (outputs without a node whose values the caller supplies
// at evaluation), a surface pool it hands to its nodes, the script container it shares with its
// sub-patches, and the evaluation of outputs with a context dictionary.
//
// The evaluation context is a QVariantMap passed by reference. Values that several nodes must change
// together are reference objects inside it (ZWMutableArray, TBNArrayListDictionary).
class ZWStreamPatch : public TBNMutablePatch {
    ZW_OBJECT(ZWStreamPatch, TBNMutablePatch)
public:
    explicit ZWStreamPatch(std::shared_ptr<ZWXSurfacePool> surfacePool = nullptr,
                           std::shared_ptr<ZWJSContainer> sharedJSContainer = nullptr);
    ~ZWStreamPatch() override;

    std::shared_ptr<ZWXSurfacePool> surfacePool() const { return m_surfacePool; }
    void setSurfacePool(std::shared_ptr<ZWXSurfacePool> pool) { m_surfacePool = std::move(pool); }

    // Published inputs. Adding a key again keeps its output and takes the new type.
    TBNOutputPtr addInputBindingWithType(qint64 type, const QString& key);
    void removeInputBinding(const QString& key);
    TBNOutputPtr outputForInputBinding(const QString& key) const;
    qint64 typeOfInputBinding(const QString& key) const;
    QStringList inputBindingKeys() const { return m_inputBindings.keys(); }
    // The key under which `output` is a published input of this patch, or a null string.
    QString inputBindingKeyForOutput(const TBNOutput* output) const;

    // Evaluates `output` and what lies upstream of it. An output that is a published input answers the
    // caller's list for it from kTBNCtxKey_ExternalInputValues (the empty list when there is none).
    TBNArrayListRef evaluateOutput(const TBNOutputPtr& output, QVariantMap& context);
    TBNArrayListRef evaluateNode(const TBNNodePtr& node, qint64 outputIndex, QVariantMap& context);
    // The same without a context of the caller's (an empty one).
    TBNArrayListRef evaluateNode(const TBNNodePtr& node, qint64 outputIndex);
    // A lazy node asks for one upstream output while it is being evaluated; the output is evaluated
    // with the context of that evaluation (an empty one outside an evaluation).
    TBNArrayListRef nodeRequestsEvaluationOfOutput(ZWStreamNode* node, const TBNOutputPtr& output);
    // The context for evaluating a sub-patch inside this patch's evaluation: every key of the given
    // context but the published-input values, which the caller sets for the sub-patch.
    QVariantMap innerContextFromEvalContext(const QVariantMap& context) const;
    // Called by the render caller after the last evaluation of a render; subclasses extend it.
    virtual void cleanupAfterEvalRender();

    qint64 streamSyncMode() const { return m_streamSyncMode; }
    virtual void setStreamSyncMode(qint64 mode) { m_streamSyncMode = mode; }
    bool prefersRenderSpeedToPrecision() const { return m_prefersRenderSpeed; }
    void setPrefersRenderSpeedToPrecision(bool flag) { m_prefersRenderSpeed = flag; }

    // A copy of the graph: every node copied (copyObject), connections among them and to published
    // inputs made again, published outputs bound to the copies, the same pool and script container.
    // Fills `mapping` (when given) with each node and its copy.
    virtual std::shared_ptr<ZWStreamPatch> deepCopyWithAppliedMappingPtr(TBNNodeMapping* mapping) const;

    // Script hooks. Subclasses that run scripts fill them in; the base only hands out the shared
    // container's interpreter, runs no script and logs what it could not do.
    std::shared_ptr<ZWJSContainer> jsContainer() const { return m_jsContainer; }
    void setJSContainer(std::shared_ptr<ZWJSContainer> container) { m_jsContainer = std::move(container); }
    // The interpreter of the script container, or none.
    virtual ZWJSInterpreter* jsInterpreter() const;
    ZWJSInterpreter* interpreter() const { return jsInterpreter(); }
    virtual void _recreateJSSandbox() {}
    virtual void willEnterJSMethodNamed(const QString& methodName, ZWStreamNode* node) {}
    // Runs the method of the node's script; answers whether it ran.
    virtual bool runMethodNamed(const QString& methodName, ZWStreamNode* node, const QVariantList& parameters,
                                QVariant* result);
    // Evaluates script text in the patch's interpreter; an invalid QVariant when nothing ran.
    virtual QVariant executeScript(const QString& script);
    // Reports a script error (type 1 = compile, 3 = run).
    virtual void _logJSError(const QString& error, qint64 type);

    QString description() const override;
    // TBNMutablePatch's keys, then the published inputs and the render setting.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    struct InputBinding {
        qint64 type = 0;
        TBNOutputPtr output;
    };
    TBNOutputPtr mappedOutput(const TBNOutputPtr& output, const ZWStreamPatch& copy, const TBNNodeMapping& mapping) const;

    std::shared_ptr<ZWXSurfacePool> m_surfacePool;
    std::shared_ptr<ZWJSContainer> m_jsContainer;
    QMap<QString, InputBinding> m_inputBindings;
    qint64 m_streamSyncMode = 0;
    bool m_prefersRenderSpeed = false;
    // Nodes being evaluated, innermost last, with their contexts (guards against cycles and serves
    // lazy requests).
    QList<std::pair<const TBNNode*, QVariantMap*>> m_evaluationStack;
};

using ZWStreamPatchPtr = std::shared_ptr<ZWStreamPatch>;
