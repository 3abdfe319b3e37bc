#include "TBNOutput.h"

#include "TBNInput.h"

ZW_DEFINE_CLASS(TBNOutput, TBNPort)

TBNOutput::~TBNOutput() = default;

QList<TBNInputPtr> TBNOutput::connectedInputs() const
{
    QList<TBNInputPtr> out;
    out.reserve(m_inputs.size());
    for (const auto& weak : m_inputs) {
        if (TBNInputPtr input = weak.lock())
            out.append(input);
    }
    return out;
}

void TBNOutput::disconnectAllInputs()
{
    const QList<TBNInputPtr> inputs = connectedInputs();
    for (const TBNInputPtr& input : inputs)
        input->disconnect();
    m_inputs.clear();
}

void TBNOutput::attachInput(const std::shared_ptr<TBNInput>& input)
{
    // Drop entries of inputs that no longer exist while we are here.
    m_inputs.removeIf([](const std::weak_ptr<TBNInput>& w) { return w.expired(); });
    if (input)
        m_inputs.append(input);
}

void TBNOutput::detachInput(const TBNInput* input)
{
    m_inputs.removeIf([input](const std::weak_ptr<TBNInput>& w) {
        // While an input is being destroyed its weak references have already expired.
        TBNInputPtr locked = w.lock();
        return !locked || locked.get() == input;
    });
}
