/*
 * Builds the new-plug-in dialog and carries out its create command. saveNewPlugin runs the checks
 * that keep the dialog open behind an alert; makePlugin then unzips the chosen template into a
 * temporary folder, renames its top folder to the bundle, fills its placeholders with escaped
 * values, loads the bundle and asks the controller to install it. finish() is the single exit:
 * m_finishing makes it close the dialog and emit finishedWithPlugin once, and prepare() clears
 * that flag so the dialog can be shown again. Each edit of the name or package-id field refreshes
 * the preview.
 */
#include "QBTCreatePluginDialog.h"

#include "QBTPluginController.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "QBTScriptFileAccess.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWUnzip.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

void alert(const QString& message, const QString& informative = {})
{
    // There is one "Ok" button, and the alert's answer is ignored.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, message, informative, {QStringLiteral("Ok")});
}

// Replaces the placeholders in the file `relativePath` of `bundle`; false when it cannot be read or written.
bool fillIn(const QString& bundle, const QString& relativePath, const QList<std::pair<QString, QString>>& values)
{
    // Both the confined path and the bounded read must succeed; if either fails, the file is not
    // written and the answer is false.
    const QString path = ZWConfinePath(bundle, relativePath);
    const std::optional<QByteArray> data = ZWReadConfinedFile(bundle, relativePath, QBTScriptedPlugin::kMaximumScriptSize);
    if (path.isEmpty() || !data)
        return false;
    QString text = QString::fromUtf8(*data);
    // Placeholders are replaced in list order, everywhere in the text, so text brought in by an
    // earlier value is searched by the later placeholders too.
    for (const auto& [placeholder, value] : values)
        text.replace(placeholder, value);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the template's file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

} // namespace

QList<QBTCreatePluginDialog::Template> QBTCreatePluginDialog::templates()
{
    // The order must match the titles list in the constructor, because the type popup pairs them
    // by position.
    return {
        {201, QStringLiteral("Element_FullInspectorUI.plugintemplate"), false},
        {401, QStringLiteral("PW_Component_JSX.plugintemplate"), false},
        {402, QStringLiteral("PW_Component_NPMPackage.plugintemplate"), false},
        {450, QStringLiteral("PW_WebService.plugintemplate"), true},
    };
}

QBTCreatePluginDialog::QBTCreatePluginDialog(QBTPluginController* registry, const QString& templatesFolder, QWidget* parent)
    : QDialog(parent), m_registry(registry),
      m_templatesFolder(templatesFolder.isEmpty() ? QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/plugintemplates")
                                                  : templatesFolder)
{
    setWindowTitle(QStringLiteral("New Plugin"));
    setModal(true);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setText(QStringLiteral("My Plugin"));
    m_packageId = new QLineEdit;
    m_packageId->setObjectName(QStringLiteral("packageId"));
    m_packageId->setText(QStringLiteral("com.example.plugins.{NAME}"));
    m_preview = new QLabel;
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_type = new QComboBox;
    const QStringList titles{QStringLiteral("Element with inspector"), QStringLiteral("Component (JSX)"),
                             QStringLiteral("Component (npm package)"), QStringLiteral("Web service")};
    const QList<Template> all = templates();
    // titles.value(i) gives an empty title to any template past the fourth, rather than reading
    // past the list.
    for (qsizetype i = 0; i < all.size(); ++i)
        m_type->addItem(titles.value(i), all[i].tag);
    connect(m_name, &QLineEdit::textChanged, this, &QBTCreatePluginDialog::updatePreview);
    connect(m_packageId, &QLineEdit::textChanged, this, &QBTCreatePluginDialog::updatePreview);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Package ID:"), m_packageId);
    form->addRow(QString(), m_preview);
    form->addRow(QStringLiteral("Type:"), m_type);
    auto* buttons = new QDialogButtonBox;
    QPushButton* create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    create->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(create, &QPushButton::clicked, this, &QBTCreatePluginDialog::saveNewPlugin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QBTCreatePluginDialog::cancelNewPlugin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Needed once here, because the default texts were set before the textChanged connections
    // existed.
    updatePreview();
}

QBTCreatePluginDialog::~QBTCreatePluginDialog() = default;

void QBTCreatePluginDialog::prepare()
{
    // Cleared so that a dialog which has already finished can finish again when it is reused.
    m_finishing = false;
    updatePreview();
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString QBTCreatePluginDialog::packageId() const
{
    // Worked out from both fields on each call; saveNewPlugin treats an empty result as a missing
    // name.
    return QBTPluginScriptEditorWindowController::packageIdForName(m_name->text(), m_packageId->text());
}

void QBTCreatePluginDialog::updatePreview() { m_preview->setText(packageId()); }

QString QBTCreatePluginDialog::escapedForXMLText(const QString& text) { return text.toHtmlEscaped(); }

QString QBTCreatePluginDialog::escapedForScriptString(const QString& text)
{
    // Escapes backslash, all three quote kinds, "$" and line breaks so the value stays inside any
    // script string literal, and also rewrites "<", U+2028 and U+2029; for example a"b becomes
    // a\"b.
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '"': escaped += QStringLiteral("\\\""); break;
        case '\'': escaped += QStringLiteral("\\'"); break;
        case '`': escaped += QStringLiteral("\\`"); break;
        case '$': escaped += QStringLiteral("\\$"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case '<': escaped += QStringLiteral("\\x3c"); break;
        case 0x2028: escaped += QStringLiteral("\\u2028"); break;
        case 0x2029: escaped += QStringLiteral("\\u2029"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

void QBTCreatePluginDialog::finish(const QBTScriptedPluginPtr& plugin)
{
    if (m_finishing)
        return;
    m_finishing = true;
    // done() runs before the signal, so receivers find the dialog already closed with Accepted or
    // Rejected.
    QDialog::done(plugin ? Accepted : Rejected);
    emit finishedWithPlugin(plugin);
}

// Escape and the window's close button arrive here, so they end the dialog through finish exactly
// as Cancel does.
void QBTCreatePluginDialog::reject() { cancelNewPlugin(); }

void QBTCreatePluginDialog::cancelNewPlugin() { finish(nullptr); }

void QBTCreatePluginDialog::saveNewPlugin()
{
    // A click after the dialog has finished does nothing.
    if (m_finishing)
        return;
    const QString displayName = m_name->text().trimmed();
    const QString identifier = packageId();
    if (identifier.isEmpty()) {
        alert(QStringLiteral("Your plugin needs a name."));
        return;
    }
    // The name becomes a folder's name: it must be one plain name.
    if (displayName.startsWith(QLatin1Char('.')) || displayName.contains(QLatin1Char('/')) || displayName.contains(QChar(0))) {
        alert(QStringLiteral("That plugin name can't be used."),
              QStringLiteral("A plugin name can't contain \"/\" or begin with \".\". Please try a different plugin name."));
        return;
    }
    // The identifier must be unused in the registry before any file is created.
    if (m_registry->pluginWithPackageIdentifier(identifier)) {
        alert(QStringLiteral("That package id is already in use."), QStringLiteral("Please try a different package id."));
        return;
    }
    const int tag = m_type->currentData().toInt();
    std::optional<Template> chosen;
    // If several templates shared a tag the last would win; an unmatched tag leaves chosen empty.
    for (const Template& entry : templates()) {
        if (entry.tag == tag)
            chosen = entry;
    }
    const QString templateZip = chosen ? m_templatesFolder + QLatin1Char('/') + chosen->name + QStringLiteral(".zip") : QString();
    const QString folder = !chosen ? QString()
                           : chosen->webService ? m_registry->pathForUserCreatedWebServicePlugins()
                                                : m_registry->pathForUserCreatedClipPlugins();
    // An unknown tag, a missing archive and an empty destination all share this one log line and
    // alert.
    if (!chosen || !QFileInfo(templateZip).isFile() || folder.isEmpty()) {
        ZWLog(QStringLiteral("** %@: invalid selection: '%@' (%@, %@)"), QStringLiteral("saveNewPlugin"), m_type->currentText(),
              chosen ? chosen->name : QStringLiteral("(null)"), folder.isEmpty() ? QStringLiteral("(null)") : folder);
        alert(QStringLiteral("Sorry, this plugin type doesn't seem to be currently available. Please choose another."));
        return;
    }
    // The destination folder is created first because the checks below look inside it.
    QDir().mkpath(folder);
    const QString bundleName = displayName + QStringLiteral(".plugin");
    // Checks the full bundle name against the real destination folder, beyond the earlier checks
    // on the bare name.
    if (ZWConfinePath(folder, bundleName).isEmpty()) {
        alert(QStringLiteral("That plugin name can't be used."),
              QStringLiteral("A plugin name can't contain \"/\" or begin with \".\". Please try a different plugin name."));
        return;
    }
    // An existing bundle with that name is a refusal, so the dialog stays open.
    if (QFileInfo::exists(folder + QLatin1Char('/') + bundleName)) {
        alert(QStringLiteral("That plugin name is already in use."),
              QStringLiteral("A plugin file with that name is already installed. Please try a different plugin name."));
        return;
    }
    // makePlugin answers null on any failure, which makes finish reject the dialog, so every
    // failure from here on closes it.
    finish(makePlugin(*chosen, templateZip, displayName, identifier));
}

QBTScriptedPluginPtr QBTCreatePluginDialog::makePlugin(const Template& chosen, const QString& templateZip, const QString& displayName,
                                                       const QString& identifier)
{
    ZWError error;
    // All of the bundle is assembled inside this scratch folder, which lives only until makePlugin
    // returns.
    const std::unique_ptr<QTemporaryDir> scratch = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("plugin-template"), &error);
    // The entry check runs first, and if it fails nothing is extracted.
    if (!scratch || !ZWUnzipCheckEntries(templateZip, scratch->path(), nullptr, &error) ||
        !ZWUnzipToFolder(templateZip, scratch->path(), nullptr, &error)) {
        alert(QStringLiteral("An error occurred decompressing the template file."));
        return nullptr;
    }
    const QString bundle = scratch->path() + QLatin1Char('/') + displayName + QStringLiteral(".plugin");
    // The archive must hold a top folder with the template's name; for
    // "PW_WebService.plugintemplate" and the name "Weather" that folder becomes "Weather.plugin".
    if (!QFileInfo(scratch->path() + QLatin1Char('/') + chosen.name).isDir() ||
        !QDir().rename(scratch->path() + QLatin1Char('/') + chosen.name, bundle)) {
        alert(QStringLiteral("An error occurred copying the template file."),
              QStringLiteral("The template \"%1\" could not be moved to \"%2\".").arg(chosen.name, QFileInfo(bundle).fileName()));
        return nullptr;
    }
    const QString sanitized = QBTPluginScriptEditorWindowController::sanitizeNameForSourceCode(displayName);
    // Lowers only the first character, so "WeatherBox" gives "weatherBox"; an empty result stays
    // empty, so front() is never called on an empty string.
    const QString instanceName = sanitized.isEmpty() ? sanitized : sanitized.front().toLower() + sanitized.mid(1);
    // The results of fillIn are not checked, so a template that lacks one of these files still
    // goes on to be loaded.
    fillIn(bundle, QStringLiteral("Contents/Info.plist"),
           {{QStringLiteral("{{PLUGINNAME}}"), escapedForXMLText(displayName)},
            {QStringLiteral("{{PLUGINPACKAGEID}}"), escapedForXMLText(identifier)}});
    fillIn(bundle, QStringLiteral("Contents/Executables/Main.js"),
           {{QStringLiteral("{{DISPLAYNAME}}"), escapedForScriptString(displayName)},
            {QStringLiteral("{{SHORTDISPLAYTEXT}}"), escapedForScriptString(displayName)},
            {QStringLiteral("{{DEFAULTNAMEFORNEWINSTANCE}}"), escapedForScriptString(instanceName)}});

    QBTScriptedPluginPtr loaded;
    try {
        // An exception while loading is logged and then handled the same way as a null plugin.
        loaded = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(bundle));
    } catch (const std::exception& exception) {
        ZWLog(QStringLiteral("** could not load plugin at %@: %@"), bundle, QString::fromUtf8(exception.what()));
    }
    if (!loaded) {
        alert(QStringLiteral("An error occurred loading the template file."));
        return nullptr;
    }
    const auto installed = m_registry->installPluginsIntoAppSupportDir({loaded}, &error);
    if (!installed || installed->isEmpty()) {
        alert(QStringLiteral("An error occurred installing the new plugin."), error.description);
        return nullptr;
    }
    // The last plug-in in the installed list is taken as the one just made.
    return installed->last();
}
