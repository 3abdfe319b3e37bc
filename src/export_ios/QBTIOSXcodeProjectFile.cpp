/*
 * Builds the generated app's project.pbxproj text out of a code template and writes it next to the
 * project bundle. The template is filled in three passes: first the app settings, then group
 * listings, file references and any watch app sections, then build files and phases, and last the
 * target attributes. Each written file, resource folder and copied font gets an id made from a
 * running counter and a suffix taken from the export path, so a re-export to the same path reuses
 * the same ids. The helpers in the anonymous namespace keep names in comments and quoted values
 * valid property-list text. The development team found in the file being replaced is read before
 * the new text overwrites it.
 */
#include "QBTIOSXcodeProjectFile.h"

#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCodeGenHelpers.h"
#include "ZWLog.h"
#include "ZWOpenStepPropertyList.h"
#include "ZWStringFormat.h"
#include "ZWUnflushedFile.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Keys for finding the project object and the app target in an earlier project file; the app
// target's key is also written back as the first TargetAttributes entry.
const QString kProjectObjectId = QStringLiteral("5A65E02218A3DF0000E413F6");
const QString kAppTargetId = QStringLiteral("5A65E02918A3DF0000E413F6");
// Start values of the two id counters. The file reference counter runs on through written files,
// resource folders and fonts, so none of them share an id. Build files count from their own start
// value.
constexpr qint64 kFirstFileReferenceCounter = 0x5A65E05C;
constexpr qint64 kFirstBuildFileCounter = 0x5F000001;

// Text inside "/* … */": no "*" (which would end the comment for some readers) and no line breaks.
QString commentText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == u'*')
            c = u'_';
        else if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    }
    return out;
}

// The text between the quotes of a quoted string.
QString quotedInner(const QString& text)
{
    // If the library returned the text quoted, its first and last characters are cut, leaving the
    // escaped inside. Otherwise the text comes back as it was given.
    const QString quoted = ZWOpenStepPropertyList::quotedStringIfNeeded(text);
    return quoted.startsWith(u'"') ? quoted.mid(1, quoted.size() - 2) : quoted;
}

// Wraps the escaped text in quotes even where the library would leave it bare.
QString alwaysQuoted(const QString& text)
{
    return u'"' + quotedInner(text) + u'"';
}

// Leaves the text bare where the library needs no quotes for it.
QString plainOrQuoted(const QString& text)
{
    return ZWOpenStepPropertyList::quotedStringIfNeeded(text);
}

// One entry of a PBXGroup children list, four tabs deep, with the name kept in a comment.
QString childLine(const QString& id, const QString& name)
{
    return QStringLiteral("\t\t\t\t%1 /* %2 */,\n").arg(id, commentText(name));
}

QString phaseLine(const QString& id, const QString& path, const QString& phase)
{
    // One entry of a build phase's files list; its comment reads "path in Phase", matching the
    // build file's own comment.
    return QStringLiteral("\t\t\t\t%1 /* %2 in %3 */,\n").arg(id, commentText(path), phase);
}

bool isLettersAndDigits(const QString& text)
{
    // An empty string fails. Each UTF-16 unit is checked against the ASCII ranges, so "AB12"
    // passes while "AB-12" and accented letters fail.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

QString idWithCounter(qint64 counter, const QString& suffix)
{
    // For example, counter 0x5A65E05C with a 16-character suffix gives the 24-character id
    // "5A65E05C" followed by that suffix.
    return QString::number(counter, 16).toUpper() + suffix;
}

// Phase tables keep their build files in the order they were made.
struct PhaseTable {
    // The phase name goes into every line's comment and, through addBuildFile, into each build
    // file's comment.
    QString name;
    QString lines;
    void add(const QString& buildId, const QString& path) { lines += phaseLine(buildId, path, name); }
};

// Keys of the two watch targets; they get TargetAttributes entries only when a watch app is
// exported.
const QString kWatchExtensionTargetId = QStringLiteral("5A33FCC41B1E1DBC00F01F3F");
const QString kWatchAppTargetId = QStringLiteral("5A33FCD31B1E1DBC00F01F3F");

} // namespace

QMap<QString, QString> QBTIOSXcodeProjectFile::watchKitSections(const QString& templateText, const QString& appName)
{
    QMap<QString, QString> sections;
    // A null template, one that could not be read, gives an empty map, which the caller treats as
    // a failure.
    if (templateText.isNull())
        return sections;
    const QString filled = QBTAppExporter::fillCodeTemplate(
        templateText, {{QStringLiteral("{{WATCH_APPNAME}}"), quotedInner(appName)},
                       {QStringLiteral("{{WATCH_MODULE}}"), QBTAppExporter::sanitizeNameForSourceCode(appName)}});
    QString name;
    // A line "@@@ NAME" starts the section NAME, and later lines go to it until the next header.
    // Lines before the first header are dropped. Example: "x\n@@@ A\nl1\nl2" gives A = "l1\nl2\n",
    // and the chop below trims it to "l1\nl2".
    for (const QString& line : filled.split(u'\n')) {
        if (line.startsWith(QLatin1String("@@@ "))) {
            name = line.mid(4).trimmed();
            // insert replaces any earlier text, so a repeated header keeps only the lines under
            // its last occurrence.
            sections.insert(name, QString());
        } else if (!name.isEmpty()) {
            sections[name] += line + u'\n';
        }
    }
    // The split adds a line break after the template's last line that the template did not end with.
    if (!name.isEmpty() && !filled.endsWith(u'\n'))
        sections[name].chop(1);
    return sections;
}

QString QBTIOSXcodeProjectFile::objectIdSuffixForPath(const QString& exportPath)
{
    // The first 8 digest bytes in upper-case hex make a 16-character suffix. The same export path
    // gives the same suffix, and so the same ids, on every run. A digest shorter than 8 bytes
    // falls back to a fixed suffix.
    const QByteArray digest = SHA1DigestFromNSString(exportPath);
    if (digest.size() < 8)
        return QStringLiteral("18A3DF2300E413F6");
    return QString::fromLatin1(digest.left(8).toHex()).toUpper();
}

QString QBTIOSXcodeProjectFile::developmentTeamCarriedOver(const QString& pbxprojPath)
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    ZWError error;
    // A missing file is not parsed, so the error stays null and nothing is logged below.
    const QVariant old = QFileInfo::exists(pbxprojPath) ? ZWOpenStepPropertyList::propertyListFromFile(pbxprojPath, &error)
                                                        : QVariant();
    QString team;
    // Each missing key along the path gives an empty map, so an earlier file without a team yields
    // an empty string. The stored default is then not used.
    if (old.isValid()) {
        team = old.toMap()
                   .value(QStringLiteral("objects")).toMap()
                   .value(kProjectObjectId).toMap()
                   .value(QStringLiteral("attributes")).toMap()
                   .value(QStringLiteral("TargetAttributes")).toMap()
                   .value(kAppTargetId).toMap()
                   .value(QStringLiteral("DevelopmentTeam")).toString();
        // Only a team from the file that passes the letters-and-digits check is stored as the
        // default for later exports.
        if (!team.isEmpty() && isLettersAndDigits(team))
            defaults->setString(team, defaultDevTeamIdKey());
    } else {
        if (!error.isNull())
            ZWLog(QStringLiteral("could not read the earlier project file: %@"), error.description);
        // With no readable earlier file, the team remembered from a previous export is used.
        team = defaults->stringForKey(defaultDevTeamIdKey());
    }
    // A team from either source that fails the check is dropped, so no DevelopmentTeam line is
    // written.
    if (!team.isEmpty() && !isLettersAndDigits(team)) {
        ZWLog(QStringLiteral("** ignoring development team '%@': only letters and digits are expected"), team);
        return QString();
    }
    return team;
}

void QBTIOSXcodeProjectFile::_writeXcodeProject(QBTAppExporter_iOS7& exporter)
{
    // 1: the fonts were copied by the run just before this writer runs (fontFilesByName).
    // 2: the template and the project's settings
    QString text = exporter.readCodeTemplate(QStringLiteral("ios_project_pbxproj"));
    // Without a template nothing is written, not even the project file.
    if (text.isNull())
        return; // the template's error is in the run's error slot
    const auto root = std::dynamic_pointer_cast<QBTAppPatchRootNode>(exporter.rootNode());
    const QString appName = exporter.appName();
    // Without a root node of this type, both device families are assumed.
    const bool phone = root ? root->supportsPhoneLayouts() : true;
    const bool tablet = root ? root->supportsTabletLayouts() : true;
    // Equal flags, even both false, give "1,2". Phone only gives "1" and tablet only "2".
    const QString family = phone == tablet ? QStringLiteral("1,2") : phone ? QStringLiteral("1") : QStringLiteral("2");
    const QString organization = root && !root->appShortCopyright().isEmpty() ? root->appShortCopyright()
                                                                              : QStringLiteral("GorvaneZaviraUser");
    // The device family placeholder also brings the deployment target line.
    text = QBTAppExporter::fillCodeTemplate(
        text, {{QStringLiteral("{{BUNDLEID}}"), quotedInner(exporter.bundleId())},
               {QStringLiteral("{{APPNAME}}"), quotedInner(appName)},
               {QStringLiteral("{{APPDEFAULTLANGUAGE}}"), quotedInner(root ? root->appDefaultLanguage() : QString())},
               {QStringLiteral("{{CLASSPREFIX}}"), quotedInner(exporter.classPrefix())},
               {QStringLiteral("{{ORGANIZATIONNAME}}"), quotedInner(organization)},
               {QStringLiteral("{{TARGETED_DEVICE_FAMILY}}"),
                QStringLiteral("IPHONEOS_DEPLOYMENT_TARGET = 8.0;\n                TARGETED_DEVICE_FAMILY = \"%1\";")
                    .arg(family)}});

    // 3: file reference ids. Files are named relative to the sources folder; one written under its full
    // path inside that folder (the entitlements) is named relative too.
    const QString suffix = objectIdSuffixForPath(exporter.path());
    const QDir sources(exporter.sourcesPath());
    const QString entitlementsName = ZWFormat(QStringLiteral("%@.entitlements"), appName);
    QStringList entries;
    for (const QString& written : exporter.writtenFiles()) {
        QString path = written;
        // An absolute path inside the sources folder becomes relative: with sources at /x/App,
        // "/x/App/App.entitlements" becomes "App.entitlements", which then matches
        // entitlementsName. Paths outside the folder ("../…") stay absolute.
        if (QFileInfo(written).isAbsolute()) {
            const QString relative = sources.relativeFilePath(written);
            if (!relative.startsWith(QStringLiteral("../")))
                path = relative;
        }
        // Duplicates are dropped and the first-seen order is kept, so ids follow the order the
        // files were written in.
        if (!entries.contains(path))
            entries.append(path);
    }
    qint64 fileCounter = kFirstFileReferenceCounter;
    QHash<QString, QString> fileIds;
    // The first entry gets counter 0x5A65E05C, the second 0x5A65E05D, and so on.
    for (const QString& path : entries)
        fileIds.insert(path, idWithCounter(fileCounter++, suffix));

    // 4: groups of screens and archive folders
    QString sourcesChildren, frameworksChildren, supportingChildren, groupDeclarations;
    QSet<QString> grouped;
    const QList<QBTXcodeGroupRecord>& groups = exporter.groupsWrittenForFragments();
    QHash<QString, QString> groupNames;
    for (const QBTXcodeGroupRecord& group : groups)
        groupNames.insert(group.id, group.name);
    for (const QBTXcodeGroupRecord& group : groups) {
        // Groups that are no other group's child are listed directly in the sources group.
        if (!exporter.childrenGroupIds().contains(group.id))
            sourcesChildren += childLine(group.id, group.name);
        QString children;
        for (const QString& child : group.children) {
            // A child with no file reference id is left out of its group.
            const QString id = fileIds.value(child);
            if (id.isEmpty())
                continue; // a file whose write failed
            children += childLine(id, child);
            // Files listed in a screen group are not listed again in a top-level group in step 5.
            grouped.insert(child);
        }
        for (const QString& childGroup : group.groups)
            children += childLine(childGroup, groupNames.value(childGroup));
        groupDeclarations += QStringLiteral("\t\t%1 /* %2 */ = {\n\t\t\tisa = PBXGroup;\n\t\t\tchildren = (\n%3\t\t\t);\n"
                                            "\t\t\tname = %4;\n\t\t\tsourceTree = \"<group>\";\n\t\t};\n")
                                 .arg(group.id, commentText(group.name), children, alwaysQuoted(group.name));
    }

    // 5: file references
    QString fileReferences;
    const QStringList& systemLibs = exporter.systemLibsIncluded();
    for (const QString& path : entries) {
        const QString id = fileIds.value(path);
        const QString ext = QFileInfo(path).suffix().toLower();
        const QString name = QFileInfo(path).fileName();
        // Files that match no other case go to the supporting files group unless changed below.
        QString* group = &supportingChildren;
        if (ext == u"m" || ext == u"h") {
            fileReferences += QStringLiteral("\t\t%1 /* %2 */ = {isa = PBXFileReference; fileEncoding = 4; lastKnownFileType = %3; "
                                             "name = %4; path = %5; sourceTree = \"<group>\"; };\n")
                                  .arg(id, commentText(path),
                                       ext == u"m" ? QStringLiteral("sourcecode.c.objc") : QStringLiteral("sourcecode.c.h"),
                                       alwaysQuoted(name), plainOrQuoted(path));
            group = &sourcesChildren;
        } else if (ext == u"framework" || ext == u"tbd") {
            // System libraries resolve against the SDK root, frameworks under
            // System/Library/Frameworks and .tbd files under usr/lib. Others resolve under the
            // app's folder, so "Foo.framework" becomes "AppName/Foo.framework".
            const bool system = systemLibs.contains(path);
            const QString folder = !system             ? appName
                                   : ext == u"framework" ? QStringLiteral("System/Library/Frameworks")
                                                         : QStringLiteral("usr/lib");
            fileReferences += QStringLiteral("\t\t%1 /* %2 */ = {isa = PBXFileReference; lastKnownFileType = %3; name = %4; "
                                             "path = %5; sourceTree = %6; };\n")
                                  .arg(id, commentText(path),
                                       ext == u"framework" ? QStringLiteral("wrapper.framework")
                                                           : QStringLiteral("\"sourcecode.text-based-dylib-definition\""),
                                       plainOrQuoted(path), alwaysQuoted(folder + u'/' + path),
                                       system ? QStringLiteral("SDKROOT") : QStringLiteral("\"<group>\""));
            group = &frameworksChildren;
        } else {
            fileReferences += QStringLiteral("\t\t%1 /* %2 */ = {isa = PBXFileReference; lastKnownFileType = %3; name = %4; "
                                             "path = %5; sourceTree = \"<group>\"; };\n")
                                  .arg(id, commentText(path),
                                       ext == u"jpg" || ext == u"jpeg" ? QStringLiteral("image.jpeg") : QStringLiteral("file"),
                                       alwaysQuoted(name), alwaysQuoted(path));
            // The entitlements file is the only non-source file listed among the sources.
            if (path == entitlementsName)
                group = &sourcesChildren;
        }
        if (!grouped.contains(path))
            *group += childLine(id, path);
    }

    // 6: resource folders
    QHash<QString, QString> folderIds;
    for (const QString& folder : exporter.writtenResourceFolders()) {
        // Repeated folders keep their first id. The file counter continues after the written
        // files' ids.
        if (folderIds.contains(folder))
            continue;
        const QString id = idWithCounter(fileCounter++, suffix);
        folderIds.insert(folder, id);
        fileReferences += QStringLiteral("\t\t%1 /* %2 */ = {isa = PBXFileReference; lastKnownFileType = folder; path = %3; "
                                         "sourceTree = \"<group>\"; };\n")
                              .arg(id, commentText(folder), alwaysQuoted(folder));
        supportingChildren += childLine(id, folder);
    }

    // 7: fonts copied by the run
    const QMap<QString, QString>& fonts = exporter.fontFilesByName();
    for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
        const QString name = QFileInfo(it.value()).fileName();
        // A font is skipped when its file name already has an id, for example when the font was
        // itself among the written files.
        if (name.isEmpty() || fileIds.contains(name))
            continue;
        const QString id = idWithCounter(fileCounter++, suffix);
        fileIds.insert(name, id);
        // Appending to entries gives the font a Resources build file in the build-file pass, since
        // otf and ttf are built extensions.
        entries.append(name);
        fileReferences += QStringLiteral("\t\t%1 /* %2 */ = {isa = PBXFileReference; lastKnownFileType = file; name = %3; "
                                         "path = %3; sourceTree = \"<group>\"; };\n")
                              .arg(id, commentText(name), alwaysQuoted(name));
        supportingChildren += childLine(id, name);
        // The font is recorded in the exporter's written files and plist font names, without
        // duplicates.
        if (!exporter.writtenFiles().contains(name))
            exporter.writtenFiles().append(name);
        if (!exporter.fontResourceNamesForPlist().contains(name))
            exporter.fontResourceNamesForPlist().append(name);
    }

    // 8, 9: groups and the watch app's fixed objects (their file references before the app's)
    const bool watch = exporter.watchAppNode() != nullptr;
    const QMap<QString, QString> watchSections =
        watch ? watchKitSections(exporter.readCodeTemplate(QStringLiteral("ios_project_pbxproj_watchkit")), appName)
              : QMap<QString, QString>();
    // A watch app without template sections stops the write. A run error is recorded only if none
    // is there yet, so the template's own read error is kept.
    if (watch && watchSections.isEmpty()) {
        // An unreadable template is in the run's error slot already; one without sections is put there.
        if (!exporter.hasRunError())
            exporter.recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                            QStringLiteral("The Xcode project's watch app template has no sections.")));
        return;
    }
    QList<std::pair<QString, QString>> values = {
        {QStringLiteral("{{GROUPDECLS_FRAGMENTGROUPS}}"), groupDeclarations},
        {QStringLiteral("{{SOURCES_GROUPCHILDREN}}"), sourcesChildren},
        {QStringLiteral("{{FRAMEWORKS_GROUPCHILDREN}}"), frameworksChildren},
        {QStringLiteral("{{SUPPORTINGFILES_GROUPCHILDREN}}"), supportingChildren},
    };
    // Each name X fills "{{X_WATCHKIT}}" with the section X. Without a watch app every value is
    // empty, which removes the placeholders.
    for (const char* placeholder :
         {"GROUPDECLS", "PRODUCTDECLS", "GROUPCONTENTS", "TARGETS", "TARGETDECLS", "COPYFILESBUILDPHASE",
          "RESOURCESBUILDPHASE", "SOURCESBUILDPHASE", "FRAMEWORKSBUILDPHASE", "TARGETDEPENDENCY", "VARIANTGROUP",
          "BUILDCONFIGURATION", "CONFIGURATIONLIST", "CONTAINERITEMPROXY"})
        values.append({QStringLiteral("{{%1_WATCHKIT}}").arg(QLatin1String(placeholder)),
                       watchSections.value(QLatin1String(placeholder))});
    values.append({QStringLiteral("{{DEPENDENCIESDECL_MAINAPP}}"), watchSections.value(QStringLiteral("DEPENDENCIESDECL_MAINAPP"))});
    values.append({QStringLiteral("{{BUILDPHASESDECL_MAINAPP}}"), watchSections.value(QStringLiteral("BUILDPHASESDECL_MAINAPP"))});
    // The watch app's file references come first, followed by the app's.
    values.append({QStringLiteral("{{SOURCES_FILEREFS}}"), watchSections.value(QStringLiteral("FILEREFS")) + fileReferences});
    values.append({QStringLiteral("{{IOS_TARGETVER}}"), watch ? QStringLiteral("8.2") : QStringLiteral("8.0")});
    text = QBTAppExporter::fillCodeTemplate(text, values);

    // 10, 11: build files
    static const QSet<QString> builtExtensions = {
        QStringLiteral("m"),   QStringLiteral("framework"), QStringLiteral("tbd"), QStringLiteral("otf"),
        QStringLiteral("ttf"), QStringLiteral("mp4"),       QStringLiteral("m4a"), QStringLiteral("m4v"),
        QStringLiteral("mov"), QStringLiteral("jpg"),       QStringLiteral("jpeg")};
    qint64 buildCounter = kFirstBuildFileCounter;
    QString buildFiles;
    PhaseTable sourcesPhase{QStringLiteral("Sources"), {}}, frameworksPhase{QStringLiteral("Frameworks"), {}},
        embedPhase{QStringLiteral("Embed Frameworks"), {}}, resourcesPhase{QStringLiteral("Resources"), {}};
    // Build ids come from their own counter. settings goes just before the closing brace, so a
    // non-empty value ends with a space.
    const auto addBuildFile = [&](PhaseTable& phase, const QString& fileId, const QString& path, const QString& settings) {
        const QString buildId = idWithCounter(buildCounter++, suffix);
        phase.add(buildId, path);
        buildFiles += QStringLiteral("\t\t%1 /* %2 in %3 */ = {isa = PBXBuildFile; fileRef = %4 /* %2 */; %5};\n")
                          .arg(buildId, commentText(path), phase.name, fileId, settings);
    };
    for (const QString& path : entries) {
        const QString ext = QFileInfo(path).suffix().toLower();
        if (!builtExtensions.contains(ext) && !exporter.writtenCustomAssets().contains(path))
            continue;
        // .m files go to Sources, .framework and .tbd files to Frameworks, and everything else
        // (fonts, media, custom assets) to Resources.
        PhaseTable& phase = ext == u"m" ? sourcesPhase : ext == u"framework" || ext == u"tbd" ? frameworksPhase : resourcesPhase;
        addBuildFile(phase, fileIds.value(path), path, QString());
    }
    // An embedded binary gets a second build file in Embed Frameworks with code-signing settings,
    // but only if it already has a file reference.
    for (const QString& framework : exporter.embeddedBinaries()) {
        if (fileIds.contains(framework))
            addBuildFile(embedPhase, fileIds.value(framework), framework,
                         QStringLiteral("settings = {ATTRIBUTES = (CodeSignOnCopy, RemoveHeadersOnCopy, ); }; "));
    }
    for (const QString& folder : exporter.writtenResourceFolders()) {
        if (folderIds.contains(folder))
            addBuildFile(resourcesPhase, folderIds.value(folder), folder, QString());
    }

    // 12
    QString searchPath = appName;
    searchPath.replace(u' ', QStringLiteral("\\ "));
    // The entitlements setting is written only when there are entitlement properties. The watch
    // build files come before the app's.
    text = QBTAppExporter::fillCodeTemplate(
        text, {{QStringLiteral("{{SOURCES_BUILDFILES}}"), watchSections.value(QStringLiteral("BUILDFILES")) + buildFiles},
               {QStringLiteral("{{SOURCES_BUILDPHASE}}"), sourcesPhase.lines},
               {QStringLiteral("{{FRAMEWORKS_BUILDPHASE}}"), frameworksPhase.lines},
               {QStringLiteral("{{EMBEDFRAMEWORKS_BUILDPHASE}}"), embedPhase.lines},
               {QStringLiteral("{{RESOURCES_BUILDPHASE}}"), resourcesPhase.lines},
               {QStringLiteral("{{FRAMEWORKSEARCHPATH}}"), quotedInner(QStringLiteral("$(PROJECT_DIR)/") + searchPath)},
               {QStringLiteral("{{CODE_SIGN_ENTITLEMENTS_DECL}}"),
                exporter.entitlementsProps().isEmpty()
                    ? QString()
                    : QStringLiteral("CODE_SIGN_ENTITLEMENTS = %1;").arg(alwaysQuoted(appName + u'/' + entitlementsName))}});

    // 13, 14: the development team of the file this one replaces, and the target attributes
    const QString projectFilePath = QDir(exporter.xcodeProjectBundlePath()).filePath(QStringLiteral("project.pbxproj"));
    // The old file must be read here, before step 15 overwrites it, or its development team would
    // be lost.
    const QString team = developmentTeamCarriedOver(projectFilePath);
    const QString teamLine = team.isEmpty() ? QString() : QStringLiteral("        DevelopmentTeam = %1;\n").arg(team);
    QString attributes = QStringLiteral("TargetAttributes = {\n    %1 = {\n").arg(kAppTargetId) + teamLine +
                         QStringLiteral("        SystemCapabilities = {\n");
    // Capabilities with no settings are skipped. The others are written as property-list text
    // under SystemCapabilities.
    for (const QString& capability : exporter.capabilities()) {
        const QVariant settings = exporter.capabilityProps().value(capability);
        if (!settings.isValid())
            continue;
        attributes += QStringLiteral("                %1 = %2;\n")
                          .arg(plainOrQuoted(capability), ZWOpenStepPropertyList::textFromPropertyList(settings));
    }
    attributes += QStringLiteral("        };\n    };\n");
    // Both watch targets get the same team line and automatic provisioning.
    if (watch) {
        for (const QString& target : {kWatchExtensionTargetId, kWatchAppTargetId})
            attributes += QStringLiteral("    %1 = {\n").arg(target) + teamLine +
                          QStringLiteral("        ProvisioningStyle = Automatic;\n    };\n");
    }
    attributes += QStringLiteral("};\n");
    text = QBTAppExporter::fillCodeTemplate(text, {{QStringLiteral("{{DEVELOPMENTTEAMDECL}}"),
                                                    VivuIndentedString(attributes, 16)}});

    // 15
    QString reason;
    // A failed write is logged and recorded as the run's error. The caller gets no return value.
    if (!ZWWriteFileUnflushed(projectFilePath, text.toUtf8(), &reason)) {
        ZWLog(QStringLiteral("** %s: could not write %@: %@"), ZW_METHOD_NAME, projectFilePath, reason);
        exporter.recordRunError(ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                        ZWFormat(QStringLiteral("The file '%@' could not be written: %@"), projectFilePath,
                                                 reason)));
    }
}
