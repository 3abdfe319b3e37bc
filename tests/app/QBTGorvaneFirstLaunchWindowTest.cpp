/*
 * Tests the first-launch credentials window, which reads and writes its account through a
 * QBTGorvaneLocalData store kept in a temporary folder. With no stored password the window shows
 * and stays on top, and every further check shows it again. With stored credentials it stays
 * hidden and reports a login on the first check only. Pressing OK with a name and password writes
 * both to the account file with owner-only permissions and hides the window. The password field
 * masks what is typed, and while the window is shown, activating another window brings it back.
 */
#include "QBTGorvaneFirstLaunchWindow.h"
#include "QBTGorvaneLocalData.h"
#include "ZWJSON.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class GorvaneFirstLaunchWindowTest : public testing::Test {
protected:
    // The account file lies in a "Gorvane Zavira" subfolder of the temporary root.
    QString accountPath() const { return root.filePath(QStringLiteral("Gorvane Zavira/gorvane-account.conf")); }
    std::unique_ptr<QBTGorvaneLocalData> makeStore() const
    {
        // Each call builds a new store over the same account file, with its cache in the same
        // temporary root.
        return std::make_unique<QBTGorvaneLocalData>(accountPath(), root.filePath(QStringLiteral("cache")));
    }
    QVariantMap accountFile() const
    {
        QFile file(accountPath());
        // Gives an empty map when the file is missing or its JSON is not a map.
        return file.open(QIODevice::ReadOnly) ? dictionaryFromJSON(file.readAll()).value_or(QVariantMap()) : QVariantMap();
    }

    QTemporaryDir root;
};

QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage();
}

} // namespace

TEST_F(GorvaneFirstLaunchWindowTest, OfferingCyclesWithAndWithoutAStoredPassword)
{
    {
        auto store = makeStore();
        store->setAppProjectConf({{QStringLiteral("baseUrl"), QStringLiteral("https://api.example")}});
        QBTGorvaneFirstLaunchWindow window(*store);
        // windowDidLoad is called here before the info text is read.
        window.windowDidLoad();
        EXPECT_EQ(window.inputInfoField()->text(),
                  QStringLiteral("Please enter the your Gorvane credentials for the following URL:\nhttps://api.example"));
        EXPECT_TRUE(window.userNameField()->isEnabled());
        // Nothing stored: shown, and shown again at once (a new cycle).
        EXPECT_TRUE(window.showWindowIfNeeded());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.testAttribute(Qt::WA_WState_Visible));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Nothing is stored, so every check shows the window again, and no login is reported.
        EXPECT_TRUE(window.showWindowIfNeeded());
        EXPECT_FALSE(window.loginSuccessfuly());
        window.hide();
    }
    {
        auto store = makeStore();
        // The value comes first: "pw" is stored as the password and "ann" as the account name.
        store->setProperty(QStringLiteral("pw"), QStringLiteral("accountPassword"));
        store->setProperty(QStringLiteral("ann"), QStringLiteral("accountName"));
        QBTGorvaneFirstLaunchWindow window(*store);
        EXPECT_EQ(window.userNameField()->text(), QStringLiteral("ann"));
        EXPECT_FALSE(window.userNameField()->isEnabled());
        // With stored credentials the window never shows; a login is reported on the first check
        // only.
        const std::pair<bool, bool> expected[] = {{false, true}, {false, false}, {false, false}};
        for (const auto& [shown, loggedIn] : expected) {
            EXPECT_EQ(window.showWindowIfNeeded(), shown);
            EXPECT_EQ(window.loginSuccessfuly(), loggedIn);
            EXPECT_FALSE(window.isVisible());
        }
    }
}

TEST_F(GorvaneFirstLaunchWindowTest, TheUserEntersCredentialsAndConfirms)
{
    auto store = makeStore();
    QBTGorvaneFirstLaunchWindow window(*store);
    ASSERT_TRUE(window.showWindowIfNeeded());
    QTest::keyClicks(window.userNameField(), QStringLiteral("ann"));

    // Without a password OK leaves the window up and stores nothing.
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    // OK without a password writes no account file at all.
    EXPECT_FALSE(QFile::exists(accountPath()));

    QTest::keyClicks(window.passwordField(), QStringLiteral("s3cret"));
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.loginSuccessfuly());
    EXPECT_EQ(accountFile(), (QVariantMap{{QStringLiteral("accountName"), QStringLiteral("ann")},
                                          {QStringLiteral("accountPassword"), QStringLiteral("s3cret")}}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(accountPath()).constData(), &info), 0);
    // The account file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Once hidden, losing activation no longer brings it back.
    const int reshown = window.reshowCount();
    QWidget other;
    other.show();
    other.activateWindow();
    // Waits so any activation change is processed before reshowCount is read again.
    QTest::qWait(50);
    EXPECT_EQ(window.reshowCount(), reshown);
}

TEST_F(GorvaneFirstLaunchWindowTest, ThePasswordFieldShowsNoTypedCharacter)
{
    auto store = makeStore();
    QBTGorvaneFirstLaunchWindow window(*store);
    ASSERT_TRUE(window.showWindowIfNeeded());
    QLineEdit* field = window.passwordField();
    QTest::keyClicks(field, QStringLiteral("WWWW"));
    // Focus is cleared before each grab so the text cursor does not change the image.
    field->clearFocus();
    const QImage wide = grabbed(*field);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("iiii"));
    field->clearFocus();
    // The same number of characters shows the same, whatever they are; plain text would differ.
    EXPECT_EQ(grabbed(*field), wide);
    QLineEdit plain;
    // Given the same size, so plain text of four characters can be compared with the masked
    // images.
    plain.resize(field->size());
    plain.setText(QStringLiteral("WWWW"));
    const QImage plainWide = grabbed(plain);
    plain.setText(QStringLiteral("iiii"));
    EXPECT_NE(grabbed(plain), plainWide);
    window.hide();
}

TEST_F(GorvaneFirstLaunchWindowTest, ActivatingAnotherWindowBringsTheDialogBack)
{
    auto store = makeStore();
    QBTGorvaneFirstLaunchWindow window(*store);
    ASSERT_TRUE(window.showWindowIfNeeded());
    // Waits until the window is active before another window takes activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(window.isActiveWindow()); }));
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window's activation raises reshowCount, and the dialog becomes active again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(window.reshowCount() >= 1); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(window.isActiveWindow()); }));
    window.hide();
}
