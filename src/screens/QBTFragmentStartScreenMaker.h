#pragma once

#include "QBTStartScreenMaker.h"

// Makes the start screen of a new project as a screen of the class registered as "QBTSequenceFragment"
// (the multi-page screen), and sends the screen kind's own creation steps. While no such class is
// registered it makes none, with a log line.
class QBTFragmentStartScreenMaker : public QBTStartScreenMaker {
public:
    QBTProjectNodePtr makeStartScreen(const QString& name) override;
    void makeDefaultClipContainers(QBTProjectNode& screen) override;
    void makeBackgroundShapeWithDefaultColor(QBTProjectNode& screen) override;
    void applyClipsToPatch(QBTProjectNode& screen) override;
};
