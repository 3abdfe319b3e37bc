#pragma once

#include "ZWObject.h"

#include <QString>
#include <memory>

class QBTScriptedPluginInstanceContainer;
class ZWCoder;

// The plug-in instance a project object owns (an image effect, a shape painter, an animation, a
// scripted element): it checks the plug-in at creation, takes ownership of the instance, gives its script
// object a root name "<prefix><n>" when the holder has a prefix (a new number from one counter of the
// process per prefix, at every attachment), refreshes it, archives it, copies it and lets it go when the
// owner goes. An owner of another naming gives the root name at attachment.
//
// Main thread only.
class QBTPluginInstanceHolder {
public:
    static const QString kNameKey;           // "QBT::name"
    static const QString kPluginInstanceKey; // "QBT::pluginInstance"

    // `owner` outlives the holder (it is the holder's owner); an empty prefix names nothing.
    QBTPluginInstanceHolder(ZWObject& owner, QString scriptNamePrefix);
    ~QBTPluginInstanceHolder();
    QBTPluginInstanceHolder(const QBTPluginInstanceHolder&) = delete;
    QBTPluginInstanceHolder& operator=(const QBTPluginInstanceHolder&) = delete;

    const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance() const { return m_instance; }
    QBTScriptedPluginInstanceContainer* get() const { return m_instance.get(); }
    QBTScriptedPluginInstanceContainer* operator->() const { return m_instance.get(); }
    QBTScriptedPluginInstanceContainer& operator*() const { return *m_instance; }
    explicit operator bool() const { return m_instance != nullptr; }

    // A new instance of `plugin`; none, logged under `method`, for anything but a scripted plug-in.
    static std::shared_ptr<QBTScriptedPluginInstanceContainer> newInstanceOfPlugin(const ZWObjectPtr& plugin,
                                                                                  const QString& method);
    // Lets the previous instance go (when this owner still owns it), then owns, names and refreshes
    // `instance`: a root name given here wins over the prefix's. Answers whether there is one.
    bool attach(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance,
                const QString& nameInJSRoot = QString());
    // A copy of the instance for a copy of the owner (none without one).
    std::shared_ptr<QBTScriptedPluginInstanceContainer> copiedInstance() const;

    // "QBT::name" (always, the empty text for none) and "QBT::pluginInstance".
    void encodeWithName(ZWCoder& coder, const QString& name) const;
    // Reads the name and attaches the archived instance, if any.
    void decodeWithName(ZWCoder& coder, QString& name);

private:
    ZWObject& m_owner;
    QString m_prefix;
    std::shared_ptr<QBTScriptedPluginInstanceContainer> m_instance;
};
