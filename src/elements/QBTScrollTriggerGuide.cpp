/*
 * Two factories build scroll-trigger guides through the base's makeGuide, passing true for the
 * X-axis guide and false for the Y-axis one, with position and format unchanged.
 */
#include "QBTScrollTriggerGuide.h"

ZW_DEFINE_CLASS(QBTScrollTriggerGuide, QBTScreenGuide)

std::shared_ptr<QBTScrollTriggerGuide> QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(
    double position, QBTMobileScreenFormat format)
{
    return makeGuide<QBTScrollTriggerGuide>(true, position, format);
}

std::shared_ptr<QBTScrollTriggerGuide> QBTScrollTriggerGuide::screenGuideParallelToYAxisAtPosition(
    double position, QBTMobileScreenFormat format)
{
    return makeGuide<QBTScrollTriggerGuide>(false, position, format);
}
