#pragma once

#include "QBTIOSExportHooks.h"

#include <QString>
#include <QVariantMap>

// Writes the app delegate of an iOS export ("<prefix>AppDelegate.h" and ".m", through the exporter's
// writeSourceCode so they join the Sources group) and "main.m" (straight into the sources folder; the
// project template lists it). The app delegate starts the app: it holds the data slots (restoring and
// saving the persisted ones), app-data keys and data sheets, loads sheets from their web services on a
// timer, presents the cloud login, styles the navigation and tab bars, looks screen classes up by name,
// shows the first screen in the root navigation controller, animates navigation by the controllers'
// modalTransitionStyle and carries the code service plug-ins add (QBTIOSAppDelegateParticipant).
//
// Runs in the run's guarded stretch for the app delegate: the template "ios_appdelegate_m" that cannot be
// read throws and ends the run; a failed write of "main.m" goes into the run's error slot. The title and
// action fonts are registered with the exporter, so the font step that follows copies them.
//
// With a watch app (the run's watch node, asked through QBTIOSWatchAppExporting) the app delegate is the
// watch session's delegate: it answers the watch's "updateDataSheet" request with the rows of the sheet
// the watch screen shows, sends the rows again when that sheet changes, runs the watch's actions (sent as
// messages with a "type") with the node's handler code, and opens the screens those actions name by URL.
class QBTIOSAppDelegateFile : public QBTIOSAppDelegateWriter {
public:
    void writeAppDelegateAndMain(QBTAppExporter_iOS7& exporter, TBNMutablePatch& appPatch) override
    {
        _writeAppDelegateAndMain(exporter, appPatch);
    }
    static void _writeAppDelegateAndMain(QBTAppExporter_iOS7& exporter, TBNMutablePatch& appPatch);

    // Reads an Objective-C method declaration such as
    //   "- (BOOL)application:(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary *)options;"
    // into "name" ("application"), "returnValue" (the result type without spaces, "BOOL"; absent without
    // parentheses) and "parameters" (the text after the first ":" up to ";", trimmed; absent without ":").
    // `identifier`, when given, receives the selector: the name, then the label of every argument followed
    // by ":" ("application:openURL:options:"; the bare name for a method without arguments). Parentheses
    // inside an argument's type are counted, so block types keep their arguments.
    static QVariantMap _parseMethodDeclarationString(const QString& declaration, QString* identifier = nullptr);
};
