#pragma once

class QObject;

// What the satellite blocks ask of their project's window: export the project for the Tizen IDE and
// open it there (the window controller implements it).
class QBTSatelliteAppExporting {
public:
    virtual ~QBTSatelliteAppExporting() = default;
    virtual void openInTizenIDE(QObject* sender) = 0;
};
