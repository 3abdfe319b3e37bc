// The triggered animations of QBTAndroidInteractionWriter: entering the screen and scroll-trigger guides,
// fades and slides through the view's property animator, plug-in keyframes through ObjectAnimator.
#include "QBTAndroidInteractionWriterPrivate.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionNeighbours.h"
#include "QBTPluginRegistry.h"
#include "QBTScreenGuide.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Seconds as whole milliseconds, truncated. The nudge keeps a product such as 0.35 × 1000 = 349.999…
// (binary fractions) at the millisecond the designer typed.
qint64 milliseconds(double seconds)
{
    // Negative times are nudged downward the same way, so -0.35 s gives -350, not -349.
    const double ms = seconds * 1000.0;
    return qint64(std::trunc(ms + (ms < 0 ? -1e-6 : 1e-6)));
}

// A single-precision number in its shortest decimal form with "f", the same on every locale.
QString floatLiteral(float value)
{
    // to_chars without a format writes the shortest text that reads back to the same float, for
    // example 0.5 becomes "0.5" and the result "0.5f".
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // result.ptr marks the end of the characters written, so the length never depends on a
    // terminating zero.
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data()) + QLatin1Char('f');
}

// The transform keys of a keyframe description in the order their property holders are written, with
// the value a key has when a transform lacks it and the view property it animates.
struct TransformKey {
    const char* key;
    float defaultValue;
    const char* property;
};
// This order fixes the order of setters and holders in the output. A missing translation or
// rotation defaults to 0 and a missing scale defaults to 1.
constexpr std::array<TransformKey, 5> kTransformKeys = {{{"translateX", 0.0f, "translationX"},
                                                          {"translateY", 0.0f, "translationY"},
                                                          {"rotate", 0.0f, "rotation"},
                                                          {"scaleX", 1.0f, "scaleX"},
                                                          {"scaleY", 1.0f, "scaleY"}}};

bool isKnownTransformKey(const QString& key)
{
    for (const TransformKey& known : kTransformKeys) {
        if (key == QLatin1String(known.key))
            return true;
    }
    return false;
}

// Transform keys outside kTransformKeys are only logged; the keyframe writer never reads them.
void logUnknownTransformKeys(const QVariantMap& transform)
{
    for (auto it = transform.begin(); it != transform.end(); ++it) {
        if (!isKnownTransformKey(it.key()))
            ZWLog(QStringLiteral("** %s: transform key '%@' has no Android property, skipped"), ZW_METHOD_NAME, it.key());
    }
}

QString upperFirst(const QString& text)
{
    // For example, "translationX" becomes "TranslationX", which forms the setter name
    // setTranslationX.
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The one-shot layout listener of the view: it records the laid-out position, then runs `body`.
QString layoutListener(const QString& varName, const QString& body)
{
    // The listener removes itself on the first layout, using the older method name below SDK 16,
    // so its body runs once. It stores getX and getY in layoutPos_<var> before the body runs, so
    // slides can return to the laid-out spot.
    return ZWFormat(QStringLiteral("%@.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {\n"
                                   "    @Override\n    public void onGlobalLayout() {\n"
                                   "        if (android.os.Build.VERSION.SDK_INT >= 16) {\n"
                                   "            %@.getViewTreeObserver().removeOnGlobalLayoutListener(this);\n"
                                   "        } else {\n            %@.getViewTreeObserver().removeGlobalOnLayoutListener(this);\n        }\n"
                                   "        \n        layoutPos_%@.set(%@.getX(), %@.getY());\n%@    }\n});\n"),
                    varName, varName, varName, varName, varName, varName, body);
}

} // namespace

// Replaces both outputs; either pointer may be null. Each enter-screen step and each
// scroll-trigger step with a matching guide adds one layout listener to the initializer. Each
// scroll-trigger step also adds a forward branch and a backward branch to the scroll text.
void QBTAndroidInteractionWriter::writeTriggers(QString* onScroll, QString* initializer, const QBTFragment* fragment,
                                                const QString& varName)
{
    QString initText;
    QString onScrollText;

    // Enter-screen animations get an extra 0.25 s of start delay, and the starting state and the
    // animation both run inside the listener, after layout.
    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeEnterScreen)) {
        QString values;
        const QString statements = writeAnimationCode(*event, &values, false, 0.25, fragment, varName);
        initText += layoutListener(varName, VivuIndentedString(values + statements, 8));
    }

    const QList<QBTScreenGuidePtr> guides = fragment ? fragment->scrollTriggerGuides() : QList<QBTScreenGuidePtr>();
    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeScrollTrigger)) {
        // A step whose guide is not found among the fragment's scroll-trigger guides writes
        // nothing.
        const qsizetype index = QBTScrollTriggerGuideIndexForStep(guides, event);
        if (index < 0)
            continue;
        // The guide's position in the default format, scaled to device units and truncated; for
        // example, 300.7 with a scale of 2.0 gives 601.
        const qint64 position = qint64(std::trunc(guides[index]->computedPositionForScreenFormat(fragment->defaultScreenFormat()) *
                                                  m_exporter.fragmentPatchPixelsToDeviceUnitsScale()));
        QString forwardValues;
        QString backwardValues;
        const QString forward = writeAnimationCode(*event, &forwardValues, false, 0, fragment, varName);
        const QString backward = writeAnimationCode(*event, &backwardValues, true, 0, fragment, varName);
        // The layout listener applies the forward starting state, and the scroll branches run the
        // forward or the reversed statements.
        initText += layoutListener(varName, VivuIndentedString(forwardValues, 8));
        // Fires on crossing the position while scrolling forward. With a position of 600, moving
        // from 590 to 610 runs the forward branch, and moving from 610 to 590 runs the backward
        // branch.
        onScrollText += ZWFormat(QStringLiteral("    if (scrollPos > %ld && m_prevPos <= %ld) {\n%@    }\n"), position, position,
                                 VivuIndentedString(forward, 8));
        onScrollText += ZWFormat(QStringLiteral("    else if (scrollPos < %ld && m_prevPos >= %ld) {\n%@    }\n\n"), position,
                                 position, VivuIndentedString(backward, 8));
    }

    // The laid-out position is a field of the screen class, declared once, so that the scroll listener's
    // statements can read it too.
    const std::shared_ptr<QBTFragment> written = QBTFragmentBeingWritten(m_exporter);
    // The field is written only when some listener was written and a screen is being written. The
    // key carries the element's unique name, so each element gets its own field entry.
    if (!initText.isEmpty() && written) {
        const QString field = ZWFormat(QStringLiteral("layoutPos_%@"), varName);
        ZWOrderedMap fields;
        fields.setValue(ZWFormat(QStringLiteral("private final android.graphics.PointF %@ = new android.graphics.PointF();\n"), field),
                        field);
        m_exporter.writeMethods(&fields, QString(), QString(),
                                ZWFormat(QStringLiteral("%@::%@::layoutPos"), written->name(), uniqueName()), written.get());
    }

    if (onScroll)
        *onScroll = onScrollText;
    if (initializer)
        *initializer = initText;
}

// Returns the animation's statements and appends its starting-state statements to
// valueInitializer. The id prefix picks fade, slide or custom_<plugin>, and any other id yields
// nothing. startDelay is added to the animation's own delay before conversion to milliseconds.
QString QBTAndroidInteractionWriter::writeAnimationCode(const QBTInteractEventDescriptor& event,
                                                        QString* valueInitializer, bool reverse, double startDelay,
                                                        const QBTFragment* fragment, const QString& varName)
{
    const QVariantMap properties = event.animationProperties();
    const qint64 duration = milliseconds(QBTAnimationDuration(properties));
    const qint64 delay = milliseconds(startDelay + QBTAnimationStartDelay(properties));
    const QString animationId = event.animationId();

    QString initial;
    QString statements;
    if (animationId.startsWith(QStringLiteral("fade"))) {
        // Fade-in flips on `reverse`, and every other fade id is flipped by default. So a fade-out
        // that is not reversed starts at alpha 1.0 and animates to 0.0.
        const bool reversed = animationId == kQBTAnimateAction_FadeIn ? reverse : !reverse;
        initial = ZWFormat(QStringLiteral("%@.setAlpha(%@f);\n"), varName, reversed ? QStringLiteral("1.0") : QStringLiteral("0.0"));
        statements = ZWFormat(QStringLiteral("%@.animate().alpha(%@f).setDuration(%ld).setStartDelay(%ld);\n"), varName,
                              reversed ? QStringLiteral("0.0") : QStringLiteral("1.0"), duration, delay);
    } else if (animationId.startsWith(QStringLiteral("slide"))) {
        const bool reversed = animationId == kQBTAnimateAction_SlideIn ? reverse : !reverse;
        const QString direction = properties.value(kQBTAnimateActionPropertyKey_Direction).toString();
        QString offScreen;
        // Right and bottom use the fragment root view's size plus one. Left and top, where top is
        // also the fallback for any other direction, use minus the view's own size minus one, so
        // the view starts just off screen.
        QString axis = QStringLiteral("y");
        if (direction == kQBTAnimateActionPropertyValueId_Right) {
            offScreen = QStringLiteral("fragment.getView().getWidth() + 1");
            axis = QStringLiteral("x");
        } else if (direction == kQBTAnimateActionPropertyValueId_Left) {
            offScreen = ZWFormat(QStringLiteral("-%@.getWidth() - 1"), varName);
            axis = QStringLiteral("x");
        } else if (direction == kQBTAnimateActionPropertyValueId_Bottom) {
            offScreen = QStringLiteral("fragment.getView().getHeight() + 1");
        } else {
            offScreen = ZWFormat(QStringLiteral("-%@.getHeight() - 1"), varName);
        }
        const QString laidOut = ZWFormat(QStringLiteral("layoutPos_%@.%@"), varName, axis);
        // For example, an unreversed slide-in from the left writes setX(-v.getWidth() - 1) and
        // then animate().x(layoutPos_v.x).
        initial = ZWFormat(QStringLiteral("%@.set%@(%@);\n"), varName, axis.toUpper(), reversed ? laidOut : offScreen);
        statements = ZWFormat(QStringLiteral("%@.animate().%@(%@).setDuration(%ld).setStartDelay(%ld);\n"), varName, axis,
                              reversed ? offScreen : laidOut, duration, delay);
    } else if (animationId.startsWith(QStringLiteral("custom_"))) {
        // The plugin name is everything after "custom_", so "custom_bounce" looks up "bounce".
        const QString pluginName = animationId.mid(QStringLiteral("custom_").size());
        QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        const ZWObjectPtr plugin = registry ? registry->animationPluginNamed(pluginName) : nullptr;
        const ZWObjectPtr instance =
            plugin ? ZWObjectFromVariant<ZWObject>(properties.value(kQBTAnimateActionPropertyKey_ScriptedAnimation)) : nullptr;
        if (const auto scripted =
                (instance ? QBTExportWriterFor<QBTScriptedAnimationCode>(*instance, &m_exporter) : nullptr)) {
            // A scripted animation without an app patch is given the fragment's patch node before
            // it describes its keyframes.
            if (!scripted->appPatch() && fragment)
                scripted->setAppPatch(fragment->appPatchNode());
            // When there is no description, there are no statements and no starting state.
            if (const std::optional<QVariantMap> description = scripted->keyframeAnimationDescriptionWithReverse(reverse))
                statements = keyframeAnimationCode(*description, &initial, varName, duration, delay);
        }
    }
    if (valueInitializer)
        *valueInitializer += initial;
    return statements;
}

// Turns a keyframe description into one ObjectAnimator. Values in initialTransform become setters
// in valueInitializer, and each known key that appears in any keyframe becomes a
// PropertyValuesHolder.
QString QBTAndroidInteractionWriter::keyframeAnimationCode(const QVariantMap& description, QString* valueInitializer,
                                                           const QString& varName, qint64 duration, qint64 delay)
{
    const QVariantMap initialTransform = description.value(QStringLiteral("initialTransform")).toMap();
    logUnknownTransformKeys(initialTransform);
    for (const TransformKey& key : kTransformKeys) {
        const QVariant value = initialTransform.value(QString::fromLatin1(key.key));
        if (value.isValid())
            *valueInitializer += ZWFormat(QStringLiteral("%@.set%@(%@);\n"), varName, upperFirst(QString::fromLatin1(key.property)),
                                          floatLiteral(value.toFloat()));
    }

    // A key enters `animated` once, in kTransformKeys order, as soon as any keyframe's transform
    // contains it.
    const QVariantList keyframes = description.value(QStringLiteral("keyframes")).toList();
    QList<const TransformKey*> animated;
    for (const TransformKey& key : kTransformKeys) {
        for (const QVariant& frame : keyframes) {
            if (frame.toMap().value(QStringLiteral("transform")).toMap().contains(QString::fromLatin1(key.key))) {
                animated.append(&key);
                break;
            }
        }
    }
    for (const QVariant& frame : keyframes)
        logUnknownTransformKeys(frame.toMap().value(QStringLiteral("transform")).toMap());

    if (animated.isEmpty())
        return QString(); // no property to animate: an animator without holders would not compile
    QString text = ZWFormat(QStringLiteral("ObjectAnimator animator = ObjectAnimator.ofPropertyValuesHolder(%@,\n"), varName);
    for (qsizetype k = 0; k < animated.size(); ++k) {
        const TransformKey& key = *animated[k];
        const QString name = QString::fromLatin1(key.key);
        QList<std::pair<float, float>> points;
        const QVariant start = initialTransform.value(name);
        // Each holder starts at time 0 with the initial value or the key's default, and each frame
        // adds a point at relativeStartTime plus relativeDuration. For example, frames {0, 0.5,
        // scaleX 2} and {0.5, 0.5} give the points (0,1), (0.5,2) and (1,1).
        points.append({0.0f, start.isValid() ? start.toFloat() : key.defaultValue});
        for (const QVariant& frameValue : keyframes) {
            const QVariantMap frame = frameValue.toMap();
            const QVariant value = frame.value(QStringLiteral("transform")).toMap().value(name);
            const float time = frame.value(QStringLiteral("relativeStartTime")).toFloat() +
                               frame.value(QStringLiteral("relativeDuration")).toFloat();
            points.append({time, value.isValid() ? value.toFloat() : key.defaultValue});
        }
        text += ZWFormat(QStringLiteral("        PropertyValuesHolder.ofKeyframe(\"%@\",\n"), QString::fromLatin1(key.property));
        for (qsizetype p = 0; p < points.size(); ++p)
            text += ZWFormat(QStringLiteral("                Keyframe.ofFloat(%@, %@)%@\n"), floatLiteral(points[p].first),
                             floatLiteral(points[p].second), p + 1 < points.size() ? QStringLiteral(",") : QString());
        text += ZWFormat(QStringLiteral("        )%@\n"), k + 1 < animated.size() ? QStringLiteral(",") : QString());
    }
    text += QStringLiteral(");\n");
    const QVariant repeatCount = description.value(QStringLiteral("repeatCount"));
    // The description's count includes the first run, while setRepeatCount counts only the extra
    // runs, so 3 becomes 2.
    if (repeatCount.isValid())
        text += ZWFormat(QStringLiteral("animator.setRepeatCount(%ld);\n"), repeatCount.toLongLong() - 1);
    // Keyframe times are fractions of the step's duration, and linear interpolation is used
    // between them.
    text += ZWFormat(QStringLiteral("animator.setDuration(%ld);\nanimator.setStartDelay(%ld);\n"
                                    "animator.setInterpolator(new android.view.animation.LinearInterpolator());\nanimator.start();\n"),
                     duration, delay);
    return text;
}
