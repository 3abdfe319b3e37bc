#pragma once

#include "ZWError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// Everything model code asks the user: alerts, open and save panels, error presentation. Model code
// never shows a dialog itself; it asks the current prompter. The application installs one that shows
// dialogs; batch runs and tests install a ZWBatchPrompter, which answers at once from a script.
//
// Every call is synchronous and answers when the user (or the script) has answered. A prompter that
// shows dialogs may attach one to `window` (the document window the question belongs to) as a sheet.
//
// The current prompter is set with setCurrent(); when none is set, current() answers a shared
// ZWBatchPrompter with no script, which gives every question its default answer and never blocks.

enum class ZWAlertStyle { Warning = 0, Informational = 1, Critical = 2 };

struct ZWAlert {
    ZWAlertStyle style = ZWAlertStyle::Warning;
    QString messageText;
    QString informativeText;
    // In the order they are shown; the first is the default. An alert without buttons gets one "OK".
    QStringList buttons;
    // A check box under the text (for "do not show this again"); its state comes back in the answer.
    bool showsSuppressionButton = false;
    QString suppressionButtonTitle; // empty: the prompter's usual wording
    QObject* window = nullptr;

    // The buttons as shown: `buttons`, or "OK" alone when there are none.
    QStringList effectiveButtons() const;
};

struct ZWAlertResponse {
    int buttonIndex = 0;     // 0 for the first button, 1 for the second, …
    bool suppressed = false; // the suppression check box was ticked
};

// Answers whether a chosen path may be taken; false (with `error` filled for the user) keeps the
// panel open. The batch prompter records the refusal and tries its next scripted path.
using ZWPanelValidator = std::function<bool(const QString& path, ZWError* error)>;

struct ZWOpenPanelOptions {
    QString title;
    QString message;
    QString prompt; // the confirm button's title; empty: the prompter's usual wording
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    QStringList allowedFileTypes; // file name extensions without the dot; empty: any file
    QString directory;            // the folder shown first; empty: the prompter's choice
    ZWPanelValidator validator;
    QObject* window = nullptr;
};

struct ZWSavePanelOptions {
    QString title;
    QString message;
    QString prompt;
    QStringList allowedFileTypes; // the first is appended to a name that has none of them
    QString directory;
    QString nameFieldStringValue; // the suggested file name
    ZWPanelValidator validator;
    QObject* window = nullptr;
};

class ZWPrompter {
public:
    virtual ~ZWPrompter();

    virtual ZWAlertResponse runAlert(const ZWAlert& alert) = 0;
    // The chosen path, or none when the panel was cancelled. The path is remembered for the rest of
    // the run (wasPickedInOpenPanel): what the user chose, scripts may read.
    std::optional<QString> runOpenPanel(const ZWOpenPanelOptions& options);
    virtual std::optional<QString> runSavePanel(const ZWSavePanelOptions& options) = 0;
    // Shows an error to the user (its description, and its informative text when there is one).
    virtual void presentError(const ZWError& error, QObject* window = nullptr) = 0;
    // Shows the file or folder in the system's file viewer.
    virtual void revealInFileViewer(const QString& path) = 0;

    // The common alert in one call; answers the index of the chosen button.
    int runAlert(ZWAlertStyle style, const QString& messageText, const QString& informativeText,
                 const QStringList& buttons, QObject* window = nullptr);

    // The paths chosen in open panels during this run, in the order they were chosen (each once).
    static QStringList pathsPickedInOpenPanels();
    static bool wasPickedInOpenPanel(const QString& path);
    static void forgetPathsPickedInOpenPanels(); // tests

    // The prompter model code asks. Never null.
    static std::shared_ptr<ZWPrompter> current();
    // Installs `prompter` (null: back to the shared default) and answers the one it replaces.
    static std::shared_ptr<ZWPrompter> setCurrent(std::shared_ptr<ZWPrompter> prompter);

    // Installs a prompter for the lifetime of the scope and puts the previous one back (tests).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<ZWPrompter> prompter) : m_previous(setCurrent(std::move(prompter))) {}
        ~Scope() { setCurrent(std::move(m_previous)); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<ZWPrompter> m_previous;
    };

protected:
    // Shows the open panel (runOpenPanel remembers its answer).
    virtual std::optional<QString> showOpenPanel(const ZWOpenPanelOptions& options) = 0;
};
