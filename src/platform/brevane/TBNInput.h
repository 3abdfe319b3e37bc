#pragma once

#include "TBNPort.h"

#include <memory>

class TBNOutput;
class TBNInput;
using TBNInputPtr = std::shared_ptr<TBNInput>;
using TBNOutputPtr = std::shared_ptr<TBNOutput>;

// An input port: connected to at most one output. Inputs are always made with std::make_shared (the
// output they connect to keeps a weak reference back to them). Neither end of a connection owns the
// other: a connection vanishes when either port is destroyed.
class TBNInput : public TBNPort {
    ZW_OBJECT(TBNInput, TBNPort)
public:
    TBNInput() = default;
    TBNInput(const QString& name, const QString& typeKey) : TBNPort(name, typeKey) {}
    ~TBNInput() override;

    static TBNInputPtr create(const QString& name, const QString& typeKey = QString())
    {
        return std::make_shared<TBNInput>(name, typeKey);
    }

    // Connects to `output`, replacing an earlier connection; none disconnects.
    void connectToOutput(const TBNOutputPtr& output);
    TBNOutputPtr connectedOutput() const { return m_connected.lock(); }
    bool isConnected() const { return connectedOutput() != nullptr; }
    void disconnect() { connectToOutput(nullptr); }

    // The connected output is written conditionally: a connection survives archiving only when the
    // output's node is archived too.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    std::weak_ptr<TBNOutput> m_connected;
};
