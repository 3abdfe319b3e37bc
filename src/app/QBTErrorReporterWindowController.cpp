/*
 * A dialog that sends an error text, with an optional name and e-mail, to a path under the
 * application's maker web site URL. The constructor builds the layout, wires Cancel and Send, and
 * fills the two fields from the user defaults. Send stores the fields back, hides the dialog and
 * posts the report as compact JSON. A post is retried after m_retryInterval on a transport failure
 * or a 5xx answer, up to kMaxAttempts attempts, and each ending emits reportFinished.
 * beginModalSession and endModalSession bracket showing the dialog modally.
 */
#include "QBTErrorReporterWindowController.h"

#include "QBTApplication.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// User-defaults keys that carry the sender's name and e-mail from one report to the next.
const QString QBTErrorReporterWindowController::kUserNameKey = QStringLiteral("errorReporter::userName");
const QString QBTErrorReporterWindowController::kUserEmailKey = QStringLiteral("errorReporter::userEmail");

QBTErrorReporterWindowController::QBTErrorReporterWindowController(QWidget* parent)
    : QDialog(parent),
      m_mainText(new QLabel(this)),
      m_textView(new QPlainTextEdit(this)),
      m_userNameField(new QLineEdit(this)),
      m_userEmailField(new QLineEdit(this)),
      m_network(new QNetworkAccessManager(this))
{
    setWindowTitle(tr("Error Report"));
    m_mainText->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow(tr("Name:"), m_userNameField);
    fields->addRow(tr("E-mail:"), m_userEmailField);
    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_sendButton = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
    m_sendButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_mainText);
    layout->addWidget(m_textView, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(m_cancelButton, &QPushButton::clicked, this, &QBTErrorReporterWindowController::cancelAction);
    connect(m_sendButton, &QPushButton::clicked, this, &QBTErrorReporterWindowController::sendAction);
    // Fills the fields from the defaults; it has to run after the member initialisers have made
    // the widgets.
    awakeFromNib();
}

QBTErrorReporterWindowController::~QBTErrorReporterWindowController() = default;

void QBTErrorReporterWindowController::awakeFromNib()
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    const QVariant name = defaults->objectForKey(kUserNameKey);
    // A stored value of another type is ignored, and the field stays empty.
    if (name.typeId() == QMetaType::QString)
        m_userNameField->setText(name.toString());
    const QVariant email = defaults->objectForKey(kUserEmailKey);
    if (email.typeId() == QMetaType::QString)
        m_userEmailField->setText(email.toString());
}

void QBTErrorReporterWindowController::beginModalSession()
{
    // Modality is set before show, since Qt applies a window's modality when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    setModalSession(true);
}

void QBTErrorReporterWindowController::setModalSession(bool running)
{
    m_modalSession = running;
}

void QBTErrorReporterWindowController::endModalSession()
{
    // Modality is reset only when a session was begun, but the dialog is hidden in every case.
    if (m_modalSession) {
        setWindowModality(Qt::NonModal);
        m_modalSession = false;
    }
    hide();
}

void QBTErrorReporterWindowController::cancelAction()
{
    endModalSession();
}

void QBTErrorReporterWindowController::sendAction()
{
    const QString name = m_userNameField->text();
    const QString email = m_userEmailField->text();
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // An empty field is stored as an empty text, never as nothing.
    defaults->setString(name.isNull() ? QString(QLatin1String("")) : name, kUserNameKey);
    defaults->setString(email.isNull() ? QString(QLatin1String("")) : email, kUserEmailKey);
    endModalSession();
    // The fields are passed as typed, even when empty; _sendErrorReport leaves empty ones out of
    // the report.
    _sendErrorReport(m_textView->toPlainText(), name, email);
}

void QBTErrorReporterWindowController::_sendErrorReport(const QString& text, const QString& name, const QString& email)
{
    QJsonObject report;
    // errorText is always present; a null text is sent as an empty string.
    report.insert(QStringLiteral("errorText"), text.isNull() ? QString(QLatin1String("")) : text);
    if (!name.isEmpty())
        report.insert(QStringLiteral("name"), name);
    if (!email.isEmpty())
        report.insert(QStringLiteral("email"), email);
    // Compact output, with no whitespace between members.
    const QByteArray body = QJsonDocument(report).toJson(QJsonDocument::Compact);
    ZWLog(QStringLiteral("sending error report, size %ld bytes"), static_cast<qint64>(body.size()));
    // Attempts are counted from 1; finished compares the count with kMaxAttempts.
    attempt(body, 1);
}

void QBTErrorReporterWindowController::attempt(const QByteArray& body, int attemptNumber)
{
    const QBTApplication* application = QBTApplication::shared();
    // Without an application the URL starts empty, and only the report path is set.
    QUrl url = application ? application->makerWebSiteURL() : QUrl();
    // Appended to whatever path the base URL already has.
    url.setPath(url.path() + QStringLiteral("/zavira-error-report"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Tavrin-AppName", QBTApplication::displayName().toUtf8());
    request.setRawHeader("X-Tavrin-BundleId", application ? application->appPackageID().toUtf8() : QByteArray());
    // A transfer that stalls past m_requestTimeout is aborted; the reply then has no HTTP status,
    // so finished treats it as retryable.
    request.setTransferTimeout(m_requestTimeout);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->post(request, body);
    // The body and the attempt number are captured, so a retry resends exactly the same bytes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, attemptNumber] { finished(reply, body, attemptNumber); });
}

void QBTErrorReporterWindowController::finished(QNetworkReply* reply, const QByteArray& body, int attemptNumber)
{
    // Deferred deletion, because the reply is still emitting finished.
    reply->deleteLater();
    // A missing status attribute converts to 0, which marks a transport failure.
    const qint64 status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    ZWLog(QStringLiteral("%s done, status %ld"), QStringLiteral("-[QBTErrorReporterWindowController _sendErrorReport]"), status);
    if (status >= 200 && status < 300) {
        emit reportFinished();
        return;
    }
    // Only a transport failure (no status) or a failure of the service is worth another attempt.
    if (status != 0 && status < 500) {
        ZWLog(QStringLiteral("** error report refused, status %ld"), status);
        emit reportFinished();
        return;
    }
    // No answer, or the service failed: try again later, a bounded number of times.
    if (attemptNumber >= kMaxAttempts) {
        ZWLog(QStringLiteral("** error report not sent after %ld attempts"), static_cast<qint64>(attemptNumber));
        emit reportFinished();
        return;
    }
    // The retry goes onto the main queue after the interval, with the dialog as its context
    // object, rather than running at once.
    ZWMainQueue::after(m_retryInterval, this, [this, body, attemptNumber] { attempt(body, attemptNumber + 1); });
}
