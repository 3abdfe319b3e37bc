#pragma once

#include <QJSValue>
#include <QObject>
#include <memory>

class ZWJSContext;

// Answers the global constructors of the host classes loaded into an interpreter ("new Color(…)"):
// each constructor calls construct() with the index of its class.
class ZWJSConstructorDispatcher : public QObject {
    Q_OBJECT
public:
    explicit ZWJSConstructorDispatcher(std::weak_ptr<ZWJSContext> context) : m_context(std::move(context)) {}

    Q_INVOKABLE QJSValue construct(int classIndex, const QJSValue& arguments);

private:
    std::weak_ptr<ZWJSContext> m_context;
};
