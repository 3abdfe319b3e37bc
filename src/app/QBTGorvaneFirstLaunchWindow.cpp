/*
 * Asks for the backend account's name and password and writes them into a QBTGorvaneLocalData
 * store under "accountName" and "accountPassword". showWindowIfNeeded decides from the stored
 * password whether to show. While the window is shown, a connection to the application's state
 * changes and changeEvent both route to reshowLater, whose delayed timer raises and re-centres the
 * window. okAction stores the values and calls hideWindow, which sets the login flag and clears
 * m_observing, so pending timers do nothing.
 */
#include "QBTGorvaneFirstLaunchWindow.h"

#include "QBTGorvaneLocalData.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kAccountNameKey = QStringLiteral("accountName");
const QString kAccountPasswordKey = QStringLiteral("accountPassword");
constexpr int kReshowDelayMs = 10;

// An unset key gives an invalid variant and so an empty field, not the text of an invalid value.
QString textOf(const QVariant& value)
{
    return value.isValid() ? value.toString() : QString();
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default window
// buttons; with reject() empty, OK is the one way out.
QBTGorvaneFirstLaunchWindow::QBTGorvaneFirstLaunchWindow(QBTGorvaneLocalData& store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_store(store)
{
    setWindowTitle(QStringLiteral("Gorvane Account"));
    m_inputInfoField = new QLabel(this);
    m_inputInfoField->setWordWrap(true);
    m_inputInfoField->setTextFormat(Qt::PlainText);
    m_userNameField = new QLineEdit(this);
    m_userNameField->setObjectName(QStringLiteral("userNameField"));
    m_passwordField = new QLineEdit(this);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, [this] { okAction(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("User name:"), m_userNameField);
    fields->addRow(QStringLiteral("Password:"), m_passwordField);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_inputInfoField);
    layout->addLayout(fields);
    layout->addWidget(m_okButton, 0, Qt::AlignRight);
    setMinimumWidth(380);
    windowDidLoad();
}

QBTGorvaneFirstLaunchWindow::~QBTGorvaneFirstLaunchWindow()
{
    // Clears the shared prompt registration only when it points at this window, so another
    // registered prompt is left in place.
    if (QBTGorvaneCredentialsPrompt::sharedController() == this)
        QBTGorvaneCredentialsPrompt::setSharedController(nullptr);
}

QBTGorvaneFirstLaunchWindow& QBTGorvaneFirstLaunchWindow::sharedController()
{
    // Made once and never destroyed: widgets cannot outlive the application object at exit.
    static auto* window = new QBTGorvaneFirstLaunchWindow(QBTGorvaneLocalData::sharedInstance());
    return *window;
}

void QBTGorvaneFirstLaunchWindow::fillCredentialFields()
{
    const QVariant name = m_store.propertyForKey(kAccountNameKey);
    m_userNameField->setText(textOf(name));
    // Once a name is stored, the name field is read-only and only the password can be typed.
    m_userNameField->setEnabled(!name.isValid());
    m_passwordField->setText(textOf(m_store.propertyForKey(kAccountPasswordKey)));
}

void QBTGorvaneFirstLaunchWindow::windowDidLoad()
{
    fillCredentialFields();
    const QVariant baseUrl = m_store.appProjectConf().value(QStringLiteral("baseUrl"));
    m_inputInfoField->setText(
        QStringLiteral("Please enter the your Gorvane credentials for the following URL:\n%1").arg(textOf(baseUrl)));
}

bool QBTGorvaneFirstLaunchWindow::showWindowIfNeeded()
{
    const bool passwordStored = m_store.propertyForKey(kAccountPasswordKey).isValid();
    // With no password stored the cycle restarts and the fields are refilled, so a name stored
    // since the last showing appears and locks its field.
    if (!passwordStored) {
        m_showOnce = false;
        fillCredentialFields();
    }
    m_loginSuccessfuly = false;
    if (m_showOnce)
        return false;
    m_showOnce = true;
    if (passwordStored) {
        m_loginSuccessfuly = true;
        return false;
    }
    centre();
    show();
    raise();
    activateWindow();
    // The flag keeps repeated showings from connecting the handler twice; hideWindow clears it and
    // disconnects, so the next showing connects anew.
    if (!m_observing) {
        m_observing = true;
        m_appActivation = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                reshowLater();
        });
    }
    return true;
}

void QBTGorvaneFirstLaunchWindow::hideWindow()
{
    m_loginSuccessfuly = true;
    m_observing = false;
    disconnect(m_appActivation);
    hide();
}

void QBTGorvaneFirstLaunchWindow::okAction()
{
    const QString password = m_passwordField->text();
    const QString name = m_userNameField->text();
    // Either field empty leaves the window up and stores nothing.
    if (password.isEmpty() || name.isEmpty())
        return;
    m_store.setProperty(password, kAccountPasswordKey);
    m_store.setProperty(name, kAccountNameKey);
    hideWindow();
}

void QBTGorvaneFirstLaunchWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only a loss of activation while the window is up and observed triggers a re-show; gaining
    // activation does not.
    if (event->type() == QEvent::ActivationChange && m_observing && isVisible() && !isActiveWindow())
        reshowLater();
}

void QBTGorvaneFirstLaunchWindow::reshowLater()
{
    // The check is repeated when the timer fires, because OK may have hidden the window in the 10
    // ms between.
    QTimer::singleShot(kReshowDelayMs, this, [this] {
        if (!m_observing || !isVisible())
            return;
        ++m_reshowCount;
        raise();
        activateWindow();
        centre();
    });
}

void QBTGorvaneFirstLaunchWindow::centre()
{
    // adjustSize runs first so the frame reflects the current text; with no screen at all the
    // window stays where it is.
    adjustSize();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
