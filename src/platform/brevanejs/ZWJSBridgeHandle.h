#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <memory>

class ZWJSBridgeObject;
class ZWJSContext;

// The engine-side anchor of one host object's script object. Scripts own it: it lives while the
// script object can be reached and keeps the host object alive as long; when the engine collects
// the script object it deletes the anchor, which lets go of the host object. The script object's
// functions and properties reach the host object through it.
class ZWJSBridgeHandle : public QObject {
    Q_OBJECT
public:
    ZWJSBridgeHandle(std::shared_ptr<ZWJSContext> context, std::shared_ptr<ZWJSBridgeObject> object);
    ~ZWJSBridgeHandle() override;

    std::shared_ptr<ZWJSBridgeObject> bridgeObject() const { return m_object; }
    // Cuts the link to the host object (the context is being cleared).
    void detach();

    Q_INVOKABLE QJSValue call(const QString& name, const QJSValue& arguments);
    Q_INVOKABLE QJSValue get(const QString& name);
    Q_INVOKABLE void set(const QString& name, const QJSValue& value);

private:
    std::weak_ptr<ZWJSContext> m_context;
    std::shared_ptr<ZWJSBridgeObject> m_object;
};
