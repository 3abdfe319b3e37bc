#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

// The error reporter: a small dialog with an explanation (`mainText`), the report text the user may
// edit (`textView`), the user's name and e-mail address, and Send and Cancel. Its caller fills the
// explanation and the report and shows it application-modal (beginModalSession). Send remembers the
// name and e-mail for the next report ("errorReporter::userName", "errorReporter::userEmail") and
// posts the report as JSON to "/zavira-error-report" of the maker's web site.
//
// A report is retried after a transport failure (a request also fails after its time-out) or a 5xx
// answer, at most kMaxAttempts times in all; any 2xx is accepted and a 4xx ends the retries. The
// retries go on after the window is hidden; the controller lives until they end.
class QBTErrorReporterWindowController : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 10;
    static const QString kUserNameKey;
    static const QString kUserEmailKey;

    explicit QBTErrorReporterWindowController(QWidget* parent = nullptr);
    ~QBTErrorReporterWindowController() override;

    QLabel* mainText() const { return m_mainText; }
    QPlainTextEdit* textView() const { return m_textView; }
    QLineEdit* userNameField() const { return m_userNameField; }
    QLineEdit* userEmailField() const { return m_userEmailField; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The modal session: shown application-modal while it runs.
    void beginModalSession();
    void setModalSession(bool running);
    bool modalSession() const { return m_modalSession; }

    // Fills the name and e-mail fields from the values sent last time.
    void awakeFromNib();

    void cancelAction();
    void sendAction();

    // Posts the report; `name` and `email` are sent only when not empty.
    void _sendErrorReport(const QString& text, const QString& name, const QString& email);

    // The wait between two attempts (60 s) and a request's time-out (30 s); tests shorten them.
    void setRetryInterval(double seconds) { m_retryInterval = seconds; }
    void setRequestTimeout(int milliseconds) { m_requestTimeout = milliseconds; }

signals:
    // The report was accepted, refused or given up on: no attempt follows.
    void reportFinished();

private:
    void endModalSession();
    void attempt(const QByteArray& body, int attemptNumber);
    void finished(QNetworkReply* reply, const QByteArray& body, int attemptNumber);

    QLabel* m_mainText = nullptr;
    QPlainTextEdit* m_textView = nullptr;
    QLineEdit* m_userNameField = nullptr;
    QLineEdit* m_userEmailField = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    bool m_modalSession = false;
    double m_retryInterval = 60;
    int m_requestTimeout = 30000;
};
