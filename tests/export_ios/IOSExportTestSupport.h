#pragma once

#include "PlinthExportWriters.h"
#include "PlinthTestSupport.h"
#include "QBTAppExportableInProject.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTExportRegistration.h"
#include "QBTExportersTypes.h"
#include "QBTExportUserIdentity.h"
#include "QBTIOSExportHooks.h"
#include "QBTMenuFragment.h"
#include "QBTMenuFragmentExport.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "VivuDocumentServices.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

// A document that hands out scene tags from 8192 on.
class ExportTestDocument : public VivuDocumentServices {
public:
    qint64 next = 8192;
    qint64 retainAvailableTag() override { return next++; }
    void releaseTag(qint64) override {}
    qint32 drawRandomInteger(qint32 low, qint32) override { return low; }
};

// A root node whose icon is a small picture, or whose icon render throws.
class ExportTestRootNode : public QBTAppPatchRootNode {
    ZW_OBJECT(ExportTestRootNode, QBTAppPatchRootNode)
public:
    explicit ExportTestRootNode(const QString& name = QStringLiteral("_root")) : QBTAppPatchRootNode(name) {}
    QImage renderedImageFromIconPatch() override
    {
        ++iconRenders;
        if (throwOnIcon)
            throw std::runtime_error("icon patch cannot be drawn");
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(qRgb(30, 120, 200));
        return icon;
    }
    bool throwOnIcon = false;
    int iconRenders = 0;
};

// A screen whose writer writes "<class>.h" and "<class>.m" when asked for its iOS class; it may answer NO
// or throw.
class ExportTestScreen : public QBTMenuFragment {
    ZW_OBJECT(ExportTestScreen, QBTMenuFragment)
public:
    explicit ExportTestScreen(const QString& name = QString()) : QBTMenuFragment(name) {}
    bool hasNavBar() const override { return navBar; }

    bool navBar = false;
    bool exported = true;
    bool answer = true;
    bool throwOnExport = false;
    QString validationMessage;
    QStringList askedClassNames;
    std::function<void(QBTAppExporter&)> beforeExport; // run first when the iOS class is asked for
};

class ExportTestScreenExport : public QBTMenuFragmentExport {
public:
    using Model = ExportTestScreen;
    explicit ExportTestScreenExport(ExportTestScreen& screen) : QBTMenuFragmentExport(screen), m_screen(screen) {}
    bool canExportToTarget(qint64 target, QBTAppExporter*) const override
    {
        return target == kQBTExportTargetIOS && m_screen.exported;
    }
    bool validateSettingsWithExporter(QBTAppExporter*, QStringList* messages) override
    {
        if (!m_screen.validationMessage.isEmpty() && messages)
            messages->append(m_screen.validationMessage);
        return m_screen.validationMessage.isEmpty();
    }
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    QString coalescedExportIOSClassNameWithPrefix(const QString&) const override { return {}; }
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError*) override
    {
        m_screen.askedClassNames.append(className);
        if (m_screen.beforeExport)
            m_screen.beforeExport(*exporter);
        if (m_screen.throwOnExport)
            throw std::runtime_error("layout failed");
        if (!m_screen.answer)
            return false;
        // A class the app delegate can import and create: a tab bar controller for tab-bar screens.
        const QString base = m_screen.menuFormat() == QBTMenuFormatTabBar ? QStringLiteral("UITabBarController")
                                                                          : QStringLiteral("UIViewController");
        exporter->writeSourceCode(QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface %1 : %2\n@end\n").arg(className, base),
                                  className + QStringLiteral(".h"), &m_screen);
        exporter->writeSourceCode(QStringLiteral("#import \"%1.h\"\n\n@implementation %1\n@end\n").arg(className),
                                  className + QStringLiteral(".m"), &m_screen);
        return true;
    }
    bool exportAsAndroidClassNamed(const QString&, QBTAppExporter*, ZWError*) override { return false; }

private:
    ExportTestScreen& m_screen;
};

// A service plug-in node with canned answers, its own writer; its libraries live in a bundle folder of the
// test.
class ExportTestService : public QBTProjectNode,
                          public QBTExportWriter,
                          public QBTIOSServiceExportHooks,
                          public QBTIOSPluginLibraries,
                          public QBTIOSClassesWriting {
    ZW_OBJECT(ExportTestService, QBTProjectNode)
public:
    explicit ExportTestService(const QString& name = QStringLiteral("service")) : QBTProjectNode(name) {}
    std::optional<QVariantMap> getIOSEntitlementsPropertiesWithExporter(QBTAppExporter*) override { return entitlements; }
    std::optional<QVariantMap> getIOSCapabilitiesWithExporter(QBTAppExporter*) override { return capabilities; }
    std::optional<QVariantMap> getIOSInfoPlistPropertiesWithExporter(QBTAppExporter*) override { return infoPlist; }
    QString iosPluginBundlePath() const override { return bundlePath; }
    std::optional<QStringList> iOSLibraryDependencies() const override { return libraries; }
    std::optional<QStringList> iOSEmbeddedBinaries() const override { return embedded; }
    void writeIOSClassesWithExporter(QBTAppExporter* exporter) override
    {
        exporter->writeSourceCode(QStringLiteral("// service class\n"), QStringLiteral("ServiceHelper.m"), this);
    }

    std::optional<QVariantMap> entitlements;
    std::optional<QVariantMap> capabilities;
    std::optional<QVariantMap> infoPlist;
    QString bundlePath;
    std::optional<QStringList> libraries;
    std::optional<QStringList> embedded;
};

// Registers the writers of the doubles above, after every writer of the model.
inline void RegisterIOSExportTestWriters()
{
    QBTExportersRegisterTypes();
    QBTExportWriterRegistry::shared().registerWriter<ExportTestScreenExport>();
    PlinthRegisterSelfWriter<ExportTestService>();
}

// A property-list entry as service plug-ins hand them over.
inline QVariantMap plistEntry(const QString& type, const QString& value)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("value"), value}};
}

// A project graph "Zebra Shop" (prefix ZEB) with its root node and document.
struct ExportTestProject {
    ExportTestDocument document;
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    std::shared_ptr<ExportTestRootNode> root = std::make_shared<ExportTestRootNode>();

    explicit ExportTestProject(const QString& appName = QStringLiteral("Zebra Shop"))
    {
        graph->setDocument(&document);
        root->setAppDisplayName(appName);
        root->setAppDefaultLanguage(QStringLiteral("en"));
        graph->addNode(root);
    }
    ~ExportTestProject() { graph->setDocument(nullptr); }

    template <class T> std::shared_ptr<T> add(const std::shared_ptr<T>& node)
    {
        graph->addNode(node);
        return node;
    }
    std::shared_ptr<ExportTestScreen> addScreen(const QString& name)
    {
        return add(std::make_shared<ExportTestScreen>(name));
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// Tests of whole iOS runs: the model's classes registered, a fixed clock (2020) for header comments and a
// fixed user id for bundle ids.
class IOSExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        RegisterIOSExportTestWriters();
        qputenv("SOURCE_DATE_EPOCH", "1600000000");
        QBTSetGlobalUserIdSource([] { return QStringLiteral("iUSER"); });
    }
    void TearDown() override
    {
        QBTSetGlobalUserIdSource({});
        qunsetenv("SOURCE_DATE_EPOCH");
    }
};

// The same with user defaults of the test's own (the Xcode project remembers the development team there).
class IOSExportTestWithDefaults : public IOSExportTest {
protected:
    void SetUp() override
    {
        IOSExportTest::SetUp();
        ZWUserDefaults::setStandardUserDefaults(std::make_shared<ZWUserDefaults>(defaultsFolder.filePath("d.json")));
    }
    void TearDown() override
    {
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        IOSExportTest::TearDown();
    }

    QTemporaryDir defaultsFolder;
};
