#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QBTAppExporter;

// What the Android export run asks of project objects whose classes come later (service and web-service
// nodes, scripted elements, the edge-panel satellite app, the font-collection reader). Each is found with
// dynamic_cast; an object without it contributes nothing.

// A project node that writes classes of its own into the Android project and takes part in the generated
// application class (service plug-in nodes). Texts may be null ("nothing").
class QBTAndroidApplicationParticipant {
public:
    virtual ~QBTAndroidApplicationParticipant() = default;
    // Writes the node's own classes and registers what they need (Gradle, manifest, templates).
    virtual void writeAndroidClassesWithExporter(QBTAppExporter& exporter) = 0;
    // Import lines for the application class.
    virtual QString getAndroidApplicationImportsWithExporter(QBTAppExporter& exporter) = 0;
    // Interfaces the application class implements.
    virtual QStringList getAndroidApplicationInterfacesWithExporter(QBTAppExporter& exporter) = 0;
    // Member variables of the application class.
    virtual QString writeAndroidCustomApplicationVariablesWithExporter(QBTAppExporter& exporter) = 0;
    // Code run in the application method "onCreate" or "onTrimMemory".
    virtual QString writeAndroidCodeForApplicationMethod(const QString& methodName, QBTAppExporter& exporter) = 0;
    // Further methods of the application class.
    virtual QString writeAndroidCustomApplicationMethodsWithExporter(QBTAppExporter& exporter) = 0;
};

// A web-service node that loads data sheets in the running app.
class QBTAndroidDataSheetLoading {
public:
    virtual ~QBTAndroidDataSheetLoading() = default;
    virtual bool canLoadAppDataWithExporter(QBTAppExporter& exporter) = 0;
    // The Java text of one static load method declared as `methodDecl`, filling the sheet held in
    // `targetVarName` and then running `loadCompleteCode`; its import lines go to `imports`. Null when the
    // node cannot write it.
    virtual QString writeAndroidCodeForDataSheetLoad(const QString& methodDecl, QBTAppExporter& exporter,
                                                     const QString& targetVarName, const QString& userSpecifiedQuery,
                                                     const QString& loadCompleteCode, QString* imports) = 0;
    // Seconds between two loads in the running app.
    virtual double dataSheetUpdateInterval_Android() const = 0;
};

// A node or element that needs libraries in the Android project: names of jar and aar files, or prefixes
// of known libraries (plug-in nodes, scripted elements).
class QBTAndroidLibraryDependent {
public:
    virtual ~QBTAndroidLibraryDependent() = default;
    virtual QStringList androidLibraryDependencies() const = 0;
    // The folder of the plug-in bundle the object belongs to; empty when it has none.
    virtual QString androidPluginBundlePath() const = 0;
};

// The edge-panel satellite app of a project: it writes its provider class into the Android project.
class QBTAndroidEdgePanelApp {
public:
    virtual ~QBTAndroidEdgePanelApp() = default;
    virtual bool exportAsAndroidEdgePanelNamed(const QString& className, QBTAppExporter& exporter) = 0;
};

// Reads single fonts out of a TrueType collection file.
class QBTFontCollectionReader {
public:
    virtual ~QBTFontCollectionReader() = default;
    // The data of the member font with that PostScript name, or none (no such member, unreadable file).
    virtual std::optional<QByteArray> dataForFontNamed(const QString& collectionPath, const QString& fontName) = 0;
};
