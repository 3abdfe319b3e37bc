#pragma once

#include "ZWPrompter.h"

#include <QFileDialog>
#include <functional>

// The prompter of an interactive run: alerts are message boxes, panels are file dialogs (the
// toolkit's own, so that they look and behave the same on every desktop). A question tied to a
// window is window-modal over it, like a sheet; any other is application-modal.
//
// Revealing a file asks the desktop's file manager to show it selected
// (org.freedesktop.FileManager1.ShowItems on the session bus) and, where no file manager answers,
// opens the folder that holds it. Tests install a revealer of their own.
class QBTWidgetPrompter : public ZWPrompter {
public:
    using Revealer = std::function<void(const QString& path)>;

    QBTWidgetPrompter();
    ~QBTWidgetPrompter() override;

    ZWAlertResponse runAlert(const ZWAlert& alert) override;
    using ZWPrompter::runAlert;
    std::optional<QString> runSavePanel(const ZWSavePanelOptions& options) override;
    void presentError(const ZWError& error, QObject* window = nullptr) override;
    void revealInFileViewer(const QString& path) override;

    // Null: the desktop's file manager again.
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }
    static void revealWithDesktopFileManager(const QString& path);

protected:
    std::optional<QString> showOpenPanel(const ZWOpenPanelOptions& options) override;

private:
    Revealer m_revealer;
};

// The file dialog of the open panel. A package is a folder: a path that names a folder with one of
// the allowed extensions is taken as it is (typed, or chosen and confirmed), where the toolkit's
// dialog would step into it.
class QBTOpenPanelDialog : public QFileDialog {
    Q_OBJECT
public:
    QBTOpenPanelDialog(const ZWOpenPanelOptions& options, QWidget* parent);
    QString chosenPath() const { return m_chosenPath; }

    void accept() override;

private:
    // Takes `path` when it is a file or folder the panel accepts (closing the dialog); false: the
    // dialog goes on as the toolkit's does.
    bool takes(const QString& path);

    ZWOpenPanelOptions m_options;
    QString m_chosenPath;
};
