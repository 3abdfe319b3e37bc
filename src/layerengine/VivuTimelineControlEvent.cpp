/*
 * Implements timeline control events: property registration, which drives archiving and copying,
 * number and truth readings of the loosely typed value, attribute edits, and the timeline label.
 * Archive keys carry a "Vivu::" prefix, and decoding renames two attribute keys of older archives
 * to the current ones. Copies go through createWithEvent, which takes every registered property
 * except the sort level.
 */
#include "VivuTimelineControlEvent.h"

#include "ZWCoder.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QRegularExpression>
#include <cmath>

const QString kVivuEventAttribute_AnimatedPropertyName = QStringLiteral("targetProperty");
const QString kVivuEventAttribute_AnimationDuration = QStringLiteral("duration");
const QString kVivuEventAttribute_TargetName = QStringLiteral("target");
const QString kVivuEventAttribute_TargetFrameIndex = QStringLiteral("targetFrameIndex");

namespace {
// Attribute keys of older archives and the keys that replaced them.
const QString kOldAnimationDurationKey = QStringLiteral("animationDuration");
const QString kOldAnimatedPropertyKey = QStringLiteral("animatedProperty");

bool isText(const QVariant& v)
{
    return ZWVariantKind(v) == ZWValueKind::Text;
}

// A value read as a number: numbers as they are; text by its leading number after white space
// ("2.5s" is 2.5, "abc" is 0); anything else 0.
double numberFromValue(const QVariant& v)
{
    // Numbers are checked first, so a numeric variant is never parsed as text.
    if (ZWVariantIsNumber(v))
        return v.toDouble();
    if (isText(v)) {
        // Static, so the pattern is compiled once; it accepts forms such as "-3", "4.", ".5" and
        // "1e3" after white space, while a lone sign or dot does not match.
        static const QRegularExpression leading(
            QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
        const QRegularExpressionMatch m = leading.match(v.toString());
        // A string such as "x2" has no leading number and gives 0, not 2.
        return m.hasMatch() ? m.captured(1).toDouble() : 0;
    }
    // Any other kind of value gives 0.
    return 0;
}
} // namespace

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTimelineControlEvent, ZWObject)

void VivuTimelineControlEvent::defineProperties(ZWClassInfo& info)
{
    // A copy takes everything but the sort level, which starts at 0.
    using E = VivuTimelineControlEvent;
    // The type, the sort level and the tracked content type are stored in archives as 32-bit
    // integers.
    info.addProperty("controlEventType", &E::controlEventType, &E::setControlEventType)
        .archived("Vivu::controlEventType", ZWArchiveOption::Int32)
        .readOnly();
    info.addProperty("frameIndex", &E::frameIndex, &E::setFrameIndex).archived("Vivu::frameIndex");
    // any property-list value, passed through as it is; archives hold text or a number
    info.addProperty("objectValue", &E::objectValue, &E::setObjectValue)
        .archived("Vivu::eventValue")
        .accepting(ZWValueKinds(ZWValueKind::Text) | kZWNumberKinds);
    info.addProperty("attributesDictionary", &E::attributesDictionary, &E::setAttributesDictionary)
        .archived("Vivu::eventAttributes");
    // Not copied, so a copy keeps sort level 0 until it is set.
    info.addProperty("sortLevel", &E::sortLevel, &E::setSortLevel)
        .archived("Vivu::sortLevel", ZWArchiveOption::Int32)
        .notCopied();
    info.addProperty("strainTag", &E::strainTag, &E::setStrainTag).archived("Vivu::strainTag");
    info.addProperty("trackedContentType", &E::trackedContentType, &E::setTrackedContentType)
        .archived("Vivu::trackedContentType", ZWArchiveOption::Int32);
}

// Attributes start empty, and the sort level, strain tag and tracked content type start at 0.
VivuTimelineControlEvent::VivuTimelineControlEvent(quint64 type, const QVariant& value, qint64 frameIndex)
    : m_type(type), m_frame(frameIndex), m_value(value)
{
}

std::shared_ptr<VivuTimelineControlEvent> VivuTimelineControlEvent::createWithEvent(const VivuTimelineControlEvent& other)
{
    // Built empty and then filled by initWithEvent, so subclasses can reuse the same copy step.
    auto event = std::make_shared<VivuTimelineControlEvent>();
    event->initWithEvent(other);
    return event;
}

void VivuTimelineControlEvent::initWithEvent(const VivuTimelineControlEvent& other)
{
    // Takes every registered property not marked notCopied, which is all of them but the sort
    // level.
    copyPropertiesFrom(other);
}

ZWObjectPtr VivuTimelineControlEvent::copyObject() const
{
    // The copy is always a plain VivuTimelineControlEvent made by createWithEvent.
    return createWithEvent(*this);
}

double VivuTimelineControlEvent::doubleValue() const
{
    return numberFromValue(m_value);
}

bool VivuTimelineControlEvent::boolValue() const
{
    // Because numbers are tested first, 0.0 is false while the text "0" is true, since it is not
    // empty.
    if (ZWVariantIsNumber(m_value))
        return m_value.toDouble() != 0;
    if (isText(m_value))
        return !m_value.toString().isEmpty();
    if (ZWVariantKind(m_value) == ZWValueKind::Data)
        return !m_value.toByteArray().isEmpty();
    return false;
}

void VivuTimelineControlEvent::setAttribute(const QVariant& value, const QString& key)
{
    // A null key is ignored, but an empty, non-null key is stored.
    if (key.isNull())
        return;
    if (value.isValid())
        m_attrs.insert(key, value);
    else
        m_attrs.remove(key);
}

void VivuTimelineControlEvent::addAttributesFromDictionary(const QVariantMap& attributes)
{
    // Incoming values overwrite existing keys, and keys absent from the dictionary stay.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        m_attrs.insert(it.key(), it.value());
}

void VivuTimelineControlEvent::setAttributesDictionary(const QVariantMap& attributes)
{
    // Unlike addAttributesFromDictionary, this drops every attribute not in the new dictionary.
    m_attrs.clear();
    addAttributesFromDictionary(attributes);
}

int VivuTimelineControlEvent::compareFrameIndexTo(const VivuTimelineControlEvent& other) const
{
    // Compares frames only: two events at one frame give 0 whatever their sort levels.
    if (m_frame < other.m_frame)
        return -1;
    return m_frame > other.m_frame ? 1 : 0;
}

QString VivuTimelineControlEvent::opacityLabel() const
{
    const double v = doubleValue();
    // The duration is read like the value, so "0.5s" gives 0.5, and a missing duration gives 0,
    // which makes the label a plain set.
    const double duration = numberFromValue(m_attrs.value(kVivuEventAttribute_AnimationDuration));
    if (duration <= 0) {
        // Within 0.001 of a whole number the value prints without decimals: 1.0004 gives "Set
        // Opacity 1", while 0.5 gives "Set Opacity 0.50".
        const bool whole = std::fabs(v - std::round(v)) < 0.001;
        return ZWFormat(QStringLiteral("Set Opacity %@"),
                        ZWFormat(whole ? QStringLiteral("%.0f") : QStringLiteral("%.2f"), v));
    }
    // With a positive duration the end value names the fade: 0 or less is out, 1 or more is in,
    // and anything between is a plain Fade.
    if (v <= 0)
        return QStringLiteral("Fade Out");
    if (v >= 1)
        return QStringLiteral("Fade In");
    return QStringLiteral("Fade");
}

QString VivuTimelineControlEvent::displayLabel() const
{
    switch (m_type) {
    case TypeNoAction:
        return QStringLiteral("No Action");
    case TypePlayback: {
        // A value that is not text gives a null string, which matches neither action and falls
        // through to Go To Frame.
        const QString action = isText(m_value) ? m_value.toString() : QString();
        if (action == QLatin1String("play"))
            return QStringLiteral("Play");
        if (action == QLatin1String("pause"))
            return QStringLiteral("Pause");
        // Frames count from 0 but are shown from 1: target 9 reads "Go To Frame 10", and a missing
        // target reads "Go To Frame 1".
        const qint64 target = m_attrs.value(kVivuEventAttribute_TargetFrameIndex).toLongLong();
        return ZWFormat(QStringLiteral("Go To Frame %ld"), target + 1);
    }
    case TypeAnimateProperty: {
        const QVariant property = m_attrs.value(kVivuEventAttribute_AnimatedPropertyName);
        if (!property.isValid())
            return QStringLiteral("Animate");
        // Only the text "opacity" gets the opacity wording; any other property value is formatted
        // as it is.
        if (isText(property) && property.toString() == QLatin1String("opacity"))
            return opacityLabel();
        return ZWFormat(QStringLiteral("Animate %@"), property);
    }
    case TypeRunScript:
        return QStringLiteral("Run Script");
    case TypeRecordVisitor:
        return QStringLiteral("Record Visitor");
    default:
        // Unknown types give an empty, non-null label.
        return QString(QLatin1String(""));
    }
}

QString VivuTimelineControlEvent::description() const
{
    // Prints the address of the value's storage, or a null pointer when there is no value, never
    // the value itself.
    const void* value = m_value.isValid() ? m_value.constData() : nullptr;
    return ZWFormat(QStringLiteral("<%@: %p -- type %ld, frame %ld, value %p, sortLevel %ld>"), className(),
                    static_cast<const void*>(this), m_type, m_frame, value, m_sortLevel);
}

void VivuTimelineControlEvent::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuTimelineControlEvent::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Older archives named two attributes differently.
    if (m_attrs.contains(kOldAnimationDurationKey))
        m_attrs.insert(kVivuEventAttribute_AnimationDuration, m_attrs.take(kOldAnimationDurationKey));
    if (m_attrs.contains(kOldAnimatedPropertyKey))
        m_attrs.insert(kVivuEventAttribute_AnimatedPropertyName, m_attrs.take(kOldAnimatedPropertyKey));
    return true;
}
