/*
 * Answers the prompter's questions with toolkit widgets. Alerts become message boxes whose buttons
 * map back to an index. The save panel reopens until the validator accepts a path, showing each
 * error over it. The open panel is a file dialog subclass that takes package folders itself. Every
 * dialog is parented to the asking window's top-level widget when there is one.
 */
#include "QBTWidgetPrompter.h"

#include "ZWLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

namespace {

// A question about a window sits over it; any other belongs to the application (a dialog on the
// stack must not be the child of a window that may go while it is open).
QWidget* parentWidget(QObject* window)
{
    // window() gives the top-level widget, so a question from a child widget sits over its whole
    // window.
    if (auto* widget = qobject_cast<QWidget*>(window))
        return widget->window();
    return nullptr;
}

// A dialog over a window waits for an answer without blocking the application's other windows.
void placeOver(QDialog& dialog, QObject* window)
{
    // A null or non-widget window leaves the default modality, so exec() blocks the whole
    // application.
    if (qobject_cast<QWidget*>(window))
        dialog.setWindowModality(Qt::WindowModal);
}

QMessageBox::Icon iconOf(ZWAlertStyle style)
{
    switch (style) {
    case ZWAlertStyle::Informational:
        return QMessageBox::Information;
    case ZWAlertStyle::Critical:
        return QMessageBox::Critical;
    case ZWAlertStyle::Warning:
        // Warning, and any style not listed, ends as a warning icon.
        break;
    }
    return QMessageBox::Warning;
}

QString nameFilter(const QStringList& types)
{
    if (types.isEmpty())
        return QString();
    QStringList patterns;
    for (const QString& type : types)
        patterns.append(QStringLiteral("*.") + type);
    // {"txt", "md"} gives "(*.txt *.md)".
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

bool hasAllowedExtension(const QString& path, const QStringList& types)
{
    if (types.isEmpty())
        return true;
    // Only the part after the last dot counts, case-insensitively: "a.TXT" matches "txt", and
    // "a.tar.gz" matches only "gz".
    return types.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

} // namespace

QBTWidgetPrompter::QBTWidgetPrompter() = default;

QBTWidgetPrompter::~QBTWidgetPrompter() = default;

ZWAlertResponse QBTWidgetPrompter::runAlert(const ZWAlert& alert)
{
    QMessageBox box(parentWidget(alert.window));
    placeOver(box, alert.window);
    box.setIcon(iconOf(alert.style));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    const QStringList titles = alert.effectiveButtons();
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString& title = titles.at(i);
        // ["Save", "Cancel", "Don't Save"] gives accept, reject and destructive roles. The first
        // title is always the accept role, even when it is "Cancel".
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
            : title == QLatin1String("Cancel")      ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        QPushButton* button = box.addButton(title, role);
        // Indexed object names let a test find and press a button.
        button->setObjectName(QStringLiteral("alertButton_%1").arg(i));
        buttons.append(button);
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    // Escape is Cancel where there is one; otherwise it is the only button, or nothing.
    for (QAbstractButton* button : buttons) {
        if (button->text() == QLatin1String("Cancel"))
            box.setEscapeButton(button);
    }
    // This runs after the loop, so a lone button becomes the escape button whatever its title.
    if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
    if (alert.showsSuppressionButton) {
        // The message box takes ownership of the check box.
        box.setCheckBox(new QCheckBox(alert.suppressionButtonTitle.isEmpty() ? QStringLiteral("Do not show this message again")
                                                                             : alert.suppressionButtonTitle));
    }
    box.exec();
    ZWAlertResponse response;
    // clickedButton() is null when the box closed without a button, which gives index -1.
    const qsizetype index = buttons.indexOf(box.clickedButton());
    // Closed without a button: the escape button's answer, else the default's.
    if (index >= 0)
        response.buttonIndex = static_cast<int>(index);
    else if (box.escapeButton())
        response.buttonIndex = static_cast<int>(buttons.indexOf(box.escapeButton()));
    // There is no check box unless the suppression button was asked for, so the answer is then
    // always false.
    response.suppressed = box.checkBox() && box.checkBox()->isChecked();
    return response;
}

std::optional<QString> QBTWidgetPrompter::runSavePanel(const ZWSavePanelOptions& options)
{
    QFileDialog dialog(parentWidget(options.window), options.title);
    placeOver(dialog, options.window);
    // The toolkit's own dialog is needed for the label text, default suffix and preselected name
    // to apply.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, options.prompt);
    if (!options.directory.isEmpty())
        dialog.setDirectory(options.directory);
    if (!options.allowedFileTypes.isEmpty()) {
        dialog.setNameFilter(nameFilter(options.allowedFileTypes));
        // The first allowed type is both the dialog's default suffix and the one appended below.
        dialog.setDefaultSuffix(options.allowedFileTypes.first());
    }
    dialog.selectFile(options.nameFieldStringValue);
    // Cancelling, or accepting with no selection, ends the loop with no path; a rejected path
    // reopens the dialog.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QString path = dialog.selectedFiles().first();
        // With types ["pdf"], "report" becomes "report.pdf" and "notes.txt" becomes
        // "notes.txt.pdf".
        if (!hasAllowedExtension(path, options.allowedFileTypes))
            path += QLatin1Char('.') + options.allowedFileTypes.first();
        ZWError error;
        // Without a validator any path is returned. A failing validator fills `error`, which is
        // shown before the dialog reopens.
        if (!options.validator || options.validator(path, &error))
            return path;
        presentError(error, &dialog);
    }
    return std::nullopt;
}

void QBTWidgetPrompter::presentError(const ZWError& error, QObject* window)
{
    QMessageBox box(parentWidget(window));
    placeOver(box, window);
    box.setIcon(QMessageBox::Critical);
    box.setText(error.description);
    // A missing "informativeText" entry reads as an empty text, so no informative text shows.
    const QString informative = error.userInfo.value(QStringLiteral("informativeText")).toString();
    box.setInformativeText(informative);
    // The OK button is named like an alert's first button, so the same lookup finds it.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("alertButton_0"));
    box.exec();
}

void QBTWidgetPrompter::revealInFileViewer(const QString& path)
{
    // An installed revealer replaces the file manager entirely.
    if (m_revealer)
        m_revealer(path);
    else
        revealWithDesktopFileManager(path);
}

void QBTWidgetPrompter::revealWithDesktopFileManager(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // This blocks for up to five seconds waiting for the file manager.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // Any proper reply counts as shown; an error reply or a timeout falls through to opening the
    // folder.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    ZWLog(QStringLiteral("no file manager showed '%@' (%@); opening its folder"), path, reply.errorMessage());
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

std::optional<QString> QBTWidgetPrompter::showOpenPanel(const ZWOpenPanelOptions& options)
{
    QBTOpenPanelDialog dialog(options, parentWidget(options.window));
    placeOver(dialog, options.window);
    // A rejected dialog gives no path.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenPath();
}

// --- the open panel's dialog

QBTOpenPanelDialog::QBTOpenPanelDialog(const ZWOpenPanelOptions& options, QWidget* parent)
    : QFileDialog(parent, options.title), m_options(options)
{
    setObjectName(QStringLiteral("openPanel"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // When files can be chosen the dialog runs in existing-file mode even if folders are also
    // allowed; folders are then taken by takes().
    setFileMode(options.canChooseFiles ? QFileDialog::ExistingFile : QFileDialog::Directory);
    if (!options.prompt.isEmpty())
        setLabelText(QFileDialog::Accept, options.prompt);
    if (!options.directory.isEmpty())
        setDirectory(options.directory);
    if (!options.allowedFileTypes.isEmpty())
        setNameFilter(nameFilter(options.allowedFileTypes));
}

void QBTOpenPanelDialog::accept()
{
    // What was typed is what the user confirmed (the list's selection may follow the typing).
    if (const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); field && !field->text().isEmpty()) {
        // A relative typed name is resolved against the directory being shown; an absolute one
        // stays as typed.
        if (takes(QDir(directory().absolutePath()).absoluteFilePath(field->text())))
            return;
    }
    const QStringList files = selectedFiles();
    // Only a single selection is checked; several fall through to the toolkit's handling.
    if (files.size() == 1 && takes(files.first()))
        return;
    // The toolkit may step into a folder instead of closing, so the result is checked before a
    // path is kept.
    QFileDialog::accept();
    if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
        m_chosenPath = selectedFiles().first();
}

bool QBTOpenPanelDialog::takes(const QString& path)
{
    const QFileInfo info(path);
    // A file counts only when files may be chosen, and a folder only when folders may.
    const bool file = info.isFile() && m_options.canChooseFiles;
    const bool folder = info.isDir() && m_options.canChooseDirectories;
    // With types ["pkg"], the folder "Doc.pkg" is taken while "Docs" returns false.
    if ((!file && !folder) || !hasAllowedExtension(path, m_options.allowedFileTypes))
        return false;
    // A folder without an allowed extension is one to look into, which the dialog does.
    ZWError error;
    // A rejected path is reported over the dialog and still returns true, so the dialog stays open
    // on the current folder instead of stepping in.
    if (m_options.validator && !m_options.validator(path, &error)) {
        QMessageBox::warning(this, windowTitle(), error.description);
        return true;
    }
    m_chosenPath = path;
    // QDialog::accept closes at once, bypassing QFileDialog's own handling of folders.
    QDialog::accept();
    return true;
}
