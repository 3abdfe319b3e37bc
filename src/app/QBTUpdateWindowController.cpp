/*
 * Decides whether the application is behind the version the web content reports. Both versions are
 * reduced to their leading decimal number, and the decision needs an update URL in the same
 * content.
 */
#include "QBTUpdateWindowController.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The leading decimal number of a text ("1.5.2" reads 1.5, "2beta" reads 2); 0 when there is none.
double leadingDecimal(const QString& text)
{
    // Anchored at the start so that only a leading number counts; ".5" reads 0.5 and "v2" reads
    // nothing.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    // Trimmed because the match may include the leading whitespace the pattern allows.
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

bool QBTUpdateWindowController::appHasUpdateBasedOnVersionInfo(const std::optional<QVariantMap>& info)
{
    return appHasUpdateBasedOnVersionInfo(info, QCoreApplication::applicationVersion());
}

bool QBTUpdateWindowController::appHasUpdateBasedOnVersionInfo(const std::optional<QVariantMap>& info,
                                                               const QString& appVersion)
{
    if (!info)
        return false;
    const QVariant url = info->value(QStringLiteral("updateZipURL"));
    // A URL stored as anything but text, such as a number, counts as no update.
    if (url.typeId() != QMetaType::QString || url.toString().isEmpty())
        return false;
    // A missing "latestVersion" reads as an empty text, so 0. For example, app "2.0" against
    // latest "2.1" compares 2.0 < 2.1 and reports an update.
    return leadingDecimal(appVersion) < leadingDecimal(info->value(QStringLiteral("latestVersion")).toString());
}
