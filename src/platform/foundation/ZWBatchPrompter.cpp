/*
 * Answers alerts and file panels without a user, from answers queued beforehand, and records every
 * prompt it sees. Answers are taken from the front in the order they were given, so they must be
 * queued in the order the prompts will arrive; runAlert and the panels, through runPanel, all draw
 * on that one queue. Each prompt appends a Record holding what was asked, the answer given,
 * whether the default was used, and notes or refused paths that explain a mismatch. Errors and
 * reveals are only recorded.
 */
#include "ZWBatchPrompter.h"

#include "ZWStringFormat.h"

#include <QFileInfo>

namespace {

QString answerName(const ZWBatchPrompter::Answer& answer)
{
    switch (answer.kind) {
    case ZWBatchPrompter::Answer::Kind::Button:
        return ZWFormat(QStringLiteral("button %d"), answer.buttonIndex);
    case ZWBatchPrompter::Answer::Kind::Path:
        return ZWFormat(QStringLiteral("path \"%@\""), answer.path);
    case ZWBatchPrompter::Answer::Kind::Cancel:
        break;
    }
    return QStringLiteral("cancel");
}

bool hasAllowedExtension(const QString& path, const QStringList& types)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const QString& t : types) {
        if (suffix.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void ZWBatchPrompter::answerButton(int buttonIndex, bool suppressed)
{
    Answer a;
    a.kind = Answer::Kind::Button;
    a.buttonIndex = buttonIndex;
    a.suppressed = suppressed;
    m_answers.push_back(a);
}

void ZWBatchPrompter::answerPath(const QString& path)
{
    Answer a;
    a.kind = Answer::Kind::Path;
    a.path = path;
    m_answers.push_back(a);
}

void ZWBatchPrompter::answerCancel()
{
    Answer a;
    a.kind = Answer::Kind::Cancel;
    m_answers.push_back(a);
}

ZWAlertResponse ZWBatchPrompter::runAlert(const ZWAlert& alert)
{
    Record record;
    record.kind = Record::Kind::Alert;
    record.alert = alert;
    const int buttonCount = static_cast<int>(alert.effectiveButtons().size());
    if (!m_answers.empty() && m_answers.front().kind == Answer::Kind::Button &&
        m_answers.front().buttonIndex >= 0 && m_answers.front().buttonIndex < buttonCount) {
        record.alertResponse.buttonIndex = m_answers.front().buttonIndex;
        // The suppression answer counts only when the alert shows a suppression button.
        record.alertResponse.suppressed = alert.showsSuppressionButton && m_answers.front().suppressed;
        m_answers.pop_front();
    } else {
        // An answer that is not a button, or whose index is out of range (button 2 for a
        // two-button alert), stays in the queue for the next prompt, and the default response is
        // answered.
        record.usedDefault = true;
        if (!m_answers.empty())
            record.note = ZWFormat(QStringLiteral("the scripted %@ does not answer an alert with %d buttons"),
                                   answerName(m_answers.front()), buttonCount);
    }
    m_records.append(record);
    return record.alertResponse;
}

std::optional<QString> ZWBatchPrompter::runPanel(Record& record,
                                                 const std::function<bool(QString&, QString&)>& accept)
{
    while (!m_answers.empty()) {
        const Answer answer = m_answers.front();
        // A cancel is consumed and answers none without marking the default, so the record tells a
        // cancel apart from a queue that ran out.
        if (answer.kind == Answer::Kind::Cancel) {
            m_answers.pop_front();
            return std::nullopt;
        }
        if (answer.kind != Answer::Kind::Path) {
            // A button answer is left in the queue for an alert that may follow, and the panel
            // falls back to its default.
            record.note = ZWFormat(QStringLiteral("the scripted %@ does not answer a panel"), answerName(answer));
            break;
        }
        m_answers.pop_front();
        QString path = answer.path;
        QString reason;
        if (accept(path, reason))
            return path;
        // The refused path has already been consumed; it is recorded with its reason and the next
        // queued answer is tried.
        record.refusedPaths.append(answer.path);
        record.refusals.append(reason);
    }
    // Reached when the queue runs out or a button answer ends the loop.
    record.usedDefault = true;
    return std::nullopt;
}

std::optional<QString> ZWBatchPrompter::showOpenPanel(const ZWOpenPanelOptions& options)
{
    Record record;
    record.kind = Record::Kind::OpenPanel;
    record.openPanel = options;
    record.path = runPanel(record, [&options](QString& path, QString& reason) {
        const QFileInfo info(path);
        if (info.isDir()) {
            if (!options.canChooseDirectories) {
                reason = QStringLiteral("the panel does not choose folders");
                return false;
            }
        } else {
            if (!options.canChooseFiles) {
                reason = QStringLiteral("the panel only chooses folders");
                return false;
            }
            // An empty list of allowed types accepts any file, and the extension comparison
            // ignores case.
            if (!options.allowedFileTypes.isEmpty() && !hasAllowedExtension(path, options.allowedFileTypes)) {
                reason = ZWFormat(QStringLiteral("the file type is not one of %@"),
                                  options.allowedFileTypes.join(QStringLiteral(", ")));
                return false;
            }
        }
        ZWError error;
        // The validator runs last, for folders and files alike, and only after the type checks
        // have passed.
        if (options.validator && !options.validator(path, &error)) {
            reason = error.description.isEmpty() ? QStringLiteral("the validator refused it") : error.description;
            return false;
        }
        return true;
    });
    m_records.append(record);
    return record.path;
}

std::optional<QString> ZWBatchPrompter::runSavePanel(const ZWSavePanelOptions& options)
{
    Record record;
    record.kind = Record::Kind::SavePanel;
    record.savePanel = options;
    record.path = runPanel(record, [&options](QString& path, QString& reason) {
        // A name without an allowed extension gets the first allowed one appended: "out" with png
        // and jpg allowed becomes "out.png", and "out.gif" becomes "out.gif.png". Because path is
        // passed by reference, the extended path is the one answered, while refusedPaths records
        // the path as it was queued.
        if (!options.allowedFileTypes.isEmpty() && !hasAllowedExtension(path, options.allowedFileTypes))
            path += QLatin1Char('.') + options.allowedFileTypes.first();
        ZWError error;
        if (options.validator && !options.validator(path, &error)) {
            reason = error.description.isEmpty() ? QStringLiteral("the validator refused it") : error.description;
            return false;
        }
        return true;
    });
    m_records.append(record);
    return record.path;
}

void ZWBatchPrompter::presentError(const ZWError& error, QObject* window)
{
    // Nothing is shown; the error is only appended as a record.
    Record record;
    record.kind = Record::Kind::Error;
    record.error = error;
    m_records.append(record);
}

void ZWBatchPrompter::revealInFileViewer(const QString& path)
{
    Record record;
    record.kind = Record::Kind::Reveal;
    record.path = path;
    m_records.append(record);
}
