/*
 * A screen guide subclass that adds no state or behaviour beyond two static factories; their
 * definitions hand the axis choice, position and screen format to QBTScreenGuide's makeGuide and
 * return the new guide shared.
 */
#pragma once

#include "QBTScreenGuide.h"

// A horizontal guide that fires triggered animations when scrolling reaches it.
class QBTScrollTriggerGuide : public QBTScreenGuide {
    ZW_OBJECT(QBTScrollTriggerGuide, QBTScreenGuide)
public:
    QBTScrollTriggerGuide() = default;

    static std::shared_ptr<QBTScrollTriggerGuide> screenGuideParallelToXAxisAtPosition(double position,
                                                                                       QBTMobileScreenFormat format);
    static std::shared_ptr<QBTScrollTriggerGuide> screenGuideParallelToYAxisAtPosition(double position,
                                                                                       QBTMobileScreenFormat format);
};
