// The outside applications as the user defaults configure them: installed or not, Xcode's version,
// running processes, openers and icons.

#include "QBTExternalApplications.h"
#include "ZWImageNamed.h"
#include "ZWPlatformFolders.h"
#include "ZWUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace externalapps_test {

// Each test points the platform folders at its own temporary root and clears the user defaults and
// icon cache at both ends, so configured tools and cached icons do not carry over between tests.
class ExternalApplications : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no temporary root there is nowhere to write tools, so setup stops the test.
        ASSERT_TRUE(m_root.isValid());
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        QBTExternalApplications::resetIconsForTesting();
    }
    void TearDown() override
    {
        QBTExternalApplications::resetIconsForTesting();
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(QString());
    }
    // Writes a shell script with the given body. Truncate lets a loop rewrite the same name, and
    // without executable only owner read and write are set.
    QString writeTool(const QString& name, const QByteArray& body, bool executable = true)
    {
        const QString path = m_root.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    void set(const QString& identifier, const QString& field, const QString& value)
    {
        // The key is built by the class from the application identifier and the field name.
        ZWUserDefaults::standardUserDefaults()->setString(value, QBTExternalApplications::defaultsKey(identifier, field));
    }

    QTemporaryDir m_root;
};


TEST_F(ExternalApplications, XcodeIsItsBuildToolAndItsVersionItsFirstLine)
{
    // Before anything is configured, Xcode is found only when the system's xcodebuild exists.
    const bool systemXcode = QFileInfo(QStringLiteral("/usr/bin/xcodebuild")).isExecutable();
    EXPECT_EQ(QBTFindXcodeBundle().has_value(), systemXcode) << "unset: /usr/bin/xcodebuild";
    struct Case {
        QByteArray script;
        bool executable;
        bool installed;
        std::optional<QString> version;
    };
    // Xcode's version comes from the tool's first line: "Xcode 12.4" gives "12.4", and any other
    // first line gives none. A tool that cannot run counts as not installed and has no version.
    const QList<Case> cases = {
        {"echo 'Xcode 12.4'\necho 'Build version 12D4e'\n", true, true, QStringLiteral("12.4")},
        {"echo 'something else'\n", true, true, std::nullopt},
        {"echo 'Xcode 12.4'\n", false, false, std::nullopt}, // not executable: not installed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        // The same file name is rewritten for each case and configured again.
        const QString tool = writeTool(QStringLiteral("xcodebuild"), c.script, c.executable);
        set(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild"), tool);
        const std::optional<QBTExternalApplicationRecord> xcode = QBTFindXcodeBundle();
        ASSERT_EQ(xcode.has_value(), c.installed);
        if (xcode) {
            EXPECT_EQ(xcode->path, tool);
        }
        EXPECT_EQ(QBTExternalApplications::xcodeVersion(), c.version);
    }
}

TEST_F(ExternalApplications, OthersByPathRunningAndOpeners)
{
    // With nothing configured, no finder reports an application and no version is known.
    EXPECT_FALSE(QBTFindAndroidZaviraBundle());
    EXPECT_FALSE(QBTFindTizenIDEBundle());
    EXPECT_FALSE(QBTFindWebBrowserBundle());
    EXPECT_EQ(QBTExternalApplications().androidZaviraVersion(), std::nullopt);
    EXPECT_FALSE(QBTExternalApplications::_xcodeIOSSimulatorPath());

    // A copy of the sleep program stands for the IDE: running is a process of that executable.
    const QString studio = m_root.path() + QStringLiteral("/studio");
    // A copied executable lets isRunning be checked against a process started from that exact
    // path.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), studio));
    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("path"), studio);
    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("version"), QStringLiteral("3.1"));
    const QString opened = m_root.path() + QStringLiteral("/opened.txt");
    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("opener"),
        writeTool(QStringLiteral("open-studio"), "printf '%s|%s' \"$#\" \"$1\" > '" + opened.toUtf8() + "'\n"));
    const std::optional<QBTExternalApplicationRecord> record = QBTFindAndroidZaviraBundle();
    ASSERT_TRUE(record);
    EXPECT_EQ(QBTExternalApplications().androidZaviraVersion(), std::optional<QString>(QStringLiteral("3.1")));
    EXPECT_FALSE(QBTExternalApplications::isRunning(*record));
    QProcess ide;
    // The argument 30 keeps the process alive long enough to be seen running; it is killed right
    // after.
    ide.start(studio, {QStringLiteral("30")});
    ASSERT_TRUE(ide.waitForStarted());
    EXPECT_TRUE(QBTExternalApplications::isRunning(*record));
    ide.kill();
    ide.waitForFinished();

    // The opener gets the path as its one argument, however it is spelt.
    QString error;
    const QString project = QStringLiteral("/tmp/My \"App\"; rm -rf x/App.xcodeproj");
    EXPECT_TRUE(QBTExternalApplications::openProject(*record, project, &error)) << error.toStdString();
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1|") + project);

    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("opener"), writeTool(QStringLiteral("fails"), "exit 4\n"));
    // A nonzero exit counts as failure, and its status is reported in the error text.
    EXPECT_FALSE(QBTExternalApplications::openProject(*QBTFindAndroidZaviraBundle(), project, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("status 4")));
    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("opener"), QString());
    // An empty opener leaves nothing to run, so opening fails.
    EXPECT_FALSE(QBTExternalApplications::openProject(*QBTFindAndroidZaviraBundle(), project, &error));
}

TEST_F(ExternalApplications, Icons)
{
    // Nothing configured: the generic web picture for Xcode, the browser and the simulator, none for the IDEs.
    QBTExternalApplications::registerIcons();
    // Icons are registered once after the reset in SetUp; the plain web picture stands in for
    // Xcode, the browser and the simulator.
    const QImage web = QBTExternalApplications::_xcodeIcon();
    ASSERT_FALSE(web.isNull());
    EXPECT_EQ(QBTExternalApplications::_webBrowserIcon(), web);
    EXPECT_EQ(QBTExternalApplications::_xcodeIOSSimulatorIcon(), web);
    EXPECT_EQ(ZWImageNamed(QStringLiteral("_external_xcodeicon")), web);
    EXPECT_TRUE(QBTExternalApplications::_androidZaviraIcon().isNull());
    EXPECT_TRUE(QBTExternalApplications::_tizenIDEIcon().isNull());
    EXPECT_TRUE(ZWImageNamed(QStringLiteral("_external_androidstudioicon")).isNull());

    // Found later in the same process: the icon stays what it was (computed once).
    set(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("path"), writeTool(QStringLiteral("studio"), "exit 0\n"));
    // Configuring a path later does not change the cached icon until the cache is reset.
    EXPECT_TRUE(QBTExternalApplications::_androidZaviraIcon().isNull());
    QBTExternalApplications::resetIconsForTesting();
    const QImage ide = QBTExternalApplications::_androidZaviraIcon();
    ASSERT_FALSE(ide.isNull());
    EXPECT_NE(ide, web);
    EXPECT_EQ(ZWImageNamed(QStringLiteral("_external_androidstudioicon")), ide);
}

} // namespace externalapps_test
