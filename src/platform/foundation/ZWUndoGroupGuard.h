#pragma once

#include <QPointer>
#include <QString>

class ZWUndoManager;

// Opens an undo group on construction and closes it on destruction (or at end()), naming it when an
// action name is given. With no manager it does nothing, so callers need not check. Safe when the
// manager is destroyed first. Move-only.
class ZWUndoGroupGuard {
public:
    explicit ZWUndoGroupGuard(ZWUndoManager* manager, const QString& actionName = {});
    ~ZWUndoGroupGuard();

    ZWUndoGroupGuard(ZWUndoGroupGuard&& other) noexcept;
    ZWUndoGroupGuard& operator=(ZWUndoGroupGuard&& other) noexcept;
    ZWUndoGroupGuard(const ZWUndoGroupGuard&) = delete;
    ZWUndoGroupGuard& operator=(const ZWUndoGroupGuard&) = delete;

    void setActionName(const QString& name);
    // Closes the group now.
    void end();

private:
    QPointer<ZWUndoManager> m_manager;
};
