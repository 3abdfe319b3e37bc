/*
 * Keeps one process-wide maker in a function-local static: install replaces it, and make calls it
 * with the exporter, giving none when the exporter is null or no maker is installed.
 */
#include "QBTPluginExporterObjects.h"

#include "QBTScriptedPluginInstanceContainer.h"

namespace {
QBTPluginExporterObjects::Maker& installedMaker()
{
    static QBTPluginExporterObjects::Maker maker;
    return maker;
}
} // namespace

void QBTPluginExporterObjects::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<QBTPluginExporterObjectFactory> QBTPluginExporterObjects::make(QBTAppExporter* exporter,
                                                                             ZWObject* fileOwner)
{
    const Maker& maker = installedMaker();
    if (!exporter || !maker)
        return nullptr;
    return maker(*exporter, fileOwner);
}
