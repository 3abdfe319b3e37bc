#pragma once

#include "QBTGorvaneStore.h"

#include <QDialog>
#include <QMetaObject>

class QBTGorvaneLocalData;
class QLabel;
class QLineEdit;
class QPushButton;

// The small window that asks for the backend account's user name and password when none is stored.
// It stays on top: while it is up, it comes back to the front 0.01 s after it loses activation or the
// application becomes active again, until the designer confirms. OK stores the password, then the
// name, in the backend store and hides the window.
//
// Offering it (showWindowIfNeeded) runs a cycle: while no password is stored every call starts a new
// cycle and shows the window; once one is stored the first call answers no with the login done, and
// later calls answer no with it not done.
class QBTGorvaneFirstLaunchWindow : public QDialog, public QBTGorvaneCredentialsPrompt {
    Q_OBJECT
public:
    explicit QBTGorvaneFirstLaunchWindow(QBTGorvaneLocalData& store, QWidget* parent = nullptr);
    ~QBTGorvaneFirstLaunchWindow() override;

    // The one window of the run, over the shared store, made on first use.
    static QBTGorvaneFirstLaunchWindow& sharedController();

    // Fills the fields from the store.
    void windowDidLoad();
    bool showWindowIfNeeded() override;
    void hideWindow();
    void okAction();
    void window() override {}

    bool loginSuccessfuly() const override { return m_loginSuccessfuly; }
    void setLoginSuccessfuly(bool value) { m_loginSuccessfuly = value; }
    bool showOnce() const { return m_showOnce; }
    void setShowOnce(bool value) { m_showOnce = value; }

    QLineEdit* userNameField() const { return m_userNameField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    QPushButton* okButton() const { return m_okButton; }
    QLabel* inputInfoField() const { return m_inputInfoField; }

    // How many times the window was brought back to the front.
    int reshowCount() const { return m_reshowCount; }

protected:
    void changeEvent(QEvent* event) override;
    void reject() override {} // Escape does not dismiss it: only OK does

private:
    void fillCredentialFields();
    void reshowLater();
    void centre();

    QBTGorvaneLocalData& m_store;
    bool m_loginSuccessfuly = false;
    bool m_showOnce = false;
    bool m_observing = false;
    int m_reshowCount = 0;
    QLineEdit* m_userNameField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QPushButton* m_okButton = nullptr;
    QLabel* m_inputInfoField = nullptr;
    QMetaObject::Connection m_appActivation;
};
