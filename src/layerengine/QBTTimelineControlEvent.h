#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// What a timeline view reads of a marker on a frame: the label it shows and the marker's rank among
// the markers of its frame (0 first). Page markers of multi-page screens and control events of layer
// patches answer it.
class QBTTimelineControlEvent {
public:
    virtual ~QBTTimelineControlEvent() = default;

    virtual QString displayLabel() const = 0;
    virtual qint64 sortLevel() const = 0;
};

using QBTTimelineControlEventPtr = std::shared_ptr<QBTTimelineControlEvent>;
