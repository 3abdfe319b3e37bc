// The triggered animations of QBTReactWebInteractionWriter as CSS: fades and custom keyframes that play
// when the element enters the screen. Scroll triggers have no web form; only their guides are looked up.
#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTReactWebInteractionWriterPrivate.h"
#include "QBTScreenGuide.h"
#include "QBTWebExportServices.h"
#include "ZWStringFormat.h"

#include <QMap>

#include <array>
#include <charconv>
#include <cmath>

namespace {

// The delay of animations on a screen with a navigation bar, which appears first.
constexpr double kNavBarStartDelay = 0.2;

// A number that is not negative, with a fixed count of decimals, the same on every locale.
QString fixedNumber(double value, int decimals)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// A time in seconds that CSS accepts: not negative, finite.
double nonNegativeSeconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace

bool QBTReactWebInteractionWriter::writeTriggers(QString* onScroll, QString* elementCSS, const QBTFragment* fragment,
                                                 const QString& varName, const QString& cssSelector)
{
    const double startDelay = fragment && fragment->hasNavBar() ? kNavBarStartDelay : 0;
    // Every animation of the element goes into one "animation" list (a second rule for the same selector
    // would replace the first), and a keyframes name the element already used gets "_2", "_3" … (a second
    // rule of one name would replace the first).
    QString keyframes;
    QStringList animations;
    QMap<QString, int> namesUsed;
    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeEnterScreen)) {
        const int uses = ++namesUsed[event->animationId()];
        const AnimationCSS css = animationCSS(*event, false, startDelay, fragment, varName,
                                              uses > 1 ? ZWFormat(QStringLiteral("_%ld"), qint64(uses)) : QString());
        keyframes += css.keyframes;
        if (!css.animation.isEmpty())
            animations.append(css.animation);
    }
    const QList<QBTScreenGuidePtr> guides = fragment ? fragment->scrollTriggerGuides() : QList<QBTScreenGuidePtr>();
    for (const QBTInteractEventDescriptorPtr& event : QBTTriggeredAnimationSteps(m_clip, QBTTriggerTypeScrollTrigger))
        QBTScrollTriggerGuideIndexForStep(guides, event); // logs a missing guide; nothing is written
    QString css = keyframes;
    if (!animations.isEmpty())
        css += ZWFormat(QStringLiteral("%@ {\n  animation: %@;\n}\n"), cssSelector, animations.join(QStringLiteral(", ")));
    if (onScroll)
        *onScroll = QStringLiteral("");
    if (elementCSS)
        *elementCSS = css;
    return true;
}

QString QBTReactWebInteractionWriter::writeAnimationCSS(const QBTInteractEventDescriptor& event, bool reverse,
                                                        double startDelay, const QBTFragment* fragment,
                                                        const QString& varName, const QString& cssSelector)
{
    const AnimationCSS css = animationCSS(event, reverse, startDelay, fragment, varName, QString());
    QString text = css.keyframes;
    if (!css.animation.isEmpty())
        text += ZWFormat(QStringLiteral("%@ {\n  animation: %@;\n}\n"), cssSelector, css.animation);
    return text;
}

QBTReactWebInteractionWriter::AnimationCSS
QBTReactWebInteractionWriter::animationCSS(const QBTInteractEventDescriptor& event, bool reverse, double startDelay,
                                           const QBTFragment* fragment, const QString& varName, const QString& nameSuffix)
{
    const QString id = event.animationId();
    const QVariantMap properties = event.animationProperties();
    const double delay = nonNegativeSeconds(startDelay + QBTAnimationStartDelay(properties));
    const double total = delay + nonNegativeSeconds(QBTAnimationDuration(properties));
    const QString name =
        ZWFormat(QStringLiteral("%@_%@_%@"), id, m_services.classNameForFragment(fragment), varName) + nameSuffix;

    AnimationCSS css;
    if (id == kQBTAnimateAction_Custom) {
        const QString keyframesDecl = properties.value(kQBTAnimateActionPropertyKey_CSSKeyframeDecl).toString();
        const QString animationDecl = properties.value(kQBTAnimateActionPropertyKey_CSSAnimationDecl).toString();
        if (!keyframesDecl.isEmpty())
            css.keyframes = ZWFormat(QStringLiteral("@keyframes %@ {\n%@}\n"), name, VivuIndentedString(keyframesDecl, 2));
        if (!animationDecl.isEmpty())
            css.animation = QString(animationDecl).replace(QStringLiteral("$KEYFRAMES"), name);
        else if (!css.keyframes.isEmpty())
            css.animation = ZWFormat(QStringLiteral("%@s %@"), fixedNumber(total, 2), name);
        return css;
    }
    if (!id.startsWith(QLatin1String("fade")) && id != kQBTAnimateAction_Default)
        return css; // slides and the other animations have no web form

    if (id != kQBTAnimateAction_FadeIn && id != kQBTAnimateAction_Default)
        reverse = !reverse;
    const QString from = reverse ? QStringLiteral("1.0") : QStringLiteral("0.0");
    const QString to = reverse ? QStringLiteral("0.0") : QStringLiteral("1.0");
    css.keyframes = ZWFormat(QStringLiteral("@keyframes %@ {\n"), name);
    if (delay > 0.001)
        css.keyframes += ZWFormat(QStringLiteral("  0%% { opacity: %@; }\n  %@%% { opacity: %@; }\n  100%% { opacity: %@; }\n"),
                                  from, fixedNumber(delay / total * 100, 0), from, to);
    else
        css.keyframes += ZWFormat(QStringLiteral("  from { opacity: %@; }\n  to   { opacity: %@; }\n"), from, to);
    css.keyframes += QStringLiteral("}\n");
    css.animation = ZWFormat(QStringLiteral("%@s %@"), fixedNumber(total, 2), name);
    return css;
}
