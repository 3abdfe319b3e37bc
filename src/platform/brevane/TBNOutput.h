#pragma once

#include "TBNPort.h"

#include <QList>
#include <memory>

class TBNInput;
class TBNOutput;
using TBNInputPtr = std::shared_ptr<TBNInput>;
using TBNOutputPtr = std::shared_ptr<TBNOutput>;

// An output port: any number of inputs may connect to it (see TBNInput::connectToOutput).
class TBNOutput : public TBNPort {
    ZW_OBJECT(TBNOutput, TBNPort)
public:
    TBNOutput() = default;
    TBNOutput(const QString& name, const QString& typeKey) : TBNPort(name, typeKey) {}
    ~TBNOutput() override;

    static TBNOutputPtr create(const QString& name, const QString& typeKey = QString())
    {
        return std::make_shared<TBNOutput>(name, typeKey);
    }

    // The connected inputs in the order they were connected.
    QList<TBNInputPtr> connectedInputs() const;
    bool hasConnectedInputs() const { return !connectedInputs().isEmpty(); }
    // Disconnects every input connected to this output.
    void disconnectAllInputs();

private:
    friend class TBNInput;
    void attachInput(const std::shared_ptr<TBNInput>& input);
    void detachInput(const TBNInput* input);

    QList<std::weak_ptr<TBNInput>> m_inputs;
};
