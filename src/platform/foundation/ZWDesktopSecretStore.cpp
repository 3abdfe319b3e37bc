/*
 * Gives blocking access to the system keychain through QtKeychain. Each call builds a job, and
 * runJob waits for it in a local event loop for at most five seconds, then maps QtKeychain's error
 * codes to kZWSecretStore status codes. add and replace first probe with find, then share write.
 */
#include "ZWDesktopSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// When the bound runs out, runJob answers the NotAvailable value it started with.
constexpr int kReplyBoundMilliseconds = 5000;

int statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return kZWSecretStoreSuccess;
    case QKeychain::EntryNotFound:
        return kZWSecretStoreItemNotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return kZWSecretStoreAuthorizationFailed;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return kZWSecretStoreNotAvailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    // CouldNotDeleteEntry, OtherError and any unlisted value all map to InternalError.
    return kZWSecretStoreInternalError;
}

// Starts `job` and waits for its end, at most the bound. A job still running then deletes itself when
// it ends (QtKeychain's auto-delete); nothing of this call is touched by then.
int runJob(QKeychain::Job* job, QByteArray* readData = nullptr)
{
    // Without an application object there is no event loop to wait in, so the unstarted job is
    // deleted here.
    if (!QCoreApplication::instance()) {
        delete job;
        return kZWSecretStoreNotAvailable;
    }
    job->setAutoDelete(true);
    QEventLoop loop;
    bool finished = false;
    int status = kZWSecretStoreNotAvailable;
    // The loop is the connection's context, so once runJob returns and the loop is destroyed, a
    // late finished signal no longer reaches this lambda or its references to dead locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        status = statusOf(done->error());
        if (readData && status == kZWSecretStoreSuccess)
            *readData = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
        loop.quit();
    });
    QTimer::singleShot(kReplyBoundMilliseconds, &loop, &QEventLoop::quit);
    job->start();
    // The flag lets runJob skip the loop when finished was already emitted during start.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return status;
}

} // namespace

int ZWDesktopSecretStore::find(const QString& service, const QString& account, QByteArray* secret)
{
    if (!isValidItemName(service, account))
        return kZWSecretStoreParameterError;
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    QByteArray data;
    const int status = runJob(job, &data);
    // A null `secret` turns the call into an existence probe, as add and replace use it.
    if (status == kZWSecretStoreSuccess && secret)
        *secret = data;
    return status;
}

int ZWDesktopSecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    const int existing = find(service, account, nullptr);
    if (existing == kZWSecretStoreSuccess)
        return kZWSecretStoreDuplicateItem;
    // Any result other than found or not found, such as a denial or a timeout, is passed through
    // unchanged.
    if (existing != kZWSecretStoreItemNotFound)
        return existing;
    return write(service, account, secret);
}

int ZWDesktopSecretStore::replace(const QString& service, const QString& account, const QByteArray& secret)
{
    const int existing = find(service, account, nullptr);
    // Replacing requires an existing item, so ItemNotFound and other failures are answered as they
    // come.
    if (existing != kZWSecretStoreSuccess)
        return existing;
    return write(service, account, secret);
}

int ZWDesktopSecretStore::write(const QString& service, const QString& account, const QByteArray& secret)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    // Text is stored as it is, so other tools read the password; other bytes are stored encoded.
    const QString text = QString::fromUtf8(secret);
    // Bytes that are valid UTF-8 survive the round trip unchanged; other bytes, such as a lone
    // 0xff, change on the way and take the binary path.
    if (text.toUtf8() == secret)
        job->setTextData(text);
    else
        job->setBinaryData(secret);
    return runJob(job);
}
