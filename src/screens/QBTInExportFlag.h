#pragma once

#include <QStringList>

// A project object that knows while an export writes it. Screens implement it; the exporter sets the
// flag when it enters the object's export context and clears it when it leaves, and asks for the
// interface with dynamic_cast (objects without it are entered and left all the same).
class QBTInExportFlag {
public:
    virtual ~QBTInExportFlag() = default;

    virtual void setInExport(bool inExport) = 0;
    // What the object met while in export and would otherwise have told the user; the exporter moves
    // it into its warnings when it leaves the object's context. Taking empties the list.
    virtual QStringList takeExportWarnings() { return {}; }
};
