/*
 * Ties a scripted plug-in instance to the project object that owns it. newInstanceOfPlugin builds
 * instances only from scripted plug-ins, attach moves ownership, names and refreshes, and decoding
 * goes through attach, so a loaded instance gets a new numbered name whenever the holder has a
 * prefix. Ownership is cleared on detach or destruction only if it still points at this owner.
 */
#include "QBTPluginInstanceHolder.h"

#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QHash>

const QString QBTPluginInstanceHolder::kNameKey = QStringLiteral("QBT::name");
const QString QBTPluginInstanceHolder::kPluginInstanceKey = QStringLiteral("QBT::pluginInstance");

namespace {

// The next number of each root-name prefix (main thread only, like the holders).
qint64 takeNextInstanceNumber(const QString& prefix)
{
    // Numbers start at 0 for each prefix and only grow: the first attachment under prefix P is
    // named "P0", the next "P1".
    static QHash<QString, qint64> numbers;
    return numbers[prefix]++;
}

} // namespace

QBTPluginInstanceHolder::QBTPluginInstanceHolder(ZWObject& owner, QString scriptNamePrefix)
    : m_owner(owner), m_prefix(std::move(scriptNamePrefix))
{
}

QBTPluginInstanceHolder::~QBTPluginInstanceHolder()
{
    // An instance already taken by another owner keeps that owner.
    if (m_instance && m_instance->owner() == &m_owner)
        m_instance->setOwner(nullptr);
}

std::shared_ptr<QBTScriptedPluginInstanceContainer>
QBTPluginInstanceHolder::newInstanceOfPlugin(const ZWObjectPtr& plugin, const QString& method)
{
    const auto scripted = std::dynamic_pointer_cast<QBTScriptedPlugin>(plugin);
    if (!scripted) {
        ZWLog(QStringLiteral("** %s: invalid plugin: %@"), method, plugin ? plugin->description() : QString());
        return nullptr;
    }
    return QBTScriptedPluginInstanceContainer::makeWithPlugin(scripted);
}

bool QBTPluginInstanceHolder::attach(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance,
                                     const QString& nameInJSRoot)
{
    if (m_instance && m_instance != instance && m_instance->owner() == &m_owner)
        m_instance->setOwner(nullptr);
    m_instance = instance;
    if (!m_instance)
        return false;
    m_instance->setOwner(&m_owner);
    if (!nameInJSRoot.isEmpty())
        m_instance->setNameInJSRoot(nameInJSRoot);
    else if (!m_prefix.isEmpty())
        m_instance->setNameInJSRoot(m_prefix + QString::number(takeNextInstanceNumber(m_prefix)));
    m_instance->refresh();
    return true;
}

std::shared_ptr<QBTScriptedPluginInstanceContainer> QBTPluginInstanceHolder::copiedInstance() const
{
    return m_instance ? std::static_pointer_cast<QBTScriptedPluginInstanceContainer>(m_instance->copyObject()) : nullptr;
}

void QBTPluginInstanceHolder::encodeWithName(ZWCoder& coder, const QString& name) const
{
    // A null name is written as the empty text, so the key is always present.
    coder.encodeString(name.isNull() ? QStringLiteral("") : name, kNameKey);
    coder.encodeObject(m_instance, kPluginInstanceKey);
}

void QBTPluginInstanceHolder::decodeWithName(ZWCoder& coder, QString& name)
{
    name = coder.decodeString(kNameKey);
    if (auto instance = coder.decodeObjectOfClass<QBTScriptedPluginInstanceContainer>(kPluginInstanceKey))
        attach(instance);
}
