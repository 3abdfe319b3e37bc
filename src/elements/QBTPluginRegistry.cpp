/*
 * Holds the process-wide registry pointer behind shared and setShared, and defines the out-of-line
 * destructors of the plug-in interfaces.
 */
#include "QBTPluginRegistry.h"

namespace {
// Starts null; setShared(nullptr) uninstalls the registry again.
QBTPluginRegistry* g_sharedRegistry = nullptr;
} // namespace

QBTPluginRegistry::~QBTPluginRegistry() = default;
QBTScriptedPluginTraits::~QBTScriptedPluginTraits() = default;
QBTPluginClipInitializing::~QBTPluginClipInitializing() = default;
QBTPluginScriptFunctionRunning::~QBTPluginScriptFunctionRunning() = default;

QBTPluginRegistry* QBTPluginRegistry::shared()
{
    return g_sharedRegistry;
}

void QBTPluginRegistry::setShared(QBTPluginRegistry* registry)
{
    g_sharedRegistry = registry;
}
