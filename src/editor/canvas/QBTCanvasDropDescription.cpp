/*
 * Reads a dropped element's description from pasteboard bytes, which hold a property list, into a
 * QBTCanvasDropDescription. fromPasteboardData decodes the bytes and fromPropertyList requires a
 * dictionary; these two failures are the only refusals. Every key after that is read by a helper
 * that returns none (or false) for a missing key, and also logs one line for a value of the wrong
 * kind, so one bad key never refuses the whole drop. isSafeResourceName separately screens names
 * used for resources.
 */
#include "QBTCanvasDropDescription.h"

#include "QBTClipBaseElement.h"
#include "ZWClassInfo.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "ZWVariantKinds.h"

#include <QLocale>

#include <cmath>

namespace {

// Used when "defaultInstanceName" is missing, of the wrong kind or empty.
const QString kDefaultContainerName = QStringLiteral("Item");

// A value of the wrong kind is dropped with one line naming the key and what it held.
void logWrongKind(const QString& key, const QVariant& value, const QString& expected)
{
    ZWLog(QStringLiteral("** %s: '%@' of a dropped element is %@, not %@; ignored"), "QBTCanvasDropDescription",
          key, ZWVariantKindDescription(value), expected);
}

// A missing key returns none without logging; a value of any other kind is logged and also returns
// none.
std::optional<QString> textFor(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.constEnd())
        return std::nullopt;
    if (ZWVariantKind(*found) != ZWValueKind::Text) {
        logWrongKind(key, *found, QStringLiteral("a string"));
        return std::nullopt;
    }
    return found->toString();
}

std::optional<qint64> integerFor(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.constEnd())
        return std::nullopt;
    const ZWValueKind kind = ZWVariantKind(*found);
    // Only integer kinds are accepted, so 3.0 stored as a floating-point number is logged and
    // ignored; the ok flag covers conversions QVariant cannot make.
    if (kind == ZWValueKind::Integer || kind == ZWValueKind::UnsignedInteger) {
        bool ok = false;
        const qint64 value = found->toLongLong(&ok);
        if (ok)
            return value;
    }
    logWrongKind(key, *found, QStringLiteral("an integer"));
    return std::nullopt;
}

bool flagFor(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.constEnd())
        return false;
    // Any number is read as a flag: 0 and 0.0 give false, 2 gives true, and a text such as "yes"
    // is logged and gives false.
    if (!ZWVariantIsNumber(*found)) {
        logWrongKind(key, *found, QStringLiteral("a boolean"));
        return false;
    }
    return found->toDouble() != 0;
}

// The text of a value as the platform's description gives it, for strings and numbers.
std::optional<QString> describedTextFor(const QVariantMap& entry, const QString& key)
{
    const auto found = entry.constFind(key);
    if (found == entry.constEnd())
        return std::nullopt;
    switch (ZWVariantKind(*found)) {
    case ZWValueKind::Text:
        return found->toString();
    case ZWValueKind::Bool:
        // A boolean is written as 1 or 0.
        return QString::number(found->toBool() ? 1 : 0);
    case ZWValueKind::Integer:
        return QString::number(found->toLongLong());
    case ZWValueKind::UnsignedInteger:
        return QString::number(found->toULongLong());
    case ZWValueKind::Double:
        // The shortest form that reads back to the same double, so 0.1 gives "0.1" and 3.0 gives
        // "3".
        return QString::number(found->toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        logWrongKind(key, *found, QStringLiteral("a string or number"));
        return std::nullopt;
    }
}

std::optional<QSizeF> sizeFor(const QVariantMap& entry, const QString& key)
{
    const std::optional<QString> text = textFor(entry, key);
    if (!text)
        return std::nullopt;
    const QSizeF size = ZWSizeFromString(*text);
    const auto fits = [](double side) {
        // NaN, infinities, negative sides and sides above kMaximumContentSide all refuse the whole
        // size; the text is logged.
        return std::isfinite(side) && side >= 0 && side <= QBTCanvasDropDescription::kMaximumContentSide;
    };
    if (!fits(size.width()) || !fits(size.height())) {
        ZWLog(QStringLiteral("** %s: content size '%@' of a dropped element is out of range; ignored"),
              "QBTCanvasDropDescription", *text);
        return std::nullopt;
    }
    return size;
}

} // namespace

std::optional<QBTCanvasDropDescription> QBTCanvasDropDescription::fromPasteboardData(const QByteArray& data,
                                                                                   QString* refusal)
{
    ZWError error;
    const QVariant value = ZWPropertyList::propertyListFromData(data, nullptr, &error);
    // An invalid QVariant marks the decode failure; the refusal text is written only when the
    // caller supplied a place for it.
    if (!value.isValid()) {
        if (refusal)
            *refusal = QStringLiteral("the element description is no property list (%1)").arg(error.description);
        return std::nullopt;
    }
    return fromPropertyList(value, refusal);
}

std::optional<QBTCanvasDropDescription> QBTCanvasDropDescription::fromPropertyList(const QVariant& value,
                                                                                 QString* refusal)
{
    if (ZWVariantKind(value) != ZWValueKind::Map) {
        if (refusal)
            *refusal = QStringLiteral("the element description is %1, not a dictionary").arg(ZWVariantKindDescription(value));
        return std::nullopt;
    }
    const QVariantMap entry = value.toMap();
    QBTCanvasDropDescription description;
    description.className = textFor(entry, QStringLiteral("className")).value_or(QString());
    // An unknown class name, or one that is not a QBTClipBaseElement subclass, leaves clipClass
    // unset but keeps className as given.
    if (!description.className.isEmpty()) {
        const ZWClassInfo* info = ZWClassRegistry::shared().classNamed(description.className);
        if (info && info->isSubclassOf(QBTClipBaseElement::staticClassInfo()))
            description.clipClass = info;
    }
    description.pluginPackageId = textFor(entry, QStringLiteral("pluginPackageId"));
    description.defaultInstanceName = textFor(entry, QStringLiteral("defaultInstanceName")).value_or(QString());
    if (description.defaultInstanceName.isEmpty())
        description.defaultInstanceName = kDefaultContainerName;
    description.nestedFragmentName = textFor(entry, QStringLiteral("nestedFragmentName"));
    description.isBoxContainer = flagFor(entry, QStringLiteral("isBoxContainer"));
    description.defaultContentSize = sizeFor(entry, QStringLiteral("defaultContentSize"));
    description.iconPosition = integerFor(entry, QStringLiteral("iconPosition"));
    description.buttonStyle = integerFor(entry, QStringLiteral("buttonStyle"));
    description.iconTemplatePluginName = textFor(entry, QStringLiteral("iconTemplatePluginName"));
    description.defaultBorderStyle = textFor(entry, QStringLiteral("defaultBorderStyle"));
    description.defaultBackgroundStyle = textFor(entry, QStringLiteral("defaultBackgroundStyle"));
    description.defaultText = describedTextFor(entry, QStringLiteral("defaultText"));
    description.defaultContentImageName = textFor(entry, QStringLiteral("defaultContentImageName"));
    // Only the key's presence matters, so even a value of 0 turns the flag on.
    description.defaultTapInteraction = entry.contains(QStringLiteral("defaultTapInteraction"));
    return description;
}

bool QBTCanvasDropDescription::isSafeResourceName(const QString& name)
{
    // Refuses the empty name, "." and "..", and any name containing a slash, a backslash or a NUL
    // character, so an accepted name is always a single path component.
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
