/*
 * Carries out the welcome pages' requests: log writes the message and further arguments to the
 * application log, openUrl hands checked addresses to the browser opener, and openProjectTemplate
 * makes an empty project or starts a template download on the owner. The owner is held through a
 * QPointer, so requests arriving after it is gone do nothing.
 */
#include "QBTWelcomeScreenWebScriptBridge.h"

#include "QBTWelcomeWindowController.h"
#include "ZWLog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>
#include <cmath>

QBTWelcomeScreenWebScriptBridge::QBTWelcomeScreenWebScriptBridge(QBTWelcomeWindowController* owner, QObject* parent)
    : QObject(parent), m_owner(owner)
{
}

namespace welcomebridge {

QString scriptText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("undefined");
    return value.toString();
}

} // namespace welcomebridge

void QBTWelcomeScreenWebScriptBridge::log(const QVariant& message, const QVariantList& args)
{
    ZWLog(QStringLiteral("Log from welcome window JS:  %@"), welcomebridge::scriptText(message));
    // Index 0 is skipped because the gathering log script puts the message itself first in args.
    for (qsizetype i = 1; i < args.size(); ++i)
        ZWLog(QStringLiteral("   ... log args %ld: %@"), qint64(i), welcomebridge::scriptText(args.at(i)));
}

void QBTWelcomeScreenWebScriptBridge::openUrl(const QVariant& url)
{
    const bool isText = url.typeId() == QMetaType::QString;
    const QUrl address = isText ? QUrl(url.toString(), QUrl::StrictMode) : QUrl();
    const QString scheme = address.scheme().toLower();
    // Pages are remote content: only web and mail addresses go to the browser.
    const bool allowed = address.isValid()
        && ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? !address.host().isEmpty()
                                                                                   : scheme == QLatin1String("mailto"));
    // Non-text values, empty text and refused addresses are logged and dropped.
    if (!isText || url.toString().isEmpty() || !allowed) {
        ZWLog(QStringLiteral("** %s: invalid url: %@"), ZW_METHOD_NAME, welcomebridge::scriptText(url));
        return;
    }
    QBTWelcomeWindowController::openInBrowser(address);
}

void QBTWelcomeScreenWebScriptBridge::openProjectTemplate(const QVariant& templateId, const QVariant& file)
{
    QBTWelcomeWindowController* owner = m_owner;
    if (!owner)
        return;
    const QString identifier = welcomebridge::scriptText(templateId);
    // The empty-project case is checked before the file argument, so "__empty" needs no file.
    if (identifier == QLatin1String("__empty")) {
        owner->openEmptyDocument();
        return;
    }
    const QString fileName = welcomebridge::scriptText(file);
    // A missing file reads as "undefined" through scriptText, so both forms are refused.
    if (fileName.isEmpty() || fileName == QLatin1String("undefined")) {
        ZWLog(QStringLiteral("** %s: invalid file argument"), ZW_METHOD_NAME);
        return;
    }
    owner->beginDownloadProgressSheet();
    // The completion may run after the controller is destroyed; the QPointer turns that case into
    // logging only.
    QPointer<QBTWelcomeWindowController> guarded(owner);
    owner->downloadTemplate(identifier, fileName, [guarded, identifier] {
        ZWLog(QStringLiteral("template '%@' download completed"), identifier);
        if (guarded)
            guarded->endDownloadProgressSheet();
    });
}

QVariantMap QBTWelcomeScreenWebScriptBridge::makeAppInfo()
{
    return {{QStringLiteral("bundleVersion"), QCoreApplication::applicationVersion()},
            {QStringLiteral("bundleId"), QCoreApplication::organizationDomain().isEmpty()
                                             ? QCoreApplication::applicationName()
                                             : QCoreApplication::organizationDomain() + QLatin1Char('.') + QCoreApplication::applicationName()},
            {QStringLiteral("systemTimeZone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())},
            {QStringLiteral("currentLocaleIdentifier"), QLocale().name()}};
}
