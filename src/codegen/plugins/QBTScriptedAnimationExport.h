#pragma once

#include "QBTExportWriter.h"
#include "QBTInteractionNeighbours.h"

class QBTScriptedAnimation;

// The writer of an animation plug-in's instance: what the trigger code asks of it, answered by the
// plug-in's script.
class QBTScriptedAnimationExport : public QBTExportWriter, public QBTScriptedAnimationCode {
public:
    using Model = QBTScriptedAnimation;
    explicit QBTScriptedAnimationExport(QBTScriptedAnimation& animation);

    ZWObject* appPatch() const override;
    // Only a project graph is taken.
    void setAppPatch(ZWObject* appPatch) override;
    std::optional<QVariantMap> keyframeAnimationDescriptionWithReverse(bool reverse) override;
    std::optional<QString> initCodeForClip(QBTClipBaseElement& clip, const QString& varName, bool reverse) override;
    std::optional<QString> animationCodeForClip(QBTClipBaseElement& clip, const QString& varName, bool reverse) override;
    std::optional<QString> completionCodeForClip(QBTClipBaseElement& clip, const QString& varName,
                                                 bool reverse) override;
    std::optional<QString> preparationCodeForClip(QBTClipBaseElement& clip, const QString& varName,
                                                  bool reverse) override;

private:
    QBTScriptedAnimation& m_animation;
};
