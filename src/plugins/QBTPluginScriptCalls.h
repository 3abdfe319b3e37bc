#pragma once

#include "ZWError.h"

#include <QString>
#include <QVariant>
#include <memory>

class QBTScriptedPluginInstanceContainer;
class ZWJSValue;

// Calls into the script object of a plug-in instance, for the project objects that own one (effects,
// painters, animations).

// The script object's property `key`, or none (no instance, no graph, no script object).
std::shared_ptr<ZWJSValue> QBTPluginScriptProperty(QBTScriptedPluginInstanceContainer* instance, const QString& key);

// Calls the script object's function `name` with `arguments` inside the instance's enter and exit. None
// when there is no such function (`failed` false) or when it threw (`failed` true, `error` filled).
std::shared_ptr<ZWJSValue> QBTPluginCallScriptFunction(QBTScriptedPluginInstanceContainer* instance,
                                                       const QString& name, const QVariantList& arguments,
                                                       ZWError* error = nullptr, bool* failed = nullptr);

// A code hook's answer as text: a null string for none, undefined and null.
QString QBTPluginScriptText(const std::shared_ptr<ZWJSValue>& value);
