#pragma once

#include "ZWPrompter.h"

#include <QList>
#include <deque>

// A prompter that never waits: batch runs and tests. It answers each question with the next answer
// of its script, or with the default when the script holds nothing that fits — the first button of
// an alert, cancel for a panel — and records every question with the answer it got.
//
// Scripted answers are taken in order. An answer that does not fit the question (a path for an
// alert, a button for a panel, a button number the alert does not have) stays in the script for a
// later question; the question gets its default answer and the mismatch is noted in its record.
//
// Panels check a scripted path as a dialog would: an open panel refuses a file whose extension is
// not allowed, a file when it only chooses folders, a folder when it only chooses files, and a path
// its validator refuses; a save panel appends the first allowed extension to a name that has none of
// them and asks its validator. A refused path is recorded and the panel goes on with the next
// scripted path (a user choosing again); when no path is left it is cancelled.
class ZWBatchPrompter : public ZWPrompter {
public:
    struct Answer {
        enum class Kind { Button, Path, Cancel };
        Kind kind = Kind::Button;
        int buttonIndex = 0;
        bool suppressed = false;
        QString path;
    };

    struct Record {
        enum class Kind { Alert, OpenPanel, SavePanel, Error, Reveal };
        Kind kind = Kind::Alert;
        ZWAlert alert;                  // Kind::Alert
        ZWOpenPanelOptions openPanel;   // Kind::OpenPanel
        ZWSavePanelOptions savePanel;   // Kind::SavePanel
        ZWError error;                  // Kind::Error
        ZWAlertResponse alertResponse;  // what an alert answered
        std::optional<QString> path;    // what a panel answered; the path revealed
        QStringList refusedPaths;       // scripted paths a panel refused, with…
        QStringList refusals;           // …the reason for each
        bool usedDefault = false;       // no scripted answer fitted
        QString note;                   // why the default was used, when a scripted answer did not fit
    };

    ZWBatchPrompter() = default;

    // --- the script
    void answerButton(int buttonIndex, bool suppressed = false);
    void answerPath(const QString& path);
    void answerCancel();
    void clearAnswers() { m_answers.clear(); }
    int pendingAnswerCount() const { return static_cast<int>(m_answers.size()); }

    // --- what was asked
    const QList<Record>& records() const { return m_records; }
    void clearRecords() { m_records.clear(); }

    ZWAlertResponse runAlert(const ZWAlert& alert) override;
    std::optional<QString> runSavePanel(const ZWSavePanelOptions& options) override;
    void presentError(const ZWError& error, QObject* window = nullptr) override;
    // Recorded only: a batch run shows nothing.
    void revealInFileViewer(const QString& path) override;
    using ZWPrompter::runAlert;

protected:
    std::optional<QString> showOpenPanel(const ZWOpenPanelOptions& options) override;

private:
    std::optional<QString> runPanel(Record& record, const std::function<bool(QString&, QString&)>& accept);

    std::deque<Answer> m_answers;
    QList<Record> m_records;
};
