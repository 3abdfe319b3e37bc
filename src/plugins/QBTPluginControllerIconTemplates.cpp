// The registry's icon templates: the built-ins and the list "icons.json" of the resources.

#include "QBTIconTemplatePlugin.h"
#include "QBTPluginController.h"
#include "ZWJSON.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <nlohmann/json.hpp>

namespace {

// Templates named by the icon list live in this subfolder of the resources path; the built-ins sit
// directly in the resources path itself.
const QString kIconTemplatesFolderName = QStringLiteral("Icon templates");
const QString kIconListFileName = QStringLiteral("icons.json");
// The list is ours, but it is read with a bound all the same.
constexpr qint64 kMaxIconListSize = qint64(4) << 20;
// Base names longer than 32 characters keep their first 29 and get "...", which makes exactly 32:
// a joined text of 40 characters comes back 32 long.
constexpr qsizetype kMaxBaseNameLength = 32;
constexpr qsizetype kCutBaseNameLength = 29;

struct BuiltIn {
    const char* resource;
    const char* name;
};

// Other parts look these up by name: back buttons "Left arrow", done buttons "Done (checkmark)", buttons
// without an icon of their own "Right arrow".
constexpr BuiltIn kBuiltIns[] = {
    {"ios-leftarrow", "Left arrow"},
    {"ios-rightarrow", "Right arrow"},
    {"ios-menulines", "Menu lines"},
    {"ic_done_black_48px", "Done (checkmark)"},
};

// A template plug-in for the SVG file at `path`, or null when it cannot be initialised from that
// file, so callers simply skip it.
QBTIconTemplatePluginPtr templateAt(const QString& path)
{
    auto plugin = std::make_shared<QBTIconTemplatePlugin>();
    return plugin->initWithURL(QUrl::fromLocalFile(path)) ? plugin : nullptr;
}

// The texts of a JSON list (other values skipped); empty for anything but a list.
QStringList textsOf(const nlohmann::ordered_json& list)
{
    QStringList texts;
    if (!list.is_array())
        return texts;
    for (const nlohmann::ordered_json& value : list) {
        if (value.is_string())
            texts << QString::fromStdString(value.get<std::string>());
    }
    return texts;
}

// Whether `name` names a file directly inside the folder (one path component).
bool isPlainFileName(const QString& name)
{
    // Rejects separators of either kind, NUL, "." and "..", so a name from the list cannot reach a
    // file outside the template folder or the folder itself.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

QString QBTPluginController::iconTemplatesPath() const
{
    return m_folders.resourcesPath.isEmpty() ? QString() : m_folders.resourcesPath + QLatin1Char('/') + kIconTemplatesFolderName;
}

QString QBTPluginController::iconTemplateBaseName(const QStringList& names)
{
    QString base = names.join(QStringLiteral(", "));
    if (base.size() > kMaxBaseNameLength)
        base = base.left(kCutBaseNameLength) + QStringLiteral("...");
    return base;
}

void QBTPluginController::reloadIconTemplatePlugins()
{
    // The list is rebuilt from scratch on each call; without a resources path it stays empty,
    // built-ins included.
    m_iconTemplatePlugins.clear();
    if (m_folders.resourcesPath.isEmpty())
        return;

    for (const BuiltIn& builtIn : kBuiltIns) {
        // Each built-in is "<resource>.svg" directly in the resources path and gets its fixed
        // display name; one that fails to load is left out without a log.
        const QString path = m_folders.resourcesPath + QLatin1Char('/') + QLatin1String(builtIn.resource) + QStringLiteral(".svg");
        if (QBTIconTemplatePluginPtr plugin = templateAt(path)) {
            plugin->setPluginName(QLatin1String(builtIn.name));
            m_iconTemplatePlugins.append(plugin);
        }
    }

    const QString folder = iconTemplatesPath();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Hidden files are left out.
    QStringList unused;
    // Every visible .svg file in the folder, with the suffix in any letter case and sorted by
    // name, starts out unused; names the list reaches go into `used`, and the rest are logged at
    // the end.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (entry.suffix().toLower() == QLatin1String("svg"))
            unused << entry.fileName();
    }
    QSet<QString> used;

    nlohmann::ordered_json list;
    {
        QFile file(dir.filePath(kIconListFileName));
        // An unreadable list, or one over the bound (4 << 20 = 4,194,304 bytes), is logged and
        // leaves `list` null, so no listed templates load and every SVG in the folder is reported
        // redundant.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconListSize) {
            ZWLog(QStringLiteral("** unable to read the icon template list '%@'"), file.fileName());
        } else {
            ZWError error;
            // At most the bound is read, even if the file grew after its size was checked; a parse
            // error is logged and likewise leaves the list null.
            if (std::optional<nlohmann::ordered_json> read = ZWOrderedJSONFromText(file.read(kMaxIconListSize), &error))
                list = std::move(*read);
            else
                ZWLog(QStringLiteral("** unable to read the icon template list '%@': %@"), file.fileName(), error.description);
        }
    }

    // Only an object with an "iconGroups" array is used; any other shape loads nothing from the
    // list.
    const nlohmann::ordered_json* groups = nullptr;
    if (list.is_object()) {
        if (auto found = list.find("iconGroups"); found != list.end() && found->is_array())
            groups = &*found;
    }
    if (groups) {
        for (const nlohmann::ordered_json& group : *groups) {
            // Only the group's first value is read: its list of icon entries.
            if (!group.is_object() || group.empty() || !group.begin().value().is_array())
                continue;
            for (const nlohmann::ordered_json& entry : group.begin().value()) {
                if (!entry.is_object())
                    continue;
                // A missing "names" or "icons", or a value that is not a list, gives an empty
                // list: no icons means the entry adds nothing, no names means an empty display
                // name.
                const QStringList names = entry.contains("names") ? textsOf(entry["names"]) : QStringList();
                const QStringList files = entry.contains("icons") ? textsOf(entry["icons"]) : QStringList();
                QString base = iconTemplateBaseName(names);
                // Only the first character is upper-cased, after any cut.
                if (!base.isEmpty())
                    base[0] = base[0].toUpper();
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const QString& fileName = files[i];
                    const QString path = dir.filePath(fileName);
                    // A name that is not one plain component, or that names no existing file, is
                    // logged as missing and not marked used.
                    if (!isPlainFileName(fileName) || !QFileInfo(path).isFile()) {
                        ZWLog(QStringLiteral("** missing icon template file '%@'"), fileName);
                        continue;
                    }
                    // Marked used before loading, so a file that fails to load is neither added
                    // nor reported redundant.
                    used.insert(fileName);
                    QBTIconTemplatePluginPtr plugin = templateAt(path);
                    if (!plugin)
                        continue;
                    // Several icons share the base with a 1-based suffix: names ["star", "rating"]
                    // with two icons give "Star, rating #1" and "Star, rating #2", while a single
                    // icon gets just "Star, rating". A file listed twice makes two templates.
                    plugin->setPluginName(files.size() >= 2 ? base + QStringLiteral(" #") + QString::number(i + 1) : base);
                    m_iconTemplatePlugins.append(plugin);
                }
            }
        }
    }

    // Redundant files are only reported, in name order; they are never loaded.
    for (const QString& fileName : std::as_const(unused)) {
        if (!used.contains(fileName))
            ZWLog(QStringLiteral("** redundant icon template file '%@'"), fileName);
    }
}
