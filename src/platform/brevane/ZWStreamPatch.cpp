/*
 * Evaluates a node graph by pulling. evaluateNode evaluates each connected upstream output
 * depth-first, then asks the node for its result list. Patch input bindings are outputs owned by
 * no node; their lists come from the context's external input values. A stack of the nodes being
 * evaluated, each with its context, detects cycles and gives lazy nodes the right context when
 * they pull inputs. Deep copies rebuild nodes, ports and connections through a mapping from
 * original nodes to copies. The script entry points only log and fail.
 */
#include "ZWStreamPatch.h"

#include "TBNArrayListDictionary.h"
#include "ZWCoder.h"
#include "ZWJSContainer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(ZWStreamPatch, TBNMutablePatch)

namespace {
const QString kInputBindingsKey = QStringLiteral("ZWStreamPatch::inputBindings");
const QString kRenderSpeedKey = QStringLiteral("ZWStreamPatch::prefersRenderSpeedToPrecision");
const QString kSyncModeKey = QStringLiteral("ZWStreamPatch::streamSyncMode");
// Field names inside each archived binding map.
const QString kBindingKey = QStringLiteral("key");
const QString kBindingType = QStringLiteral("type");
const QString kBindingOutput = QStringLiteral("output");

// The context key of the CPU (2D canvas) render path: the destination bitmap.
const QString kCanvas2DRenderDestinationKey = QStringLiteral("canvas2DRenderDestination");

// Keeps a node on the evaluation stack for the length of its evaluation.
class EvaluationScope {
public:
    // Pushes on construction and pops in the destructor, so every exit from evaluateNode, early
    // returns and exceptions included, restores the stack. Scopes nest strictly, so removeLast
    // always pops this scope's own entry.
    EvaluationScope(QList<std::pair<const TBNNode*, QVariantMap*>>& stack, const TBNNode* node, QVariantMap* context)
        : m_stack(stack)
    {
        m_stack.append({node, context});
    }
    ~EvaluationScope() { m_stack.removeLast(); }
    // Copying is deleted because a copy would pop the stack a second time.
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    // Held by reference, so the stack must outlive the scope.
    QList<std::pair<const TBNNode*, QVariantMap*>>& m_stack;
};
} // namespace

// The surface pool and script container are shared, and deep copies share them too.
ZWStreamPatch::ZWStreamPatch(std::shared_ptr<ZWXSurfacePool> surfacePool, std::shared_ptr<ZWJSContainer> sharedJSContainer)
    : m_surfacePool(std::move(surfacePool)), m_jsContainer(std::move(sharedJSContainer))
{
}

ZWStreamPatch::~ZWStreamPatch() = default;

TBNOutputPtr ZWStreamPatch::addInputBindingWithType(qint64 type, const QString& key)
{
    // operator[] makes a default binding for a new key. Re-adding an existing key changes only its
    // type and keeps its output, so downstream connections survive.
    InputBinding& binding = m_inputBindings[key];
    binding.type = type;
    if (!binding.output)
        binding.output = TBNOutput::create(key);
    return binding.output;
}

void ZWStreamPatch::removeInputBinding(const QString& key)
{
    const auto it = m_inputBindings.constFind(key);
    if (it == m_inputBindings.constEnd())
        return;
    // Disconnecting first ensures no node input stays connected to an output the patch no longer
    // lists.
    if (it->output)
        it->output->disconnectAllInputs();
    m_inputBindings.remove(key);
}

TBNOutputPtr ZWStreamPatch::outputForInputBinding(const QString& key) const
{
    const auto it = m_inputBindings.constFind(key);
    return it == m_inputBindings.constEnd() ? nullptr : it->output;
}

qint64 ZWStreamPatch::typeOfInputBinding(const QString& key) const
{
    // An unknown key answers the type of a default-constructed InputBinding.
    return m_inputBindings.value(key).type;
}

QString ZWStreamPatch::inputBindingKeyForOutput(const TBNOutput* output) const
{
    if (!output)
        return QString();
    // The scan is linear over the bindings. A null string means the output is not a binding; an
    // empty key still counts as found.
    for (auto it = m_inputBindings.constBegin(); it != m_inputBindings.constEnd(); ++it) {
        if (it->output.get() == output)
            return it.key();
    }
    return QString();
}

TBNArrayListRef ZWStreamPatch::evaluateOutput(const TBNOutputPtr& output, QVariantMap& context)
{
    if (!output)
        return TBNEmptyArrayList();
    const QString key = inputBindingKeyForOutput(output.get());
    // A binding's list comes only from the context's external input values. A missing dictionary
    // or key gives the empty list.
    if (!key.isNull()) {
        auto values = ZWObjectFromVariant<TBNArrayListDictionary>(context.value(kTBNCtxKey_ExternalInputValues));
        TBNArrayListRef list = values ? values->arrayListForKey(key) : nullptr;
        return list ? list : TBNEmptyArrayList();
    }
    TBNNode* owner = output->owner();
    // weak_from_this turns the raw owner pointer into shared ownership for the call. The lock
    // fails when the owner is not held by a shared_ptr or is being destroyed.
    TBNNodePtr node = owner ? std::dynamic_pointer_cast<TBNNode>(owner->weak_from_this().lock()) : nullptr;
    if (!node) {
        ZWLog(QStringLiteral("** %@: output '%@' belongs to no node"), ZW_METHOD_NAME, output->name());
        return TBNEmptyArrayList();
    }
    return evaluateNode(node, node->indexOfOutput(output.get()), context);
}

TBNArrayListRef ZWStreamPatch::evaluateNode(const TBNNodePtr& node, qint64 outputIndex)
{
    // Runs with a fresh, empty context that is discarded afterwards.
    QVariantMap context;
    return evaluateNode(node, outputIndex, context);
}

TBNArrayListRef ZWStreamPatch::evaluateNode(const TBNNodePtr& node, qint64 outputIndex, QVariantMap& context)
{
    auto streamNode = std::dynamic_pointer_cast<ZWStreamNode>(node);
    if (!streamNode)
        return TBNEmptyArrayList();
    // A node already on the stack is upstream of itself. For A→B→A, evaluating A pushes A,
    // evaluating B pushes B, and B's input from A finds A here. That input gets the empty list,
    // while B and A still finish.
    for (const auto& entry : std::as_const(m_evaluationStack)) {
        if (entry.first == node.get()) {
            ZWLog(QStringLiteral("** %@: node '%@' is upstream of itself; the cycle is not evaluated"), ZW_METHOD_NAME,
                  node->name());
            return TBNEmptyArrayList();
        }
    }
    // The push comes after the cycle check, so a node never finds its own entry.
    EvaluationScope scope(m_evaluationStack, node.get(), &context);

    // The answer is read once, so willEvaluate and didEvaluate stay paired even if it changes
    // during the step.
    const bool prePost = streamNode->wantsPreAndPostEvaluation();
    if (prePost)
        streamNode->willEvaluateWithContext(context);

    TBNArrayListRef result;
    const ZWObjectPtr destination = ZWObjectFromVariant<ZWObject>(context.value(kCanvas2DRenderDestinationKey));
    // When the context carries a destination, inputs are not evaluated at all; the node must draw
    // from its own state or pull lazily.
    if (destination) {
        ZWObjectPtr drawn = streamNode->renderInCairoBitmap(destination, {}, context);
        // The drawn object becomes a one-element list; no object gives the empty list.
        result = drawn ? TBNArrayListCreateWithObject(ZWVariant(drawn)) : TBNEmptyArrayList();
    } else {
        QList<TBNArrayListRef> inputLists;
        const QList<TBNInputPtr>& inputs = streamNode->inputs();
        inputLists.reserve(inputs.size());
        // A lazy node gets one empty list per input and pulls what it needs through
        // nodeRequestsEvaluationOfOutput.
        const bool lazy = streamNode->wantsLazyEvaluationOfInputs();
        for (const TBNInputPtr& input : inputs) {
            TBNOutputPtr upstream = lazy ? nullptr : input->connectedOutput();
            // Inputs are evaluated in port order with the same context map. Changes an upstream
            // node makes to the context are seen by later inputs and by this node.
            inputLists.append(upstream ? evaluateOutput(upstream, context) : TBNEmptyArrayList());
        }
        result = streamNode->evaluateOutputAtIndex(outputIndex, inputLists, context);
    }

    if (prePost)
        streamNode->didEvaluateWithContext(context);
    // A null result is normalised, so callers always get a list.
    return result ? result : TBNEmptyArrayList();
}

TBNArrayListRef ZWStreamPatch::nodeRequestsEvaluationOfOutput(ZWStreamNode* node, const TBNOutputPtr& output)
{
    QVariantMap* context = nullptr;
    // The search runs from the innermost entry, so a node on the stack more than once gets its
    // most recent context.
    for (auto it = m_evaluationStack.crbegin(); it != m_evaluationStack.crend(); ++it) {
        if (it->first == node) {
            context = it->second;
            break;
        }
    }
    // A node that is not on the stack falls back to the innermost context. With an empty stack, a
    // local empty context is used.
    if (!context && !m_evaluationStack.isEmpty())
        context = m_evaluationStack.last().second;
    if (context)
        return evaluateOutput(output, *context);
    QVariantMap empty;
    return evaluateOutput(output, empty);
}

QVariantMap ZWStreamPatch::innerContextFromEvalContext(const QVariantMap& context) const
{
    // Works on a copy, so the caller's context keeps its external input values.
    QVariantMap inner = context;
    inner.remove(kTBNCtxKey_ExternalInputValues);
    return inner;
}

void ZWStreamPatch::cleanupAfterEvalRender()
{
}

TBNOutputPtr ZWStreamPatch::mappedOutput(const TBNOutputPtr& output, const ZWStreamPatch& copy,
                                         const TBNNodeMapping& mapping) const
{
    // Binding outputs map to the copy's binding of the same key. Node outputs map to the same
    // index on the mapped node. Null means unconnected or not copied.
    if (!output)
        return nullptr;
    const QString key = inputBindingKeyForOutput(output.get());
    if (!key.isNull())
        return copy.outputForInputBinding(key);
    const TBNNode* owner = output->owner();
    const TBNNodePtr mapped = owner ? mapping.value(owner) : nullptr;
    return mapped ? mapped->outputAtIndex(owner->indexOfOutput(output.get())) : nullptr;
}

std::shared_ptr<ZWStreamPatch> ZWStreamPatch::deepCopyWithAppliedMappingPtr(TBNNodeMapping* mappingOut) const
{
    // classInfo().create() makes an object of this object's own class, so subclasses copy as
    // themselves.
    auto copy = std::dynamic_pointer_cast<ZWStreamPatch>(classInfo().create());
    if (!copy) {
        ZWLog(QStringLiteral("** %@: cannot make a %@"), ZW_METHOD_NAME, className());
        return nullptr;
    }
    copy->setName(name());
    copy->setGlobalScaleFactor(globalScaleFactor());
    copy->m_surfacePool = m_surfacePool;
    copy->m_jsContainer = m_jsContainer;
    copy->m_streamSyncMode = m_streamSyncMode;
    copy->m_prefersRenderSpeed = m_prefersRenderSpeed;
    // The copy's bindings get new outputs; none are shared with the original.
    for (auto it = m_inputBindings.constBegin(); it != m_inputBindings.constEnd(); ++it)
        copy->addInputBindingWithType(it->type, it.key());

    TBNNodeMapping mapping;
    // First pass: copy every node and record the mapping before any connection is made, because
    // connections may point to nodes later in the list.
    for (const TBNNodePtr& node : allNodes()) {
        auto nodeCopy = std::dynamic_pointer_cast<TBNNode>(node->copyObject());
        if (!nodeCopy) {
            ZWLog(QStringLiteral("** %@: node '%@' (%@) cannot be copied; the copy goes without it"), ZW_METHOD_NAME,
                  node->name(), node->className());
            continue;
        }
        // A copy has the ports its class makes; ports the original gained later are added alike so
        // that every connection can be made again.
        if (nodeCopy->inputs().size() < node->inputs().size()) {
            QList<TBNInputPtr> inputs = nodeCopy->inputs();
            // For example, an original with 5 inputs and a copy with 3 gets inputs 4 and 5 made
            // with the original's names and type keys.
            for (qint64 i = inputs.size(); i < node->inputs().size(); ++i)
                inputs.append(TBNInput::create(node->inputs().at(i)->name(), node->inputs().at(i)->typeKey()));
            nodeCopy->_setInputs(inputs);
        }
        if (nodeCopy->outputs().size() < node->outputs().size()) {
            QList<TBNOutputPtr> outputs = nodeCopy->outputs();
            for (qint64 i = outputs.size(); i < node->outputs().size(); ++i)
                outputs.append(TBNOutput::create(node->outputs().at(i)->name(), node->outputs().at(i)->typeKey()));
            nodeCopy->_setOutputs(outputs);
        }
        nodeCopy->setCenterPoint(node->centerPoint());
        mapping.insert(node.get(), nodeCopy);
        copy->appendNodeUnchecked(nodeCopy);
    }

    // Second pass: reconnect each input to the mapped upstream output. Inputs whose target did not
    // map stay unconnected.
    for (const TBNNodePtr& node : allNodes()) {
        const TBNNodePtr nodeCopy = mapping.value(node.get());
        if (!nodeCopy)
            continue;
        for (qint64 i = 0; i < node->inputs().size(); ++i) {
            const TBNOutputPtr target = mappedOutput(node->inputs().at(i)->connectedOutput(), *copy, mapping);
            if (target)
                nodeCopy->inputAtIndex(i)->connectToOutput(target);
        }
    }
    // Output bindings whose node output cannot be mapped are left out of the copy.
    for (const QString& key : outputBindingKeys()) {
        if (const TBNOutputPtr target = mappedOutput(nodeOutputForOutputBinding(key), *copy, mapping))
            copy->setOutputBinding(target, key);
    }
    // The mapping lets the caller translate its own references from original nodes to copies.
    if (mappingOut)
        *mappingOut = mapping;
    return copy;
}

ZWJSInterpreter* ZWStreamPatch::jsInterpreter() const
{
    return m_jsContainer ? m_jsContainer->interpreter() : nullptr;
}

bool ZWStreamPatch::runMethodNamed(const QString& methodName, ZWStreamNode* node, const QVariantList&, QVariant* result)
{
    ZWLog(QStringLiteral("** %@: patch '%@' has no script interpreter; '%@' of node '%@' not run"), ZW_METHOD_NAME, name(),
          methodName, node ? node->name() : QString());
    // The result is cleared, so callers never read a stale value after a false return.
    if (result)
        *result = QVariant();
    return false;
}

QVariant ZWStreamPatch::executeScript(const QString&)
{
    ZWLog(QStringLiteral("** %@: patch '%@' has no script interpreter; script not run"), ZW_METHOD_NAME, name());
    return QVariant();
}

void ZWStreamPatch::_logJSError(const QString& error, qint64 type)
{
    ZWLog(QStringLiteral("** patch '%@': script error (type %ld): %@"), name(), type, error);
}

QString ZWStreamPatch::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p '%@', %ld nodes, interface in/out %ld/%ld>"), className(),
                    static_cast<const void*>(this), name(), static_cast<qint64>(allNodes().size()),
                    static_cast<qint64>(m_inputBindings.size()), static_cast<qint64>(outputBindingKeys().size()));
}

void ZWStreamPatch::encodeWithCoder(ZWCoder& coder) const
{
    TBNMutablePatch::encodeWithCoder(coder);
    QVariantList bindings;
    // Bindings are written in hash iteration order, so the list order carries no meaning. Each map
    // holds the key, the type and the output object.
    for (auto it = m_inputBindings.constBegin(); it != m_inputBindings.constEnd(); ++it) {
        bindings.append(QVariantMap{{kBindingKey, it.key()},
                                    {kBindingType, it->type},
                                    {kBindingOutput, ZWVariant(it->output)}});
    }
    coder.encodeValue(bindings, kInputBindingsKey);
    coder.encodeBool(m_prefersRenderSpeed, kRenderSpeedKey);
    coder.encodeInt64(m_streamSyncMode, kSyncModeKey);
}

bool ZWStreamPatch::initWithCoder(ZWCoder& coder)
{
    if (!TBNMutablePatch::initWithCoder(coder))
        return false;
    const QVariantList bindings = coder.decodeList(kInputBindingsKey);
    for (const QVariant& entry : bindings) {
        const QVariantMap map = entry.toMap();
        const QString key = map.value(kBindingKey).toString();
        // Entries with an empty key are skipped. A missing output is replaced by a fresh one named
        // after the key.
        if (key.isEmpty())
            continue;
        InputBinding binding;
        binding.type = map.value(kBindingType).toLongLong();
        binding.output = ZWObjectFromVariant<TBNOutput>(map.value(kBindingOutput));
        if (!binding.output)
            binding.output = TBNOutput::create(key);
        const auto existing = m_inputBindings.constFind(key);
        // A key already bound to a different output has that output's inputs disconnected before
        // the binding is replaced.
        if (existing != m_inputBindings.constEnd() && existing->output != binding.output)
            existing->output->disconnectAllInputs();
        m_inputBindings.insert(key, binding);
    }
    m_prefersRenderSpeed = coder.decodeBool(kRenderSpeedKey);
    m_streamSyncMode = coder.decodeInt64(kSyncModeKey);
    // Success also depends on the coder's failure state after every read, not only on the base
    // decode.
    return !coder.hasFailed();
}
