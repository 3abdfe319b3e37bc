/*
 * Gives project objects their names for messages and routes plug-in script alerts. The export sink
 * lives in one function-local static. ExportScope moves the current sink into itself and installs
 * its own, then puts the saved one back when it is destroyed, so nested scopes must end in the
 * reverse order of their creation.
 */
#include "QBTPluginScriptServices.h"

#include "QBTClipBaseElement.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "TBNNode.h"
#include "ZWObject.h"
#include "ZWPrompter.h"

namespace {
QBTPluginScriptAlerts::WarningSink& exportSink()
{
    // Empty until an ExportScope installs a sink; show() tests it before calling it.
    static QBTPluginScriptAlerts::WarningSink sink;
    return sink;
}
} // namespace

QString QBTPluginProjectObjectName(const ZWObject* object)
{
    if (!object)
        return QStringLiteral("(null)");
    // The checks run in this order, so an object's own naming interface wins over a node's or an
    // element's name, and anything else falls back to its description.
    if (const auto* naming = dynamic_cast<const QBTScriptedPluginInstanceOwnerNaming*>(object))
        return naming->name();
    if (const auto* node = dynamic_cast<const TBNNode*>(object))
        return node->name();
    // An element whose plug-in object (a painter, an effect) exports it.
    if (const auto* element = dynamic_cast<const QBTClipBaseElement*>(object))
        return element->name();
    return object->description();
}

void QBTPluginScriptAlerts::show(const QString& messageText, const QString& informativeText)
{
    if (exportSink()) {
        QString warning = messageText;
        if (!informativeText.isEmpty())
            warning += QStringLiteral(": ") + informativeText;
        exportSink()(warning);
    }
    // The alert is raised whether or not a sink also received the text.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Warning, messageText, informativeText, {QStringLiteral("Ok")});
}

// The previous sink is moved out before the new one goes in, so the destructor can restore exactly
// what was there.
QBTPluginScriptAlerts::ExportScope::ExportScope(WarningSink sink) : m_previous(std::move(exportSink()))
{
    exportSink() = std::move(sink);
}

QBTPluginScriptAlerts::ExportScope::~ExportScope()
{
    exportSink() = std::move(m_previous);
}
