/*
 * Tests saving and loading passwords with QBTKeychainItem against three stores: one in memory, one
 * that fails every call, and the desktop's Secret Service. The item takes a service name and a
 * shared store, and it needs an account name before it will save or load. Each step's log lines
 * are compared: an add on the first save, a modify on later ones. The Secret Service test runs its
 * own binary again inside a private session bus with a keyring of its own.
 */
#include "QBTKeychainItem.h"
#include "ZWDesktopSecretStore.h"
#include "ZWLog.h"
#include "ZWMemorySecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kAccount = QStringLiteral("ana@example.com");

// A store whose every call fails with one status.
class FailingSecretStore : public ZWSecretStore {
public:
    // Every call answers m_status, so the item's failure path can be driven with any status.
    explicit FailingSecretStore(int status) : m_status(status) {}
    int find(const QString&, const QString&, QByteArray*) override { return m_status; }
    int add(const QString&, const QString&, const QByteArray&) override { return m_status; }
    int replace(const QString&, const QString&, const QByteArray&) override { return m_status; }

private:
    int m_status;
};

TEST(QBTKeychainItem, SavingTwiceReplacesThePasswordOfTheOneItem)
{
    auto store = std::make_shared<ZWMemorySecretStore>();
    QBTKeychainItem item(QStringLiteral("Mail"), store);
    item.setAccountName(kAccount);
    ZWLogCapture log;
    ASSERT_TRUE(item.savePassword(QStringLiteral("first")));
    ASSERT_TRUE(item.savePassword(QStringLiteral("sécond")));
    // Two saves leave one item: the first adds it and the second modifies it, as the log lines
    // below show.
    EXPECT_EQ(store->itemCount(), 1);
    EXPECT_EQ(item.loadPassword(), QStringLiteral("sécond"));
    EXPECT_EQ(log.lines(), (QStringList{
                               QStringLiteral("updating keychain password for 'Mail', account 'ana@example.com'"),
                               QStringLiteral("keychain item addgenericpassword status: 0"),
                               QStringLiteral("updating keychain password for 'Mail', account 'ana@example.com'"),
                               QStringLiteral("keychain item modifyattributesanddata status: 0"),
                           }));
}

TEST(QBTKeychainItem, LoadingAnswersNoneOrTheEmptyPasswordAsStored)
{
    auto store = std::make_shared<ZWMemorySecretStore>();
    // An empty service name falls back to kQBTKeychainServiceName.
    QBTKeychainItem item(QString(), store);
    EXPECT_EQ(item.serviceName(), kQBTKeychainServiceName);
    item.setAccountName(kAccount);
    {
        ZWLogCapture log;
        // Finding nothing is not an error: the load answers a null string and logs nothing.
        EXPECT_TRUE(item.loadPassword().isNull());
        EXPECT_TRUE(log.lines().isEmpty());
    }
    // A null string is saved as an empty password, so both strings load back empty but not null.
    for (const QString& saved : {QStringLiteral(""), QString()}) {
        ASSERT_TRUE(item.savePassword(saved));
        const QString loaded = item.loadPassword();
        EXPECT_FALSE(loaded.isNull());
        EXPECT_TRUE(loaded.isEmpty());
    }
    // secret starts as 'unset', so the check below can see that find overwrote it with the stored
    // empty value.
    QByteArray secret("unset");
    EXPECT_EQ(store->find(QStringLiteral("TavrinZavira"), kAccount, &secret), kZWSecretStoreSuccess);
    EXPECT_TRUE(secret.isEmpty());
}

TEST(QBTKeychainItem, AccountNameIsTheTextOfTheGivenValue)
{
    QBTKeychainItem item(QStringLiteral("Mail"), std::make_shared<ZWMemorySecretStore>());
    // The QVariant is turned into its text, so 42 becomes '42' and an empty variant gives a null
    // name.
    item.setAccountName(42);
    EXPECT_EQ(item.accountName(), QStringLiteral("42"));
    item.setAccountName(QVariant());
    EXPECT_TRUE(item.accountName().isNull());
}

TEST(QBTKeychainItem, FailuresAnswerNothingWithTheirLogLines)
{
    QBTKeychainItem noAccount(QStringLiteral("Mail"), std::make_shared<ZWMemorySecretStore>());
    {
        ZWLogCapture log;
        EXPECT_FALSE(noAccount.savePassword(QStringLiteral("p")));
        EXPECT_TRUE(noAccount.loadPassword().isNull());
        EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("** -[QBTKeychainItem savePassword]: no account name"),
                                            QStringLiteral("** -[QBTKeychainItem loadPassword]: no account name")}));
    }

    QBTKeychainItem unavailable(QStringLiteral("Mail"), std::make_shared<FailingSecretStore>(kZWSecretStoreNotAvailable));
    unavailable.setAccountName(kAccount);
    ZWLogCapture log;
    // With an unavailable store, the save logs its attempt, the status and a failure line. The
    // load logs only a failure line.
    EXPECT_FALSE(unavailable.savePassword(QStringLiteral("p")));
    EXPECT_TRUE(unavailable.loadPassword().isNull());
    EXPECT_EQ(log.lines(),
              (QStringList{
                  QStringLiteral("updating keychain password for 'Mail', account 'ana@example.com'"),
                  QStringLiteral("keychain item addgenericpassword status: -25291"),
                  QStringLiteral("** -[QBTKeychainItem savePassword], 'ana@example.com': keychain api error -25291 "
                                 "(itemref 0x0)"),
                  QStringLiteral("** -[QBTKeychainItem loadPassword], 'ana@example.com': error -25291"),
              }));
}

QString secretTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    // A tool that runs past 10 s or exits non-zero yields a marker text carrying its error output,
    // which then shows in the failed comparison.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return QStringLiteral("<secret-tool failed: %1>").arg(QString::fromUtf8(tool.readAllStandardError()));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The desktop's own store. The test runs itself again inside a private session bus with a keyring daemon
// of its own, unlocked, in a fresh home folder; there it saves through the Secret Service and checks
// the item with the desktop's command-line client.
TEST(QBTKeychainItemSecretService, SavedPasswordLoadsBackAndIsReplaced)
{
    const char* const sessionMark = "PLINTH_SECRET_SERVICE_SESSION";
    // Without the mark this is the outer run. It only sets up the private session and checks the
    // result of the inner run.
    if (qEnvironmentVariableIsEmpty(sessionMark)) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("run")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables are dropped so the inner run reaches neither the caller's session bus
        // nor its display, folders or desktop setting.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "PLINTH_FOLDERS_ROOT",
                                 "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        environment.insert(QString::fromLatin1(sessionMark), QStringLiteral("1"));
        // The daemon is unlocked with the password piped in and offers only the secrets component,
        // and the script exits 3 if that fails. Otherwise sh replaces itself with this binary,
        // passed in as $0, filtered to this one test.
        const QString script = QStringLiteral(
            "printf plinth | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 3\n"
            "exec \"$0\" --gtest_filter=QBTKeychainItemSecretService.SavedPasswordLoadsBackAndIsReplaced");
        QProcess session;
        session.setProcessEnvironment(environment);
        session.setProcessChannelMode(QProcess::MergedChannels);
        session.start(QStringLiteral("dbus-run-session"),
                      {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                       QCoreApplication::applicationFilePath()});
        // Up to two minutes are allowed for the daemon and the inner run, and the merged output
        // makes a failure show everything.
        ASSERT_TRUE(session.waitForFinished(120000)) << "dbus-run-session: " << session.errorString().toStdString();
        const QString output = QString::fromUtf8(session.readAll());
        EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone would also pass if the filter matched no test, so the summary line of
        // one passed test is checked too.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // Inner run: the real desktop store, working in the fresh keyring.
    QBTKeychainItem item(QStringLiteral("PlinthworkTest"), std::make_shared<ZWDesktopSecretStore>());
    item.setAccountName(kAccount);
    {
        ZWLogCapture log;
        EXPECT_TRUE(item.loadPassword().isNull());
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    // secret-tool finds the item by the attributes server and user, which hold the service and
    // account names.
    const QStringList lookup{QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("PlinthworkTest"),
                             QStringLiteral("user"), kAccount};
    ASSERT_TRUE(item.savePassword(QStringLiteral("first pässword")));
    EXPECT_EQ(item.loadPassword(), QStringLiteral("first pässword"));
    EXPECT_EQ(secretTool(lookup).trimmed(), QStringLiteral("first pässword"));

    ZWLogCapture log;
    ASSERT_TRUE(item.savePassword(QStringLiteral("second")));
    EXPECT_TRUE(log.contains(QStringLiteral("keychain item modifyattributesanddata status: 0")));
    EXPECT_EQ(item.loadPassword(), QStringLiteral("second"));
    EXPECT_EQ(secretTool(lookup).trimmed(), QStringLiteral("second"));
    const QString items = secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                                      QStringLiteral("PlinthworkTest")});
    // One item with this label after two saves means the second save replaced the first.
    EXPECT_EQ(items.count(QStringLiteral("label = PlinthworkTest")), 1) << items.toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("secret = second"))) << items.toStdString();
}

} // namespace
