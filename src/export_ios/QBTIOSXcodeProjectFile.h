#pragma once

#include "QBTIOSExportHooks.h"

#include <QMap>
#include <QString>

class QBTAppExporter_iOS7;

// Writes "project.pbxproj" of an iOS export: the template "ios_project_pbxproj" filled with a file
// reference for every file the run wrote, the groups of screens and archive folders, the build phases,
// the frameworks and embedded frameworks of plug-ins, resource folders, fonts, capabilities, the watch
// app's targets (fixed ids) when the project has a watch app, and the development team carried over from
// the file it replaces.
//
// Object ids are 24 hexadecimal digits: a counter (file references from 5A65E05C, build files from
// 5F000001) followed by 16 digits of the SHA-1 of the export folder's path, so exports into one folder
// keep their ids and exports into different folders do not share them.
//
// Names and paths are written plain only when made of letters, digits and "_./", else quoted and escaped;
// names in comments lose "*" and line breaks. A template that cannot be read, and a failed write, go into
// the run's error slot.
class QBTIOSXcodeProjectFile : public QBTIOSXcodeProjectWriter {
public:
    void writeXcodeProject(QBTAppExporter_iOS7& exporter) override { _writeXcodeProject(exporter); }
    static void _writeXcodeProject(QBTAppExporter_iOS7& exporter);

    // The user default that remembers the last development team seen in an exported project.
    static QString defaultDevTeamIdKey() { return QStringLiteral("QBT::XCodeExport::defaultDevTeamId"); }
    // The development team of the project file at `pbxprojPath`; a team found there is stored in the user
    // default. A file that cannot be read answers the user default. A team that is not made of letters and
    // digits is ignored (logged) and answers an empty text.
    static QString developmentTeamCarriedOver(const QString& pbxprojPath);
    // The watch app's fixed objects (template "ios_project_pbxproj_watchkit": a section per placeholder,
    // each opened by a line "@@@ <name>") by section name, the app name filled in quoted and escaped;
    // nothing for a null template.
    static QMap<QString, QString> watchKitSections(const QString& templateText, const QString& appName);
    // The 16 hexadecimal digits that end every object id of an export into `exportPath`.
    static QString objectIdSuffixForPath(const QString& exportPath);
};
