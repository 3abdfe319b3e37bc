#pragma once

#include "QBTPluginInstanceHolder.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "ZWObject.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTAppPatch;
class QBTScriptedPluginInstanceContainer;

// The animation plug-in of a triggered animation (kept in the animation's properties under
// "scriptedAnimation"): it draws nothing, it only answers the export's questions, a keyframe description
// or the code placed around a view animation. It owns one plug-in instance, whose script object is
// "animation<n>" (a new number from one counter of the process at every attachment: creation, decoding,
// copying). The instance runs only once a graph was set (setAppPatch, or the "appPatch" property the
// triggers pane writes before showing the plug-in's panel): the animation answers no graph of its own.
//
// Script interface (each called with the reverse flag as a boolean): keyframeAnimationDescription(reverse),
// writeIOSCodeForInit / writeIOSCodeForPreparation / writeIOSCodeForAnimation / writeIOSCodeForCompletion
// (view variable expression, reverse).
//
// Main thread only.
class QBTScriptedAnimation : public ZWObject,
                             public QBTScriptedPluginInstanceOwner,
                             public QBTScriptedPluginInstanceOwnerNaming {
    ZW_OBJECT(QBTScriptedAnimation, ZWObject)
public:
    static const QString kNameKey;           // "QBT::name"
    static const QString kPluginInstanceKey; // "QBT::pluginInstance"

    QBTScriptedAnimation();
    ~QBTScriptedAnimation() override;

    static QString pluginHostClassId();
    static void defineProperties(ZWClassInfo& info);

    bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin);
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;
    void _setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance);

    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return m_instance.get(); }
    QString name() const override { return m_name; }
    void setName(const QString& name) { m_name = name; }
    void setAppPatch(QBTAppPatch* appPatch);
    QBTAppPatch* appPatch() const;

    // The keyframe description ({"initialTransform", "repeatCount", "keyframes"}), or none: no function,
    // a value JSON cannot hold, or a value that is not a map (logged with its kind).
    std::optional<QVariantMap> keyframeAnimationDescriptionWithReverse(bool reverse);
    // The iOS code functions; none when absent or throwing (silently).
    std::optional<QString> initCode(const QString& varName, bool reverse);
    std::optional<QString> preparationCode(const QString& varName, bool reverse);
    std::optional<QString> animationCode(const QString& varName, bool reverse);
    std::optional<QString> completionCode(const QString& varName, bool reverse);

private:
    // The graph as a property value (neither archived nor copied).
    ZWObjectPtr appPatchObject() const;
    void setAppPatchObject(const ZWObjectPtr& object);
    std::optional<QString> callCodeFunction(const QString& function, const QString& varName, bool reverse);

    QBTPluginInstanceHolder m_instance{*this, QStringLiteral("animation")};
    QString m_name;
};

using QBTScriptedAnimationPtr = std::shared_ptr<QBTScriptedAnimation>;
