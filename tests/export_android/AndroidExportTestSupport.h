#pragma once

#include "QBTAndroidExportHooks.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTAppExportableInProject.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTExportWriter.h"
#include "QBTMenuFragment.h"
#include "QBTMenuFragmentExport.h"
#include "QBTProjectNode.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

QByteArray PlinthAndroidTestReadFile(const QString& path);
// Writes the file, making its folder.
void PlinthAndroidTestWriteFile(const QString& path, const QByteArray& bytes);

// A screen that (by its writer) exports itself as the screen export will: a fragment class, an activity
// class recorded with the exporter, and whatever `onExport` registers.
class AndroidTestScreen : public QBTMenuFragment {
    ZW_OBJECT(AndroidTestScreen, QBTMenuFragment)
public:
    explicit AndroidTestScreen(const QString& name) : QBTMenuFragment(name) {}

    bool exportable = true;
    bool fails = false;
    QString validationMessage;
    std::function<void(QBTAppExporter_AndroidZavira&)> onExport;
    int exportCount = 0;
};

class AndroidTestScreenExport : public QBTMenuFragmentExport {
public:
    using Model = AndroidTestScreen;
    explicit AndroidTestScreenExport(AndroidTestScreen& screen) : QBTMenuFragmentExport(screen), m_screen(screen) {}

    bool canExportToTarget(qint64 target, QBTAppExporter*) const override
    {
        return target == kQBTExportTargetAndroid && m_screen.exportable;
    }
    bool validateSettingsWithExporter(QBTAppExporter*, QStringList* messages) override
    {
        if (messages && !m_screen.validationMessage.isEmpty())
            messages->append(m_screen.validationMessage);
        return m_screen.validationMessage.isEmpty();
    }
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    QString coalescedExportIOSClassNameWithPrefix(const QString&) const override { return {}; }
    bool exportAsIOSClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return false; }
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;

private:
    AndroidTestScreen& m_screen;
};

// The project nodes below are their own writers (PlinthRegisterSelfWriter).

// A web-service block that loads data sheets in the app.
class AndroidTestWebService : public QBTProjectNode, public QBTExportWriter, public QBTAndroidDataSheetLoading {
    ZW_OBJECT(AndroidTestWebService, QBTProjectNode)
public:
    explicit AndroidTestWebService(const QString& name) : QBTProjectNode(name) {}
    bool canLoadAppDataWithExporter(QBTAppExporter&) override { return true; }
    QString writeAndroidCodeForDataSheetLoad(const QString& methodDecl, QBTAppExporter&, const QString& targetVarName,
                                             const QString&, const QString& loadCompleteCode, QString* imports) override
    {
        ++loadCodeRequests;
        if (imports)
            *imports = QStringLiteral("import java.util.Date;\n");
        return QStringLiteral("public static void ") + methodDecl + QStringLiteral(" {\n    Date now = new Date();\n    ")
               + targetVarName + QStringLiteral(".setQuery(servicePath + now);\n    ") + loadCompleteCode
               + QStringLiteral("\n}\n");
    }
    double dataSheetUpdateInterval_Android() const override { return interval; }

    double interval = 0.5;
    int loadCodeRequests = 0;
};

// A plug-in node that needs libraries from its bundle.
class AndroidTestLibraryNode : public QBTProjectNode, public QBTExportWriter, public QBTAndroidLibraryDependent {
    ZW_OBJECT(AndroidTestLibraryNode, QBTProjectNode)
public:
    explicit AndroidTestLibraryNode(const QString& name) : QBTProjectNode(name) {}
    QStringList androidLibraryDependencies() const override { return libraries; }
    QString androidPluginBundlePath() const override { return bundlePath; }

    QStringList libraries;
    QString bundlePath;
};

// A service plug-in node that takes part in the application class and writes a class of its own.
class AndroidTestServiceNode : public QBTProjectNode, public QBTExportWriter, public QBTAndroidApplicationParticipant {
    ZW_OBJECT(AndroidTestServiceNode, QBTProjectNode)
public:
    explicit AndroidTestServiceNode(const QString& name) : QBTProjectNode(name) {}
    void writeAndroidClassesWithExporter(QBTAppExporter& exporter) override;
    QString getAndroidApplicationImportsWithExporter(QBTAppExporter&) override
    {
        return QStringLiteral("import java.util.concurrent.atomic.AtomicInteger;");
    }
    QStringList getAndroidApplicationInterfacesWithExporter(QBTAppExporter&) override
    {
        return {QStringLiteral("Runnable"), QStringLiteral("java.io.Serializable")};
    }
    QString writeAndroidCustomApplicationVariablesWithExporter(QBTAppExporter&) override
    {
        return QStringLiteral("private final AtomicInteger mTrims = new AtomicInteger();\n");
    }
    QString writeAndroidCodeForApplicationMethod(const QString& methodName, QBTAppExporter&) override
    {
        return methodName == QLatin1String("onTrimMemory") ? QStringLiteral("mTrims.incrementAndGet();\n")
                                                           : QStringLiteral("new Tracker().start();\n");
    }
    QString writeAndroidCustomApplicationMethodsWithExporter(QBTAppExporter&) override
    {
        return QStringLiteral("@Override\npublic void run() {\n}\n");
    }
};

// A service that starts and stops with every screen: a field and a call in onResume and in onPause, named
// after the node; or no code at all.
class AndroidTestResumePauseService : public QBTProjectNode,
                                      public QBTExportWriter,
                                      public QBTAndroidResumePauseCodeWriting {
    ZW_OBJECT(AndroidTestResumePauseService, QBTProjectNode)
public:
    explicit AndroidTestResumePauseService(const QString& name) : QBTProjectNode(name) {}
    std::optional<QVariantMap> writeAndroidCodeForResumeAndPauseWithExporter(QBTAppExporter&,
                                                                            const QString& prefix) override
    {
        if (!writesCode)
            return std::nullopt;
        return QVariantMap{{QStringLiteral("vars"), QStringLiteral("private int m%1Starts;").arg(name())},
                           {QStringLiteral("onResume"), QStringLiteral("%1.start%2();\n").arg(prefix, name())},
                           {QStringLiteral("onPause"), QStringLiteral("%1.stop%2();\n").arg(prefix, name())}};
    }
    bool writesCode = true;
};

// The edge-panel satellite app: writes its provider class.
class AndroidTestEdgePanel : public QBTProjectNode, public QBTExportWriter, public QBTAndroidEdgePanelApp {
    ZW_OBJECT(AndroidTestEdgePanel, QBTProjectNode)
public:
    explicit AndroidTestEdgePanel(const QString& name) : QBTProjectNode(name) {}
    bool exportAsAndroidEdgePanelNamed(const QString& className, QBTAppExporter& exporter) override;
    QString exportedAs;
};

// Registers the writers of the doubles above, after every writer of the model.
void RegisterAndroidExportTestWriters();

// Takes the member font out of a collection: the bytes of the collection file and the font's name.
class AndroidTestCollectionReader : public QBTFontCollectionReader {
public:
    std::optional<QByteArray> dataForFontNamed(const QString& collectionPath, const QString& fontName) override;
};

// An export into a fresh folder: a new project graph (root node, localization sheet), the application's
// resources with library-project archives of the test beside them, fonts from a table and no SDK.
class AndroidExportFixture {
public:
    AndroidExportFixture();

    std::shared_ptr<AndroidTestScreen> addScreen(const QString& name);
    void setFirstLaunchNode(const TBNNodePtr& node);
    // Adds a library-project archive "<folder>.zip" holding "<folder>/<module>/build.gradle".
    void addLibraryProjectArchive(const QString& folder, const QString& module);

    // Runs a new exporter into the project folder.
    bool run(ZWError* error = nullptr);
    QByteArray file(const QString& relative) const;
    QString text(const QString& relative) const { return QString::fromUtf8(file(relative)); }
    // Every file of the project, relative path → bytes.
    QMap<QString, QByteArray> projectFiles() const;
    // Every Java file of the project, by its path below the Java folder → text.
    QMap<QString, QString> javaSources() const;
    // A copy of the exported manifest in `folder` with the package attribute that the Gradle build adds
    // from the module's namespace, as aapt wants it.
    QString manifestForAapt(const QString& folder) const;
    QString javaFolder() const { return QStringLiteral("app/src/main/java/com/example/MyApp/"); }

    QTemporaryDir scratch;
    QString projectPath;
    QString resourcePath;
    QBTAppPatchPtr graph;
    QMap<QString, QBTAppExporter_AndroidZavira::FontDescription> fonts;
    QBTAppExporter_AndroidZavira::Environment environment;
    std::function<void(QBTAppExporter_AndroidZavira&)> configure;
    std::unique_ptr<QBTAppExporter_AndroidZavira> exporter;
};
