/*
 * Tests how the delegate unpacks a bundled ios-sim launcher and runs it. The fixture points the
 * application's resources at a scratch folder and can write a zip there holding a fake "node" and
 * a shell launcher. installIOSSimAndNodeIfNeeded unpacks the zip into iosSimFolderPath when the
 * launcher there fails a "showsdks" run. createIOSSimTaskWithArguments builds an unstarted process
 * of node with the launcher path first, and runIOSSimWithArguments runs it, returning the status
 * and the stdout and stderr text. Zip entries that reach outside the folder are refused one by one
 * while the rest still installs.
 */
#include "AppTestDoubles.h"

#include "PlinthTestZip.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A stand-in for the Node.js executable: it runs the launcher script with the shell.
const QByteArray kFakeNode = "#!/bin/sh\nexec /bin/sh \"$@\"\n";
// The launcher script: answers "showsdks" with the status in the file "status" beside it (0 when
// there is none) and echoes its arguments.
const QByteArray kFakeLauncher =
    "dir=$(dirname \"$0\")\necho \"ios-sim $*\"\necho \"to stderr\" >&2\n"
    "if [ -f \"$dir/status\" ]; then exit $(cat \"$dir/status\"); fi\nexit 0\n";

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates any earlier content. An ASSERT in a void helper returns only from the helper, so a
// failed open skips the write but the test goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

struct LauncherFixture {
    ScratchFolders folders;
    // Built from folders, so folders must stay declared above it.
    QString resources = folders.root() + QStringLiteral("/Resources");
    RecordedLaunch launch;

    LauncherFixture()
    {
        // The folder is made before the delegate starts, so writeLauncherZip can write the zip
        // into it later.
        QDir().mkpath(resources);
        launch.application.setResourcePath(resources);
        RecordingEnvironment env;
        launch.start(env.environment(), false); // the delegate alone
    }
    QBTAppDelegate& delegate() { return *launch.delegate; }
    void writeLauncherZip(const QList<PlinthZipEntry>& extra = {})
    {
        // The modes are Unix st_mode values: 0100755 is an executable regular file and 040755 a
        // directory. Entries from extra are appended after these.
        QList<PlinthZipEntry> entries{
            {QStringLiteral("node"), kFakeNode, 0100755},
            {QStringLiteral("bin/"), {}, 040755},
            {QStringLiteral("bin/ios-sim"), kFakeLauncher, 0100755},
        };
        entries += extra;
        ASSERT_TRUE(PlinthWriteZip(resources + QStringLiteral("/ios-sim+nodejs.zip"), entries));
    }
};

} // namespace

// Without the zip nothing can run: no task, status -1, and the output argument left unchanged.
TEST(QBTIOSSimLauncher, NotInstalled)
{
    LauncherFixture fixture;
    EXPECT_EQ(QBTAppDelegate::iosSimFolderPath(),
              ZWPlatformFolders::applicationSupportPath() + QStringLiteral("/Gorvane Zavira/ios-sim"));
    EXPECT_FALSE(fixture.delegate().createIOSSimTaskWithArguments({QStringLiteral("showsdks")}));
    // Preset so the test can prove that the failed run writes nothing into it.
    QString output = QStringLiteral("untouched");
    EXPECT_EQ(fixture.delegate().runIOSSimWithArguments({QStringLiteral("showsdks")}, &output), -1);
    EXPECT_EQ(output, QStringLiteral("untouched"));

    ZWLogCapture log;
    fixture.delegate().installIOSSimAndNodeIfNeeded();
    EXPECT_TRUE(log.contains(QStringLiteral("** -[QBTAppDelegate installIOSSimAndNodeIfNeeded]: ios-sim zip is missing from bundle")));
    EXPECT_FALSE(QFileInfo::exists(QBTAppDelegate::iosSimFolderPath()));
}

TEST(QBTIOSSimLauncher, InstallsFromTheResourceAndKeepsAWorkingInstallation)
{
    LauncherFixture fixture;
    fixture.writeLauncherZip();
    const QString folder = QBTAppDelegate::iosSimFolderPath();
    {
        ZWLogCapture log;
        fixture.delegate().installIOSSimAndNodeIfNeeded();
        EXPECT_TRUE(log.contains(QStringLiteral("installIOSSimAndNodeIfNeeded]: unzipped into ") + folder));
    }
    EXPECT_EQ(readAll(folder + QStringLiteral("/bin/ios-sim")), kFakeLauncher);

    // The task is made, not started.
    std::unique_ptr<QProcess> task = fixture.delegate().createIOSSimTaskWithArguments({QStringLiteral("launch"), QStringLiteral("x")});
    ASSERT_TRUE(task);
    EXPECT_EQ(task->state(), QProcess::NotRunning);
    // The launcher runs through node: the launcher path is the first argument, followed by the
    // caller's arguments.
    EXPECT_EQ(task->program(), folder + QStringLiteral("/node"));
    EXPECT_EQ(task->arguments(),
              (QStringList{folder + QStringLiteral("/bin/ios-sim"), QStringLiteral("launch"), QStringLiteral("x")}));

    QString output;
    // Status 0 because no "status" file sits beside bin/ios-sim yet. The output holds both the
    // echoed arguments and the stderr line.
    EXPECT_EQ(fixture.delegate().runIOSSimWithArguments({QStringLiteral("showsdks")}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("ios-sim showsdks")));
    EXPECT_TRUE(output.contains(QStringLiteral("to stderr")));

    // A working launcher is not unpacked again: a change to it survives.
    writeFile(folder + QStringLiteral("/bin/ios-sim"), kFakeLauncher + "# changed\n");
    {
        ZWLogCapture log;
        fixture.delegate().installIOSSimAndNodeIfNeeded();
        // The check runs "showsdks" and logs its status and output, and a status of 0 skips the
        // unzip.
        EXPECT_TRUE(log.contains(QStringLiteral("ios-sim status 0, output:\nios-sim showsdks")));
        EXPECT_FALSE(log.contains(QStringLiteral("unzipped into")));
    }
    EXPECT_TRUE(readAll(folder + QStringLiteral("/bin/ios-sim")).endsWith("# changed\n"));

    // One that fails "showsdks" is unpacked again over itself.
    writeFile(folder + QStringLiteral("/bin/status"), "3");
    writeFile(folder + QStringLiteral("/node"), "#!/bin/sh\nexec /bin/sh \"$@\"\n# broken copy\n");
    {
        ZWLogCapture log;
        fixture.delegate().installIOSSimAndNodeIfNeeded();
        EXPECT_TRUE(log.contains(QStringLiteral("ios-sim status 3, output:")));
        EXPECT_TRUE(log.contains(QStringLiteral("unzipped into")));
    }
    EXPECT_EQ(readAll(folder + QStringLiteral("/node")), kFakeNode);
    EXPECT_EQ(readAll(folder + QStringLiteral("/bin/ios-sim")), kFakeLauncher);
}

TEST(QBTIOSSimLauncher, HostileEntriesOfTheResourceWriteNothingOutside)
{
    LauncherFixture fixture;
    // "../outside.txt" climbs out of the install folder. Mode 0120777 makes "bin/link" a symbolic
    // link whose target climbs three levels.
    fixture.writeLauncherZip({{QStringLiteral("../outside.txt"), "escaped", 0100644},
                              {QStringLiteral("bin/link"), "../../..", 0120777}});
    ZWLogCapture log;
    fixture.delegate().installIOSSimAndNodeIfNeeded();
    const QString folder = QBTAppDelegate::iosSimFolderPath();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/../outside.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/bin/link")));
    // One log line for each refused entry, so exactly 2.
    EXPECT_EQ(log.count(QStringLiteral("refused zip entry")), 2);
    // The rest is installed and the launch goes on.
    EXPECT_TRUE(log.contains(QStringLiteral("unzipped into")));
    QString output;
    // The refused entries do not stop the valid ones from installing, so the run succeeds.
    EXPECT_EQ(fixture.delegate().runIOSSimWithArguments({QStringLiteral("showsdks")}, &output), 0);
}

TEST(QBTIOSSimLauncher, ALauncherThatCannotRunAnswersMinusOne)
{
    LauncherFixture fixture;
    const QString folder = QBTAppDelegate::iosSimFolderPath();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/bin")));
    writeFile(folder + QStringLiteral("/bin/ios-sim"), kFakeLauncher); // no "node" beside it
    ZWLogCapture log;
    QString output = QStringLiteral("untouched");
    EXPECT_EQ(fixture.delegate().runIOSSimWithArguments({QStringLiteral("showsdks")}, &output), -1);
    // Unlike NotInstalled, the output is replaced by a null string here because a run was
    // attempted and failed.
    EXPECT_TRUE(output.isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("ios-sim exception: ")));
}
