#include "ZWPrompter.h"

#include "ZWBatchPrompter.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& currentMutex()
{
    static QMutex m;
    return m;
}

std::shared_ptr<ZWPrompter>& installed()
{
    static std::shared_ptr<ZWPrompter> prompter;
    return prompter;
}

} // namespace

QStringList ZWAlert::effectiveButtons() const
{
    return buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
}

ZWPrompter::~ZWPrompter() = default;

int ZWPrompter::runAlert(ZWAlertStyle style, const QString& messageText, const QString& informativeText,
                         const QStringList& buttons, QObject* window)
{
    ZWAlert alert;
    alert.style = style;
    alert.messageText = messageText;
    alert.informativeText = informativeText;
    alert.buttons = buttons;
    alert.window = window;
    return runAlert(alert).buttonIndex;
}

std::shared_ptr<ZWPrompter> ZWPrompter::current()
{
    QMutexLocker lock(&currentMutex());
    if (installed())
        return installed();
    static const std::shared_ptr<ZWPrompter> fallback = std::make_shared<ZWBatchPrompter>();
    return fallback;
}

std::shared_ptr<ZWPrompter> ZWPrompter::setCurrent(std::shared_ptr<ZWPrompter> prompter)
{
    QMutexLocker lock(&currentMutex());
    std::shared_ptr<ZWPrompter> previous = std::move(installed());
    installed() = std::move(prompter);
    return previous;
}
