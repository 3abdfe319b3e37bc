// The triggered animations of QBTIOSInteractionWriter: entering the screen and scroll-trigger guides,
// fades, slides and animation plug-ins.
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTIOSInteractionWriterPrivate.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionNeighbours.h"
#include "QBTPluginRegistry.h"
#include "QBTScreenGuide.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <cmath>

namespace {

// A number of a plug-in's description as the generated code takes it.
QString numberText(const QVariant& value, const QString& missing)
{
    // An invalid or null value yields the caller's fallback text. Numbers are formatted with
    // VivuStringFromKMFloat, and any other value is written as its string form. For example, a
    // keyframe without "relativeStartTime" writes "0.0".
    if (!value.isValid() || value.isNull())
        return missing;
    return ZWVariantIsNumber(value) ? VivuStringFromKMFloat(value.toDouble()) : value.toString();
}

} // namespace

// Produces three pieces of generated text. The initializer sets each element's starting state,
// didAppear runs the enter-screen animations, and onScroll runs a scroll-trigger animation when
// the scroll crosses its guide. Each output is assigned only when its pointer is non-null, and it
// is empty when there are no such steps.
void QBTIOSInteractionWriter::writeTriggers(QString* didAppear, QString* onScroll, QString* initializer,
                                            const QBTFragment* fragment, const QString& varName)
{
    QString initText;
    QString didAppearText;
    QString onScrollText;

    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeEnterScreen)) {
        QString values;
        // Each enter-screen step gets an extra 0.25 added to its own start delay. Its starting
        // values are collected for the initializer so the element already sits in its
        // pre-animation state before the didAppear block plays.
        const QString block = writeAnimationCode(*event, &values, false, 0.25, fragment, varName);
        initText += values;
        didAppearText += VivuIndentedString(block, 4);
    }

    // Without a fragment, the guide list is empty, so every scroll step is skipped by the index
    // check below. That is why fragment is only dereferenced after the check.
    const QList<QBTScreenGuidePtr> guides = fragment ? fragment->scrollTriggerGuides() : QList<QBTScreenGuidePtr>();
    const QStringList guideNames = fragment ? QBTScrollTriggerGuideCodeNames(*fragment) : QStringList();
    // A horizontal layout compares x coordinates; otherwise y is used.
    const QString axis = fragment && fragment->layoutIsHorizontal() ? QStringLiteral("x") : QStringLiteral("y");
    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeScrollTrigger)) {
        const qsizetype index = QBTScrollTriggerGuideIndexForStep(guides, event);
        if (index < 0)
            continue;
        // The guide's position is taken for the default screen format and converted to device
        // units. For example, a guide at 600 with a scale of 0.5 compares the offset against 300.
        const double position = guides[index]->computedPositionForScreenFormat(fragment->defaultScreenFormat()) *
                                m_exporter.fragmentPatchPixelsToDeviceUnitsScale();
        const QString guideName = guideNames.value(index);
        QString forwardValues;
        QString backwardValues;
        // Both directions are written with no extra delay: forward plays when scrolling past the
        // guide, backward when scrolling back.
        const QString forward = writeAnimationCode(*event, &forwardValues, false, 0, fragment, varName);
        const QString backward = writeAnimationCode(*event, &backwardValues, true, 0, fragment, varName);
        // The starting state depends on the current offset. Before the guide, forward's start
        // values are used; otherwise backward's start values are used, which equal forward's end
        // state. So an element that is already past the guide starts shown.
        initText += ZWFormat(QStringLiteral("if (self.scrollView.contentOffset.%@ < %@) {\n%@} else {\n%@}\n"), axis,
                             VivuStringFromKMFloat(position), VivuIndentedString(forwardValues, 4),
                             VivuIndentedString(backwardValues, 4));
        // Forward fires only on the scroll step where the old origin is before the guide's
        // "<name>Pos" and the new one is at or past it. It therefore plays once per crossing, not
        // on every scroll update.
        onScrollText += ZWFormat(QStringLiteral("    if (newBounds.origin.%@ >= %@Pos && oldBounds.origin.%@ < %@Pos) {\n%@    }\n"),
                                 axis, guideName, axis, guideName, VivuIndentedString(forward, 8));
        // The backward test compares against MIN(scrollMaxPos, <name>Pos), while the forward test
        // uses the plain position.
        onScrollText += ZWFormat(QStringLiteral("     else if (newBounds.origin.%@ < MIN(scrollMaxPos, %@Pos) && oldBounds.origin.%@ >= MIN(scrollMaxPos, %@Pos)) {\n%@    }\n\n"),
                                 axis, guideName, axis, guideName, VivuIndentedString(backward, 8));
    }

    if (didAppear)
        *didAppear = didAppearText;
    if (onScroll)
        *onScroll = onScrollText;
    if (initializer)
        *initializer = initText;
}

// Returns one UIView animation block, preceded by any preparation code. The starting state is not
// part of the result; it is appended to *valueInitializer when that pointer is non-null. The delay
// is startDelay plus the step's own delay; for example, an enter-screen step with a start delay of
// 0.5 waits 0.75.
QString QBTIOSInteractionWriter::writeAnimationCode(const QBTInteractEventDescriptor& event, QString* valueInitializer,
                                                    bool reverse, double startDelay, const QBTFragment* fragment,
                                                    const QString& varName)
{
    const QVariantMap properties = event.animationProperties();
    const double duration = QBTAnimationDuration(properties);
    const double delay = startDelay + QBTAnimationStartDelay(properties);
    const QString animationId = event.animationId();

    QString initial;
    QString animation;
    QString completion;
    QString preparation;
    bool keyframes = false;
    if (animationId.startsWith(QStringLiteral("fade"))) {
        // A fade-in not played in reverse starts at alpha 0.0 and animates to 1.0. Any other fade
        // id swaps the two values, and reverse swaps them again; for example, a reversed fade-out
        // goes from 0.0 to 1.0.
        const bool reversed = animationId == kQBTAnimateAction_FadeIn ? reverse : !reverse;
        initial = ZWFormat(QStringLiteral("self.%@.alpha = %@;\n"), varName, reversed ? QStringLiteral("1.0") : QStringLiteral("0.0"));
        animation = ZWFormat(QStringLiteral("self.%@.alpha = %@;\n"), varName, reversed ? QStringLiteral("0.0") : QStringLiteral("1.0"));
    } else if (animationId.startsWith(QStringLiteral("slide"))) {
        // A slide-in not played in reverse starts off-screen and animates to the identity
        // transform. Other slide ids and reverse swap the two states, just as for fades.
        const bool reversed = animationId == kQBTAnimateAction_SlideIn ? reverse : !reverse;
        const QString identity = ZWFormat(QStringLiteral("self.%@.transform = CGAffineTransformIdentity;\n"), varName);
        const QString direction = properties.value(kQBTAnimateActionPropertyKey_Direction).toString();
        QString offsetLine;
        // The offset moves the frame one point past the view's edge. For example, with a view
        // width of 320 and a frame x of 20, "right" gives offset 301 and a new x of 321. Any
        // direction other than right, left or bottom, including a missing one, slides from the
        // top.
        if (direction == kQBTAnimateActionPropertyValueId_Right)
            offsetLine = QStringLiteral("offset.x = self.view.frame.size.width + 1 - frame.origin.x;\n");
        else if (direction == kQBTAnimateActionPropertyValueId_Left)
            offsetLine = QStringLiteral("offset.x = -frame.origin.x - frame.size.width - 1;\n");
        else if (direction == kQBTAnimateActionPropertyValueId_Bottom)
            offsetLine = QStringLiteral("offset.y = self.view.frame.size.height + 1 - frame.origin.y;\n");
        else
            offsetLine = QStringLiteral("offset.y = -frame.origin.y - frame.size.height - 1;\n");
        // The translation is computed at run time from the element's layer frame. Wrapping it in
        // its own brace scope lets several of these blocks declare offset and frame in one method.
        const QString offset =
            ZWFormat(QStringLiteral("{\n    CGPoint offset = CGPointZero;\n    CGRect frame = self.%@.layer.frame;\n%@"
                                    "    self.%@.transform = CGAffineTransformMakeTranslation(offset.x, offset.y);\n}\n"),
                     varName, VivuIndentedString(offsetLine, 4), varName);
        initial = reversed ? identity : offset;
        animation = reversed ? offset : identity;
    } else if (animationId.startsWith(QStringLiteral("custom_"))) {
        // The plug-in name is the text after "custom_". If the registry, the plug-in, the stored
        // scripted instance or its writer is missing, nothing is set, and the block animates
        // nothing.
        const QString pluginName = animationId.mid(QStringLiteral("custom_").size());
        QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        const ZWObjectPtr plugin = registry ? registry->animationPluginNamed(pluginName) : nullptr;
        const ZWObjectPtr instance =
            plugin ? ZWObjectFromVariant<ZWObject>(properties.value(kQBTAnimateActionPropertyKey_ScriptedAnimation)) : nullptr;
        if (const auto scripted =
                (instance ? QBTExportWriterFor<QBTScriptedAnimationCode>(*instance, &m_exporter) : nullptr)) {
            // The writer gets the fragment's app patch only when it has none yet.
            if (!scripted->appPatch() && fragment)
                scripted->setAppPatch(fragment->appPatchNode());
            // When the plug-in gives a keyframe description, the keyframe API is used. The initial
            // transform becomes the starting state, repeatCount becomes a setAnimationRepeatCount
            // call, and each keyframe becomes an addKeyframe call whose relative times default to
            // "0.0".
            if (const std::optional<QVariantMap> description = scripted->keyframeAnimationDescriptionWithReverse(reverse)) {
                keyframes = true;
                const QVariant initialTransform = description->value(QStringLiteral("initialTransform"));
                if (initialTransform.isValid())
                    initial = writeTransformCode(initialTransform.toMap(), varName);
                const QVariant repeatCount = description->value(QStringLiteral("repeatCount"));
                if (repeatCount.isValid())
                    animation += ZWFormat(QStringLiteral("[UIView setAnimationRepeatCount:%@];\n"), numberText(repeatCount, QString()));
                for (const QVariant& frameValue : description->value(QStringLiteral("keyframes")).toList()) {
                    const QVariantMap frame = frameValue.toMap();
                    animation += ZWFormat(QStringLiteral("[UIView addKeyframeWithRelativeStartTime:%@ relativeDuration:%@ animations:^{\n%@}];\n"),
                                          numberText(frame.value(QStringLiteral("relativeStartTime")), QStringLiteral("0.0")),
                                          numberText(frame.value(QStringLiteral("relativeDuration")), QStringLiteral("0.0")),
                                          VivuIndentedString(writeTransformCode(frame.value(QStringLiteral("transform")).toMap(), varName), 4));
                }
            } else {
                // Otherwise the plug-in supplies all four text pieces itself, and any missing
                // piece becomes empty.
                initial = scripted->initCodeForClip(m_clip, varName, reverse).value_or(QString());
                animation = scripted->animationCodeForClip(m_clip, varName, reverse).value_or(QString());
                completion = scripted->completionCodeForClip(m_clip, varName, reverse).value_or(QString());
                preparation = scripted->preparationCodeForClip(m_clip, varName, reverse).value_or(QString());
            }
        }
    }

    QString block = preparation;
    // Keyframe blocks use a linear curve; other blocks use options 0.
    if (keyframes)
        block += ZWFormat(QStringLiteral("[UIView animateKeyframesWithDuration:%@ delay:%@ options:(NSUInteger)UIViewAnimationOptionCurveLinear\n    animations:^{\n"),
                          VivuStringFromKMFloat(duration), VivuStringFromKMFloat(delay));
    else
        block += ZWFormat(QStringLiteral("[UIView animateWithDuration:%@ delay:%@ options:0\n    animations:^{\n"),
                          VivuStringFromKMFloat(duration), VivuStringFromKMFloat(delay));
    if (!animation.isEmpty())
        block += VivuIndentedString(animation, 8);
    // The starting state is appended rather than assigned, so a caller passing one text for
    // several steps collects all of their starting states.
    if (valueInitializer)
        *valueInitializer += initial;
    // An empty completion is replaced by a comment, so the completion block is never empty.
    block += ZWFormat(QStringLiteral("    }\n    completion:^(BOOL finished) {\n%@\n    }];\n"),
                      VivuIndentedString(completion.isEmpty() ? QStringLiteral("// Animation complete") : completion, 8));
    return block;
}

// Builds the transform in a fixed order: translate, rotate, then scale. Each is written only when
// one of its keys exists, and a missing partner axis defaults to 0.0 for translate and 1.0 for
// scale. Rotation is given in degrees and written in radians with three decimals, so 90 becomes
// 1.571. An empty map still assigns the identity transform.
QString QBTIOSInteractionWriter::writeTransformCode(const QVariantMap& transform, const QString& varName)
{
    QString text = QStringLiteral("CGAffineTransform transform = CGAffineTransformIdentity;\n");
    const auto has = [&](const char* key) { return transform.contains(QString::fromLatin1(key)); };
    const auto value = [&](const char* key, const QString& missing) {
        return numberText(transform.value(QString::fromLatin1(key)), missing);
    };
    if (has("translateX") || has("translateY"))
        text += ZWFormat(QStringLiteral("transform = CGAffineTransformTranslate(transform, %@, %@);\n"),
                         value("translateX", QStringLiteral("0.0")), value("translateY", QStringLiteral("0.0")));
    if (has("rotate"))
        text += VivuCodeFormat(QStringLiteral("transform = CGAffineTransformRotate(transform, %.3f);\n"),
                         transform.value(QStringLiteral("rotate")).toDouble() * M_PI / 180.0);
    if (has("scaleX") || has("scaleY"))
        text += ZWFormat(QStringLiteral("transform = CGAffineTransformScale(transform, %@, %@);\n"),
                         value("scaleX", QStringLiteral("1.0")), value("scaleY", QStringLiteral("1.0")));
    text += ZWFormat(QStringLiteral("self.%@.transform = transform;\n"), varName);
    return text;
}
