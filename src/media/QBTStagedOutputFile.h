#pragma once

#include <QString>

// A file written under a new name beside its destination and renamed into place when it is finished, for
// writers that open files by path themselves (FFmpeg's muxers): nobody sees a half-written file, and a
// write that fails leaves what was at the destination as it was.
//
//   QBTStagedOutputFile out(destination);
//   if (out.create() == 0 && write(out.stagedPath()) && out.commit() == 0) … // in place
//
// Until commit() succeeds the destination is untouched; the staged file is removed when the object goes
// without a commit. The staged file is created with the permissions a new file gets (0666 less the
// process's umask), so the destination ends up as any new file would.
class QBTStagedOutputFile {
public:
    explicit QBTStagedOutputFile(QString destination);
    ~QBTStagedOutputFile();
    QBTStagedOutputFile(const QBTStagedOutputFile&) = delete;
    QBTStagedOutputFile& operator=(const QBTStagedOutputFile&) = delete;

    QString destination() const { return m_destination; }
    // Empty until create() succeeds.
    QString stagedPath() const { return m_staged; }

    // Creates an empty staged file with a unique hidden name in the destination's folder. 0, or the
    // negative errno of the failure (a missing folder gives -ENOENT).
    int create();
    // Renames the staged file over the destination. 0, or the negative errno (the staged file is then
    // removed).
    int commit();
    // Removes the staged file (when there is one).
    void discard();

private:
    QString m_destination;
    QString m_staged;
};
