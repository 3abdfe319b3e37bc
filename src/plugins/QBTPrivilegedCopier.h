#pragma once

#include <QString>
#include <QStringList>

// Copies with administrator rights, for plug-ins whose destination folder the user cannot write. The
// registry asks for the rights (again after a wrong password), runs each tool with them and releases
// them (QBTPluginController::copyPathsWithAuthentication).
class QBTPrivilegedCopier {
public:
    enum class Rights {
        Granted,
        WrongPassword, // asked again
        Refused,       // the user did not give them (cancelled)
        Failed,        // they cannot be had here; `reason` says why
    };

    virtual ~QBTPrivilegedCopier();

    // Asks for the rights with `prompt`. `plainCopyFailure` is why the copy without rights failed (empty
    // when none was tried).
    virtual Rights requestRights(const QString& prompt, const QString& plainCopyFailure, QString* reason) = 0;
    // Runs `tool` with the granted rights and waits: true when it exited normally with status 0.
    virtual bool runWithRights(const QString& tool, const QStringList& arguments) = 0;
    virtual void releaseRights() {}
};

// The copier of this system: nothing here asks for an administrator's password, so the rights are never
// had, and the reason is the plain copy's.
class QBTUnavailablePrivilegedCopier : public QBTPrivilegedCopier {
public:
    Rights requestRights(const QString& prompt, const QString& plainCopyFailure, QString* reason) override;
    bool runWithRights(const QString& tool, const QStringList& arguments) override;
};
