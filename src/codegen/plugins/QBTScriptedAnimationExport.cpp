/*
 * Adapts a scripted animation plug-in to the writer interfaces that trigger code calls. Every
 * method forwards to the QBTScriptedAnimation, whose script supplies the keyframe description and
 * the init, animation, completion and preparation code for a view variable, each of which can be
 * reversed.
 */
#include "QBTScriptedAnimationExport.h"

#include "QBTAppPatch.h"
#include "QBTScriptedAnimation.h"

// Holds a reference, so the animation must outlive this writer.
QBTScriptedAnimationExport::QBTScriptedAnimationExport(QBTScriptedAnimation& animation) : m_animation(animation) {}

ZWObject* QBTScriptedAnimationExport::appPatch() const
{
    return m_animation.appPatch();
}

void QBTScriptedAnimationExport::setAppPatch(ZWObject* appPatch)
{
    // dynamic_cast gives null for an object that is not a QBTAppPatch, so passing such an object
    // clears the animation's graph.
    m_animation.setAppPatch(dynamic_cast<QBTAppPatch*>(appPatch));
}

std::optional<QVariantMap> QBTScriptedAnimationExport::keyframeAnimationDescriptionWithReverse(bool reverse)
{
    return m_animation.keyframeAnimationDescriptionWithReverse(reverse);
}

// The clip is not consulted; only the variable name and the direction reach the script.
std::optional<QString> QBTScriptedAnimationExport::initCodeForClip(QBTClipBaseElement&, const QString& varName,
                                                                   bool reverse)
{
    return m_animation.initCode(varName, reverse);
}

std::optional<QString> QBTScriptedAnimationExport::animationCodeForClip(QBTClipBaseElement&, const QString& varName,
                                                                        bool reverse)
{
    return m_animation.animationCode(varName, reverse);
}

std::optional<QString> QBTScriptedAnimationExport::completionCodeForClip(QBTClipBaseElement&, const QString& varName,
                                                                         bool reverse)
{
    return m_animation.completionCode(varName, reverse);
}

std::optional<QString> QBTScriptedAnimationExport::preparationCodeForClip(QBTClipBaseElement&, const QString& varName,
                                                                          bool reverse)
{
    return m_animation.preparationCode(varName, reverse);
}
