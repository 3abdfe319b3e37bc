#pragma once

#include "QBTAppExporter.h"

#include <utility>

// Leaves the export context of a project object when it goes out of scope, so a writer that leaves early
// (an element that throws) does not leave the object on the exporter's stack; exit() leaves it at once.
class QBTExportContextExit {
public:
    QBTExportContextExit(QBTAppExporter& exporter, ZWObjectPtr object) : m_exporter(exporter), m_object(std::move(object)) {}
    ~QBTExportContextExit() { exit(); }
    QBTExportContextExit(const QBTExportContextExit&) = delete;
    QBTExportContextExit& operator=(const QBTExportContextExit&) = delete;

    void exit()
    {
        if (m_object)
            m_exporter.exitContentsExportForProjectObject(std::exchange(m_object, nullptr));
    }

private:
    QBTAppExporter& m_exporter;
    ZWObjectPtr m_object;
};
