/*
 * Holds the modal dialog in which a document's export settings are edited. buildControls ties each
 * settings key to one check box or line edit in m_controlsByKey. That list drives reading the
 * controls (_settings), filling them (_setSettings via applySetting) and the tab order.
 * setDocument fills the description and then the defaults followed by the stored keys. runModal
 * centres the dialog and runs it. Export and Apply merge the controls' values into the document
 * through the undo manager, and _validateSettings keeps both buttons disabled while the version
 * code contains a non-digit.
 */
#include "QBTExportSetupWindowController.h"

#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTExportUserIdentity.h"
#include "ZWError.h"
#include "ZWKeyValueUndo.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWUndoGroupGuard.h"
#include "ZWVariantKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// This placeholder appears in the description template and is left inside the default identifiers;
// setDocument replaces it only in the description.
const QString kAppNamePlaceholder = QStringLiteral("{{APP_NAME}}");
const QString kExportSettingsKey = QStringLiteral("exportSettings");

const QString kDescriptionTemplate =
    QStringLiteral("Choose the platforms to export \"{{APP_NAME}}\" for, and the identifiers and versions the "
                   "exported app carries. The settings are saved with the project.");
const QString kVersionCodeToolTip = QStringLiteral("Version code can contain only numbers.");
const QString kLicenseKeyDisabledPlaceholder = QStringLiteral("APK Expansion File needs to be enabled.");

// The background of the version code field while its text is invalid; the valid look is plain
// white.
const QColor kInvalidFieldColor = QColor::fromRgbF(1.0f, 0.8f, 0.87f, 1.0f);
const QColor kValidFieldColor = QColor(Qt::white);

QCheckBox* makeCheckBox(const QString& title, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* makeField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMinimumWidth(320);
    return field;
}

QPushButton* makeButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QLatin1String(name));
    // Without auto-default, a focused Cancel or Apply does not take Return, so Return always goes
    // to the default button, Export.
    button->setAutoDefault(false);
    return button;
}

// Only ASCII 0–9 count, so "12" passes while "12a" and other scripts' digits fail. An empty string
// passes, because all_of holds on an empty range.
bool isAllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// buildControls must come first, because every later step touches the controls.
QBTExportSetupWindowController::QBTExportSetupWindowController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportSetup"));
    setWindowTitle(QStringLiteral("Export Settings"));
    buildControls();
    // The version code field is white while valid, whatever the desktop's colour scheme.
    setFieldLook(kValidFieldColor, QString());
    // As the window opens: the settings view shown from its top, the description kept as the template,
    // and the defaults.
    m_scrollView->verticalScrollBar()->setValue(0);
    // Taken before any setDocument has substituted a name, so each later substitution starts from
    // the untouched placeholder text.
    m_exportDescTextTemplate = m_exportDescText->text();
    // Fills the controls and runs the first validation, which enables Export and Apply for the
    // all-digit default code "1".
    _defaultSettings();
}

QBTExportSetupWindowController::~QBTExportSetupWindowController() = default;

// The QPointer nulls itself if the dialog is deleted, so the next call builds a new one instead of
// returning a dangling reference.
QBTExportSetupWindowController& QBTExportSetupWindowController::sharedController()
{
    // A window without a parent; QApplication takes its native window down when it ends.
    static QPointer<QBTExportSetupWindowController> shared;
    if (!shared)
        shared = new QBTExportSetupWindowController();
    return *shared;
}

void QBTExportSetupWindowController::buildControls()
{
    // Made without a parent; setWidget below reparents it into the scroll area.
    m_exportSettingsView = new QWidget;
    m_exportSettingsView->setObjectName(QStringLiteral("exportSettingsView"));
    auto* settingsLayout = new QVBoxLayout(m_exportSettingsView);

    // Display names are the user's text, shown as they are typed.
    m_exportDescText = new QLabel(kDescriptionTemplate, m_exportSettingsView);
    m_exportDescText->setObjectName(QStringLiteral("exportDescText"));
    // Plain text stops Qt's automatic format detection from reading a name such as "<b>App</b>" as
    // markup.
    m_exportDescText->setTextFormat(Qt::PlainText);
    m_exportDescText->setWordWrap(true);
    settingsLayout->addWidget(m_exportDescText);

    m_exportTargetsBox = new QGroupBox(QStringLiteral("Export For"), m_exportSettingsView);
    m_exportTargetsBox->setObjectName(QStringLiteral("exportTargetsBox"));
    auto* targetsLayout = new QHBoxLayout(m_exportTargetsBox);
    m_exportForIOSCheckbox = makeCheckBox(QStringLiteral("iOS"), "exportForIOSCheckbox", m_exportTargetsBox);
    m_exportForAndroidCheckbox = makeCheckBox(QStringLiteral("Android"), "exportForAndroidCheckbox", m_exportTargetsBox);
    targetsLayout->addWidget(m_exportForIOSCheckbox);
    targetsLayout->addWidget(m_exportForAndroidCheckbox);
    targetsLayout->addStretch();
    settingsLayout->addWidget(m_exportTargetsBox);

    auto* iosBox = new QGroupBox(QStringLiteral("iOS"), m_exportSettingsView);
    auto* iosLayout = new QFormLayout(iosBox);
    m_iOSBundleIdText = makeField("iOSBundleIdText", iosBox);
    m_iOSBundleVersionText = makeField("iOSBundleVersionText", iosBox);
    iosLayout->addRow(QStringLiteral("Bundle identifier:"), m_iOSBundleIdText);
    iosLayout->addRow(QStringLiteral("Bundle version:"), m_iOSBundleVersionText);
    settingsLayout->addWidget(iosBox);

    auto* androidBox = new QGroupBox(QStringLiteral("Android"), m_exportSettingsView);
    auto* androidLayout = new QFormLayout(androidBox);
    m_androidPackageNameText = makeField("androidPackageNameText", androidBox);
    m_androidVersionCodeText = makeField("androidVersionCodeText", androidBox);
    m_androidVersionNameText = makeField("androidVersionNameText", androidBox);
    m_androidCreateExpansionFileCheckbox =
        makeCheckBox(QStringLiteral("Create APK Expansion File"), "androidCreateExpansionFileCheckbox", androidBox);
    m_androidAppLicenseKeyText = makeField("androidAppLicenseKeyText", androidBox);
    androidLayout->addRow(QStringLiteral("Package name:"), m_androidPackageNameText);
    androidLayout->addRow(QStringLiteral("Version code:"), m_androidVersionCodeText);
    androidLayout->addRow(QStringLiteral("Version name:"), m_androidVersionNameText);
    androidLayout->addRow(QString(), m_androidCreateExpansionFileCheckbox);
    androidLayout->addRow(QStringLiteral("App license key:"), m_androidAppLicenseKeyText);
    settingsLayout->addWidget(androidBox);
    settingsLayout->addStretch();

    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control
    m_scrollView->setWidget(m_exportSettingsView);
    // Large enough to show every setting without scrolling where the screen allows.
    QSize shown = m_exportSettingsView->sizeHint() + QSize(2, 2) * m_scrollView->frameWidth();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        shown = shown.boundedTo(screen->availableSize() * 0.8);
    m_scrollView->setMinimumSize(shown);

    m_cancelButton = makeButton(QStringLiteral("Cancel"), "cancelButton", this);
    m_applyButton = makeButton(QStringLiteral("Apply"), "applyButton", this);
    m_exportButton = makeButton(QStringLiteral("Export"), "exportButton", this);
    m_exportButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_exportButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scrollView, 1);
    layout->addLayout(buttons);

    // This order sets the tab order below. _settings and applySetting rely on each control being
    // either a QCheckBox or a QLineEdit.
    m_controlsByKey = {
        {kQBTExportSettingExportForIOS, m_exportForIOSCheckbox},
        {kQBTExportSettingExportForAndroid, m_exportForAndroidCheckbox},
        {kQBTExportSettingIOSBundleId, m_iOSBundleIdText},
        {kQBTExportSettingIOSBundleVersion, m_iOSBundleVersionText},
        {kQBTExportSettingAndroidPackageName, m_androidPackageNameText},
        {kQBTExportSettingAndroidVersionCode, m_androidVersionCodeText},
        {kQBTExportSettingAndroidVersionName, m_androidVersionNameText},
        {kQBTExportSettingAndroidCreateExpansionFile, m_androidCreateExpansionFileCheckbox},
        {kQBTExportSettingAndroidAppLicenseKey, m_androidAppLicenseKeyText},
    };
    // Top to bottom, then the buttons left to right.
    QWidget* previous = nullptr;
    for (const auto& [key, control] : std::as_const(m_controlsByKey)) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    // `previous` is the last control here because the list above is never empty.
    setTabOrder(previous, m_cancelButton);
    setTabOrder(m_cancelButton, m_applyButton);
    setTabOrder(m_applyButton, m_exportButton);

    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportAction(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { applyAction(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelAction(); });
    // clicked fires only on user clicks, not on setChecked, so _setSettings validates on its own
    // after filling the controls.
    connect(m_androidCreateExpansionFileCheckbox, &QCheckBox::clicked, this,
            [this] { androidCreateExpansionFileAction(); });
    // textChanged also fires on setText, so filling the field from a document revalidates as well.
    connect(m_androidVersionCodeText, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
}

// --- document and run

void QBTExportSetupWindowController::setDocument(QBTDocument* document)
{
    m_document = document;
    // Drops any observation of the previous document before watching the new one.
    m_documentClosing.reset();
    if (document)
        m_documentClosing = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentWillCloseNotification, document, [this](const ZWNotification&) {
                // Forgetting the document on close makes a later Export or Apply log "no document"
                // instead of writing to a closed document.
                m_document = nullptr;
                m_documentClosing.reset();
            });

    const QBTAppPatch* patch = document ? document->appPatch() : nullptr;
    const QBTAppPatchRootNode* root = patch ? patch->rootNode() : nullptr;
    QString description = m_exportDescTextTemplate;
    // With no document, patch or root node the placeholder becomes empty, and the description
    // reads export "" for.
    description.replace(kAppNamePlaceholder, root ? root->appDisplayName() : QString());
    m_exportDescText->setText(description);

    // The defaults first, so that a key the document lacks shows its default rather than what the
    // previous document had.
    _defaultSettings();
    if (document)
        _setSettings(document->exportSettings());
}

void QBTExportSetupWindowController::setExportTargetsBoxVisible(bool visible)
{
    m_exportTargetsBox->setVisible(visible);
}

int QBTExportSetupWindowController::runModal()
{
    QWidget* active = QApplication::activeWindow();
    // When this dialog is itself the active window it is not used as its own parent, and the
    // screen is used instead.
    return runModalOver(active != this ? active : nullptr);
}

int QBTExportSetupWindowController::runModal(QBTDocument& document, bool showsTargets, QWidget* parent)
{
    setDocument(&document);
    setExportTargetsBoxVisible(showsTargets);
    return parent ? runModalOver(parent) : runModal();
}

int QBTExportSetupWindowController::runModalOver(QWidget* window)
{
    // Qt sets WA_Resized once the dialog has a size, so only the first run sizes it to its hint;
    // later runs keep any size the user gave it.
    if (!testAttribute(Qt::WA_Resized))
        resize(sizeHint());
    QRect area;
    if (window)
        area = window->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    // exec returns the value passed to done, and any result other than 1 (such as a plain reject)
    // counts as 0.
    return exec() == 1 ? 1 : 0;
}

// --- actions

void QBTExportSetupWindowController::exportAction()
{
    // Repeats the disabled button's guard for callers that invoke the action directly.
    if (m_invalidSettings)
        return;
    // The run ends with 1 even when nothing could be stored; storeSettings has already logged the
    // reason.
    storeSettings();
    done(1);
}

void QBTExportSetupWindowController::applyAction()
{
    // The short-circuit skips storing while the settings are invalid, and no alert appears when
    // storing fails.
    if (m_invalidSettings || !storeSettings())
        return;
    ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Settings saved."),
        QStringLiteral("Settings were applied to the project and will be in effect in the next export."), {},
        this);
}

void QBTExportSetupWindowController::cancelAction()
{
    done(0);
}

void QBTExportSetupWindowController::reject()
{
    // Escape and the window's close button call reject, so they take the same path as Cancel.
    cancelAction();
}

void QBTExportSetupWindowController::androidCreateExpansionFileAction()
{
    _validateSettings();
}

void QBTExportSetupWindowController::controlTextDidChange()
{
    _validateSettings();
}

bool QBTExportSetupWindowController::storeSettings()
{
    if (!m_document) {
        ZWLog(QStringLiteral("** %s: no document to store the export settings in"), ZW_METHOD_NAME);
        return false;
    }
    // The controls' values over what the document holds: keys of newer versions stay.
    const QVariantMap before = m_document->exportSettings();
    QVariantMap settings = before;
    // Overlays the nine shown keys. For example, stored {exportForIOS: 0, K: x} with the box
    // checked becomes {exportForIOS: 1, K: x}, so a key the window does not know, such as K,
    // survives.
    const QVariantMap shown = _settings();
    for (auto it = shown.begin(); it != shown.end(); ++it)
        settings.insert(it.key(), it.value());
    ZWLog(QStringLiteral("export settings: %@"), QVariant(settings));
    // An unchanged map returns before the undo group opens, so no empty step is recorded and the
    // document is not marked edited.
    if (settings == before)
        return true;
    ZWUndoManager* undo = m_document->undoManager();
    // The guard lives until the function returns, so the keyed write below falls inside the one
    // step named "Export Settings".
    ZWUndoGroupGuard step(undo, QStringLiteral("Export Settings"));
    ZWError error;
    if (ZWSetValueForKeyWithUndo(undo, *m_document, settings, kExportSettingsKey, {}, &error))
        return true;
    ZWLog(QStringLiteral("** %s: the export settings were not stored: %@"), ZW_METHOD_NAME, error.description);
    return false;
}

// --- settings and controls

QVariantMap QBTExportSetupWindowController::defaultSettings()
{
    const QString userId = QBTGlobalUserId();
    QString packageUserId = userId;
    // The Android package takes the user id without hyphens ("ab-cd" becomes "abcd"), while the
    // iOS bundle id keeps them.
    packageUserId.remove(QLatin1Char('-'));
    // The "%@" slot goes into the exporters' patterns, and ZWFormat then fills it with the user
    // id; the app name stays as the placeholder.
    const QString userIdSlot = QStringLiteral("%@");
    return {
        {kQBTExportSettingExportForIOS, 1},
        {kQBTExportSettingExportForAndroid, 1},
        {kQBTExportSettingIOSBundleId,
         ZWFormat(QBTAppExporter_iOS7::bundleIdWithUserId(userIdSlot, kAppNamePlaceholder), userId)},
        {kQBTExportSettingIOSBundleVersion, QStringLiteral("1.0")},
        {kQBTExportSettingAndroidPackageName,
         ZWFormat(QBTAppExporter_AndroidZavira::packageIdWithUserId(userIdSlot, kAppNamePlaceholder), packageUserId)},
        {kQBTExportSettingAndroidVersionCode, QStringLiteral("1")},
        {kQBTExportSettingAndroidVersionName, QStringLiteral("1.0")},
        {kQBTExportSettingAndroidCreateExpansionFile, 0},
        {kQBTExportSettingAndroidAppLicenseKey, QString()},
    };
}

QVariantMap QBTExportSetupWindowController::_settings() const
{
    QVariantMap settings;
    // Check boxes become 0 or 1 and fields their text, so a stored value compares equal in
    // storeSettings only when it has those kinds.
    for (const auto& [key, control] : m_controlsByKey) {
        if (const auto* box = qobject_cast<const QCheckBox*>(control))
            settings.insert(key, box->isChecked() ? 1 : 0);
        else
            settings.insert(key, static_cast<const QLineEdit*>(control)->text());
    }
    return settings;
}

void QBTExportSetupWindowController::_setSettings(const QVariantMap& settings)
{
    // An empty map means nothing was stored, so the defaults are shown. Otherwise only the present
    // keys are written, and absent keys keep what the controls held, which is why setDocument puts
    // the defaults in first.
    if (settings.isEmpty()) {
        _defaultSettings();
        return;
    }
    const QVariantMap defaults = defaultSettings();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        applySetting(it.key(), it.value(), defaults);
    _validateSettings();
}

void QBTExportSetupWindowController::_defaultSettings()
{
    // defaultSettings is never empty, so this call cannot come back through the empty branch of
    // _setSettings.
    _setSettings(defaultSettings());
}

void QBTExportSetupWindowController::applySetting(const QString& key, const QVariant& value, const QVariantMap& defaults)
{
    // A linear search over the nine pairs keeps the list's order as the single source of
    // key-to-control mapping.
    const auto entry = std::find_if(m_controlsByKey.cbegin(), m_controlsByKey.cend(),
                                    [&](const auto& pair) { return pair.first == key; });
    if (entry == m_controlsByKey.cend())
        return; // a key of another version: kept in the document, not shown
    auto* box = qobject_cast<QCheckBox*>(entry->second);
    // A check box needs a number and a field needs text. For example, "yes" stored for
    // exportForIOS fails, is logged, and shows the default 1, while the document keeps "yes" until
    // the next store.
    const bool fits = box ? ZWVariantIsNumber(value) : ZWVariantKind(value) == ZWValueKind::Text;
    QVariant shown = value;
    if (!fits) {
        ZWLog(QStringLiteral("** %s: the export setting %@ holds %@ where %@ belongs; its default is shown"),
              ZW_METHOD_NAME, key, ZWVariantKindDescription(value),
              box ? QStringLiteral("a number") : QStringLiteral("a string"));
        shown = defaults.value(key);
    }
    if (box)
        box->setChecked(shown.toBool());
    else
        static_cast<QLineEdit*>(entry->second)->setText(shown.toString());
}

void QBTExportSetupWindowController::_validateSettings()
{
    const bool valid = isAllDigits(m_androidVersionCodeText->text());
    // The look changes only on a flip. For example, editing "12" to "12a" turns the field pink and
    // adds the tool tip, and going back to "12" restores the white look.
    if (m_invalidSettings && valid)
        setFieldLook(kValidFieldColor, QString());
    else if (!m_invalidSettings && !valid)
        setFieldLook(kInvalidFieldColor, kVersionCodeToolTip);
    m_invalidSettings = !valid;
    m_exportButton->setEnabled(valid);
    // Settings that cannot be exported are not stored either: batch exports would use them.
    m_applyButton->setEnabled(valid);

    // The licence key field is usable only while the expansion-file box is checked; when disabled,
    // its placeholder says why.
    const bool expansionFile = m_androidCreateExpansionFileCheckbox->isChecked();
    m_androidAppLicenseKeyText->setEnabled(expansionFile);
    m_androidAppLicenseKeyText->setPlaceholderText(expansionFile ? QString() : kLicenseKeyDisabledPlaceholder);
}

void QBTExportSetupWindowController::setFieldLook(const QColor& background, const QString& toolTip)
{
    // Starts from the field's current palette so that only the base and text colours change.
    QPalette palette = m_androidVersionCodeText->palette();
    palette.setColor(QPalette::Base, background);
    // Dark text on the light backgrounds whatever the desktop's colour scheme.
    palette.setColor(QPalette::Text, QColor(Qt::black));
    m_androidVersionCodeText->setPalette(palette);
    m_androidVersionCodeText->setToolTip(toolTip);
}
