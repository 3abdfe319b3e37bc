// The iOS exporter's property lists and resource files: entitlements, prefix header, Info.plist, the
// language folder with its strings, the app icon set's contents and the launch screen.

#include "QBTAppExporter_iOS7.h"

#include "QBTAppPatchRootNode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportWriter.h"
#include "QBTIOSExportHooks.h"
#include "TBNMutablePatch.h"
#include "ZWLog.h"

#include <QDir>
#include <QSet>

namespace {

// Property-list element names an entry may use.
bool isPropertyListElementName(const QString& type)
{
    // A function-local static set is built once on the first call; the match is exact and
    // case-sensitive, so a type such as "String" or "bool" is rejected.
    static const QSet<QString> names = {QStringLiteral("string"), QStringLiteral("true"),    QStringLiteral("false"),
                                        QStringLiteral("integer"), QStringLiteral("real"),   QStringLiteral("date"),
                                        QStringLiteral("data"),    QStringLiteral("array"),  QStringLiteral("dict")};
    return names.contains(type);
}

// "<key>…</key>\n<type>…</type>\n" per entry, in key order; keys and values escaped for XML. An entry
// whose type is not a property-list element is left out with a log line.
QString propertyListEntries(const QVariantMap& entries)
{
    QString text;
    // QVariantMap iterates in ascending key order, so entries come out sorted by key rather than
    // in insertion order; keys "b" then "a" are written as "a", then "b".
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A value that is not a map becomes an empty map, which gives an empty type; that type
        // fails the element check, so the entry is logged and skipped.
        const QVariantMap entry = it.value().toMap();
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (!isPropertyListElementName(type)) {
            ZWLog(QStringLiteral("** property list entry '%@' has type '%@', which is not a property list element; "
                                 "left out"),
                  it.key(), type);
            continue;
        }
        // Only the key and the value are escaped; the type goes in as is, and the check above
        // limits it to the nine listed names. For example, type "true" with no value gives
        // <true></true>.
        text += ZWFormat(QStringLiteral("<key>%@</key>\n<%@>%@</%@>\n"), QBTAppExporter::escapeStringForPlainXML(it.key()),
                         type, QBTAppExporter::escapeStringForPlainXML(entry.value(QStringLiteral("value")).toString()),
                         type);
    }
    return text;
}

QVariantMap stringEntry(const QString& value)
{
    // Builds the {type, value} map that propertyListEntries reads, with the type fixed to string.
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), value}};
}

} // namespace

void QBTAppExporter_iOS7::writeEntitlements()
{
    // The entitlement entries are rendered and indented by 4 before they fill the template's
    // {{PROPERTIES}} placeholder.
    const QString text = fillCodeTemplate(
        readCodeTemplate(QStringLiteral("ios_project_entitlements")),
        {{QStringLiteral("{{PROPERTIES}}"), VivuIndentedString(propertyListEntries(m_entitlementsProps), 4)}});
    const QString path = QDir(sourcesPath()).filePath(ZWFormat(QStringLiteral("%@.entitlements"), appName()));
    // A null result from the template fill ends the method, so nothing is written or recorded.
    if (text.isNull())
        return;
    writeProjectFileText(path, text);
    // The path is added to writtenFiles only on this non-null path, after the write call.
    writtenFiles().append(path);
}

QString QBTAppExporter_iOS7::infoPlistText(const TBNMutablePatch& appPatch)
{
    const QBTAppPatchRootNode* root = appRootNode();
    const QString copyright = root ? root->appShortCopyright() : QString();
    const QDateTime now = clockTime();
    QString orientations;
    // Portrait adds one orientation line and landscape adds two; with neither, the placeholder is
    // filled with an empty string.
    if (root && root->supportsPortraitLayouts())
        orientations += QStringLiteral("\t\t<string>UIInterfaceOrientationPortrait</string>\n");
    if (root && root->supportsLandscapeLayouts())
        orientations += QStringLiteral("\t\t<string>UIInterfaceOrientationLandscapeLeft</string>\n"
                                       "\t\t<string>UIInterfaceOrientationLandscapeRight</string>\n");
    QString text = fillCodeTemplate(
        readCodeTemplate(QStringLiteral("ios_project_info_plist")),
        {{QStringLiteral("{{COPYRIGHT_KEY}}"),
          copyright.isEmpty()
              ? QStringLiteral("")
              : ZWFormat(QStringLiteral("\t<key>NSHumanReadableCopyright</key>\n  <string>Copyright %ld %@</string>\n"),
                         qint64(now.date().year()), escapeStringForPlainXML(copyright))},
         {QStringLiteral("{{APPDEFAULTLANGUAGE}}"), escapeStringForPlainXML(root ? root->appDefaultLanguage() : QString())},
         {QStringLiteral("{{BUNDLEID}}"), escapeStringForPlainXML(m_bundleId)},
         {QStringLiteral("{{BUNDLEVERSION}}"), escapeStringForPlainXML(m_bundleVersion)},
         {QStringLiteral("{{SUPPORTEDINTERFACEORIENTATIONS}}"), orientations}});
    // A null template result is returned unchanged, before any font or additional-property work is
    // done.
    if (text.isNull())
        return text;

    // Font names are spliced in as text. The code finds the first UIAppFonts key, then the next
    // "<array>\n" after it, and inserts one string line per font right after that. If either
    // marker is missing, the fonts are left out without a message.
    if (!fontResourceNamesForPlist().isEmpty()) {
        const QString keyMarker = QStringLiteral("<key>UIAppFonts</key>\n");
        const QString arrayMarker = QStringLiteral("<array>\n");
        const qsizetype key = text.indexOf(keyMarker);
        const qsizetype array = key < 0 ? -1 : text.indexOf(arrayMarker, key + keyMarker.size());
        if (array >= 0) {
            QString lines;
            for (const QString& font : fontResourceNamesForPlist())
                lines += ZWFormat(QStringLiteral(" \t\t<string>%@</string>\n"), escapeStringForPlainXML(font));
            text.insert(array + arrayMarker.size(), lines);
        }
    }

    // These are the default usage descriptions. QVariantMap::insert of a whole map replaces values
    // on shared keys, so a service entry with the same key overrides the default.
    QVariantMap additional = {
        {QStringLiteral("NSLocationWhenInUseUsageDescription"), stringEntry(QStringLiteral("Shows user location on map"))},
        {QStringLiteral("NSCameraUsageDescription"), stringEntry(QStringLiteral("Photos can be used within the app"))},
        {QStringLiteral("NSPhotoLibraryUsageDescription"), stringEntry(QStringLiteral("Photos can be used within the app"))},
        {QStringLiteral("NSPhotoLibraryAddUsageDescription"),
         stringEntry(QStringLiteral("Content from the app can be saved to your Photos"))},
    };
    // Every node in the patch is asked. Null nodes and nodes without iOS service hooks are
    // skipped, and a hook that returns nullopt adds nothing. On a duplicate key, a later node
    // replaces an earlier one.
    for (const TBNNodePtr& node : appPatch.allNodes()) {
        if (const auto service = (node ? QBTExportWriterFor<QBTIOSServiceExportHooks>(*node, this) : nullptr)) {
            if (const std::optional<QVariantMap> entries = service->getIOSInfoPlistPropertiesWithExporter(this))
                additional.insert(*entries);
        }
    }
    // A second fill pass runs over the already filled text to fill {{ADDITIONAL_PROPERTIES}}.
    return fillCodeTemplate(text, {{QStringLiteral("{{ADDITIONAL_PROPERTIES}}"),
                                    VivuIndentedString(propertyListEntries(additional), 4)}});
}

void QBTAppExporter_iOS7::writePropertyListsAndResources(const TBNMutablePatch& appPatch)
{
    const QDir sources(sourcesPath());
    writeProjectFileText(sources.filePath(ZWFormat(QStringLiteral("%@-Prefix.pch"), appName())),
                  readCodeTemplate(QStringLiteral("ios_project_pch")));
    // Unlike writeEntitlements, no null check guards these writes, and none of these paths are
    // added to writtenFiles here.
    writeProjectFileText(sources.filePath(ZWFormat(QStringLiteral("%@-Info.plist"), appName())), infoPlistText(appPatch));

    const QBTAppPatchRootNode* root = appRootNode();
    QString language = root ? root->appDefaultLanguage() : QString();
    // The language names a folder. An empty language, one with a slash, or one that starts with a
    // dot (such as "." or "../x") falls back to "en", while "de" gives de.lproj.
    if (language.isEmpty() || language.contains(QLatin1Char('/')) || language.startsWith(QLatin1Char('.')))
        language = QStringLiteral("en");
    const QString languageFolder = sources.filePath(ZWFormat(QStringLiteral("%@.lproj"), language));
    // The folder has to exist before InfoPlist.strings and the app's strings file are written into
    // it.
    makeFolder(languageFolder);
    writeProjectFileText(QDir(languageFolder).filePath(QStringLiteral("InfoPlist.strings")),
                  QStringLiteral("/* Localized versions of Info.plist keys */"));
    // The icon contents go under m_imageAssetsPath, not under the sources folder.
    writeProjectFileText(m_imageAssetsPath + QStringLiteral("/AppIcon.appiconset/Contents.json"),
                  readCodeTemplate(QStringLiteral("ios_assets_appicon_contents_json")));
    writeProjectFileText(sources.filePath(QStringLiteral("LaunchScreen.storyboard")),
                  readCodeTemplate(QStringLiteral("ios_launchscreen_storyboard")));

    // The text starts empty and non-null, so an app with no resource strings still gets its
    // strings file written with no lines.
    QString strings = QStringLiteral("");
    for (auto it = resourceStrings().cbegin(); it != resourceStrings().cend(); ++it) {
        QString key = it.key();
        // Backslashes are escaped first so that the backslashes added for quotes are not doubled;
        // the key a"b becomes a\"b. Keys escape only these two characters, while values also turn
        // newline and tab into \n and \t.
        key.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        QString value = it.value();
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        // Each pair becomes one line such as "Title" = "Hello";, in resourceStrings' iteration
        // order.
        strings += ZWFormat(QStringLiteral("\"%@\" = \"%@\";\n"), key, value);
    }
    writeProjectFileText(QDir(languageFolder).filePath(ZWFormat(QStringLiteral("%@.strings"), appName())), strings);
}
