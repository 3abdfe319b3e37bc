#pragma once

#include "QBTExportSetupRunning.h"
#include "ZWNotificationToken.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The modal window in which the user chooses the export targets and the app's identifiers and
// versions before an export. It shows one document's export settings (QBTDocument::exportSettings,
// the nine kQBTExportSetting… keys) and writes them back on Export or Apply; the exporters read them
// from the document.
//
// One use: setDocument, setExportTargetsBoxVisible, runModal (or the three at once through
// QBTExportSetupRunning). The controls carry the names the rest of the program and the tests know
// them by (objectName): "scrollView", "exportSettingsView", "exportDescText", "exportTargetsBox",
// "exportForIOSCheckbox", "exportForAndroidCheckbox", "iOSBundleIdText", "iOSBundleVersionText",
// "androidPackageNameText", "androidVersionCodeText", "androidVersionNameText",
// "androidCreateExpansionFileCheckbox", "androidAppLicenseKeyText", "exportButton", "applyButton",
// "cancelButton".
//
// Showing a document puts the defaults into the controls first and then the document's stored keys,
// so nothing shown for an earlier document carries over; a stored value of the wrong kind shows that
// key's default (with a log line). Storing writes the controls' values over the document's stored
// dictionary, so keys this window does not know survive, as one undoable step "Export Settings" that
// marks the document edited; unchanged settings store nothing.
class QBTExportSetupWindowController : public QDialog, public QBTExportSetupRunning {
    Q_OBJECT
public:
    // A window of its own (the program uses the shared one; tests make their own).
    explicit QBTExportSetupWindowController(QWidget* parent = nullptr);
    ~QBTExportSetupWindowController() override;

    // The application's window, made on first use; it lives until the process ends.
    static QBTExportSetupWindowController& sharedController();

    // The document whose settings are shown (not kept alive; forgotten when it closes). Shows the
    // description with the document's app name and the document's settings.
    void setDocument(QBTDocument* document);
    QBTDocument* document() const { return m_document; }
    void setExportTargetsBoxVisible(bool visible);
    // Centres the window on the active window (else on the screen) and runs it modally: 1 after Export,
    // 0 after Cancel, Escape or the close button.
    int runModal();
    int runModal(QBTDocument& document, bool showsTargets, QWidget* parent) override;

    // --- actions of the controls
    // Stores the settings, ends the run with 1 and closes the window (nothing while Export is disabled).
    void exportAction();
    // Stores the settings and tells the user so; the window stays open (nothing while Apply is disabled,
    // as Export is, by an invalid version code).
    void applyAction();
    // Ends the run with 0 and closes the window; the document is not changed.
    void cancelAction();
    void androidCreateExpansionFileAction();
    // The version code field changed.
    void controlTextDidChange();

    // --- settings and controls
    // The nine keys as the controls show them: check boxes as 0 or 1, fields as their text.
    QVariantMap _settings() const;
    // Puts the keys present in `settings` into their controls (none: the defaults), then validates.
    void _setSettings(const QVariantMap& settings);
    // Puts the defaults into the controls, then validates.
    void _defaultSettings();
    // Marks the version code field and enables Export by whether the version code is all digits; enables
    // the licence key field with the expansion-file box.
    void _validateSettings();

    // The defaults: both targets, the exporters' identifier patterns for the current user id with
    // "{{APP_NAME}}" for the app's name, versions "1.0", code "1", no expansion file, no licence key.
    static QVariantMap defaultSettings();
    // The description text with "{{APP_NAME}}" where the app's name goes.
    QString exportDescTextTemplate() const { return m_exportDescTextTemplate; }
    bool invalidSettings() const { return m_invalidSettings; }

    // Escape and the close button cancel.
    void reject() override;

private:
    void buildControls();
    void setFieldLook(const QColor& background, const QString& toolTip);
    // Puts one stored value into its control; a value of the wrong kind puts the default instead.
    // Keys without a control are passed over.
    void applySetting(const QString& key, const QVariant& value, const QVariantMap& defaults);
    // False when nothing could be stored (no document).
    bool storeSettings();
    // Centres the window over `window` (none: the screen) and runs it modally.
    int runModalOver(QWidget* window);

    QBTDocument* m_document = nullptr;
    // Each settings key with its control (a QCheckBox or a QLineEdit), in the order of the window.
    QList<std::pair<QString, QWidget*>> m_controlsByKey;
    ZWNotificationToken m_documentClosing;
    QString m_exportDescTextTemplate;
    bool m_invalidSettings = false;

    QScrollArea* m_scrollView = nullptr;
    QWidget* m_exportSettingsView = nullptr;
    QLabel* m_exportDescText = nullptr;
    QGroupBox* m_exportTargetsBox = nullptr;
    QCheckBox* m_exportForIOSCheckbox = nullptr;
    QCheckBox* m_exportForAndroidCheckbox = nullptr;
    QLineEdit* m_iOSBundleIdText = nullptr;
    QLineEdit* m_iOSBundleVersionText = nullptr;
    QLineEdit* m_androidPackageNameText = nullptr;
    QLineEdit* m_androidVersionCodeText = nullptr;
    QLineEdit* m_androidVersionNameText = nullptr;
    QCheckBox* m_androidCreateExpansionFileCheckbox = nullptr;
    QLineEdit* m_androidAppLicenseKeyText = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
