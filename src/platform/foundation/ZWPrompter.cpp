/*
 * Keeps the process-wide prompter and the list of paths chosen in open panels, each in a
 * function-local static behind its own mutex. current() answers the installed prompter, or else a
 * ZWBatchPrompter built on first use and shared for the rest of the run. setCurrent swaps in a new
 * prompter and answers the old one. runOpenPanel wraps the subclass's showOpenPanel and records
 * each non-empty chosen path once, in the order chosen.
 */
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

QMutex& pickedMutex()
{
    static QMutex m;
    return m;
}

QStringList& picked()
{
    static QStringList paths;
    return paths;
}

} // namespace

QStringList ZWAlert::effectiveButtons() const
{
    // An empty list gives a single "OK" button, so the shown list is never empty and button index
    // 0 names a real button.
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
    // The alert is built with no suppression box, and only the button index comes back; the
    // suppressed flag of the response is dropped.
    return runAlert(alert).buttonIndex;
}

std::optional<QString> ZWPrompter::runOpenPanel(const ZWOpenPanelOptions& options)
{
    std::optional<QString> path = showOpenPanel(options);
    // Neither a cancelled panel (no value) nor an empty path is recorded; a path picked again
    // keeps its first position.
    if (path && !path->isEmpty()) {
        QMutexLocker lock(&pickedMutex());
        if (!picked().contains(*path))
            picked().append(*path);
    }
    return path;
}

QStringList ZWPrompter::pathsPickedInOpenPanels()
{
    QMutexLocker lock(&pickedMutex());
    return picked();
}

bool ZWPrompter::wasPickedInOpenPanel(const QString& path)
{
    QMutexLocker lock(&pickedMutex());
    return picked().contains(path);
}

void ZWPrompter::forgetPathsPickedInOpenPanels()
{
    QMutexLocker lock(&pickedMutex());
    picked().clear();
}

std::shared_ptr<ZWPrompter> ZWPrompter::current()
{
    QMutexLocker lock(&currentMutex());
    if (installed())
        return installed();
    // Built only once, on the first call that finds nothing installed; installing null later leads
    // back to this same instance.
    static const std::shared_ptr<ZWPrompter> fallback = std::make_shared<ZWBatchPrompter>();
    return fallback;
}

std::shared_ptr<ZWPrompter> ZWPrompter::setCurrent(std::shared_ptr<ZWPrompter> prompter)
{
    QMutexLocker lock(&currentMutex());
    // Moving out leaves the slot empty before the new prompter goes in, and a null argument keeps
    // it empty, so current() falls back to the shared default.
    std::shared_ptr<ZWPrompter> previous = std::move(installed());
    installed() = std::move(prompter);
    return previous;
}
