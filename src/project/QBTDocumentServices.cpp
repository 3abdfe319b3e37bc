/*
 * Holds three process-wide hooks: the preview renderer factory, the export font check and the
 * project plug-in loader. Each lives in a function-local static behind its own accessor, so it is
 * built on first use. Setters move a new function in, replacing the old one. Getters return a
 * reference to the stored function, which is empty until something sets it.
 */
#include "QBTDocumentServices.h"

namespace {
QBTDocumentServices::PreviewRendererFactory& rendererFactory()
{
    static QBTDocumentServices::PreviewRendererFactory factory;
    return factory;
}
QBTDocumentServices::ExportFontCheck& fontCheck()
{
    static QBTDocumentServices::ExportFontCheck check;
    return check;
}
} // namespace

void QBTDocumentServices::setPreviewRendererFactory(PreviewRendererFactory factory)
{
    rendererFactory() = std::move(factory);
}

const QBTDocumentServices::PreviewRendererFactory& QBTDocumentServices::previewRendererFactory()
{
    return rendererFactory();
}

void QBTDocumentServices::setExportFontCheck(ExportFontCheck check)
{
    fontCheck() = std::move(check);
}

const QBTDocumentServices::ExportFontCheck& QBTDocumentServices::exportFontCheck()
{
    return fontCheck();
}

namespace {
QBTDocumentServices::ProjectPluginLoader& pluginLoader()
{
    static QBTDocumentServices::ProjectPluginLoader loader;
    return loader;
}
} // namespace

void QBTDocumentServices::setProjectPluginLoader(ProjectPluginLoader loader)
{
    pluginLoader() = std::move(loader);
}

const QBTDocumentServices::ProjectPluginLoader& QBTDocumentServices::projectPluginLoader()
{
    // The reference stays valid for the life of the process, but a later setProjectPluginLoader
    // changes what it holds.
    return pluginLoader();
}
