/*
 * Manages one input's weak link to an output and keeps the output's list of inputs in step on
 * connect, disconnect, destruction and decoding.
 */
#include "TBNInput.h"

#include "TBNOutput.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS(TBNInput, TBNPort)

namespace {
const QString kConnectedOutputKey = QStringLiteral("TBNInput::connectedOutput");
} // namespace

TBNInput::~TBNInput()
{
    // Detaches by raw pointer, since weak_from_this can no longer lock during destruction.
    if (TBNOutputPtr output = m_connected.lock())
        output->detachInput(this);
}

void TBNInput::connectToOutput(const TBNOutputPtr& output)
{
    TBNOutputPtr previous = m_connected.lock();
    // Reconnecting to the same output, or disconnecting when already unconnected, does nothing.
    if (previous == output)
        return;
    if (previous)
        previous->detachInput(this);
    m_connected.reset();
    if (!output)
        return;
    m_connected = output;
    // Requires the input to be owned by a shared_ptr; otherwise the lock yields null.
    output->attachInput(std::static_pointer_cast<TBNInput>(weak_from_this().lock()));
}

void TBNInput::encodeWithCoder(ZWCoder& coder) const
{
    TBNPort::encodeWithCoder(coder);
    if (TBNOutputPtr output = connectedOutput())
        coder.encodeConditionalObject(output, kConnectedOutputKey);
}

bool TBNInput::initWithCoder(ZWCoder& coder)
{
    if (!TBNPort::initWithCoder(coder))
        return false;
    // A conditionally encoded output that was not archived decodes as none, which leaves the input
    // unconnected.
    connectToOutput(coder.decodeObjectOfClass<TBNOutput>(kConnectedOutputKey));
    return true;
}
