#include "QBTSatelliteAppNodeViewController.h"

#include "ZWLog.h"

namespace {

QString satelliteNodeDescription(const TBNNodePtr& node)
{
    return node ? ZWFormat(QStringLiteral("<%@ '%@'>"), node->classInfo().name(), node->name()) : QStringLiteral("(null)");
}

} // namespace

void QBTSatelliteAppNodeViewController::addSatelliteScreenAction()
{
    ZWLog(QStringLiteral("** %s: unsupported node class: %@"), ZW_METHOD_NAME, satelliteNodeDescription(node()));
}

void QBTSatelliteAppNodeViewController::showSatelliteAppHelpAction()
{
    ZWLog(QStringLiteral("** %s: unsupported node class: %@"), ZW_METHOD_NAME, satelliteNodeDescription(node()));
}
