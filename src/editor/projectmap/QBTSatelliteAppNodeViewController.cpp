/*
 * Content controller for satellite blocks: the base binding, plus a header label that holds the
 * node's shortened display name. Its two satellite actions only log the node as unsupported.
 */
#include "QBTSatelliteAppNodeViewController.h"

#include "QBTInterfaceFileBuilding.h"
#include "ZWLog.h"

#include <QFontMetrics>

namespace {

QString satelliteNodeDescription(const TBNNodePtr& node)
{
    // Gives "<class 'name'>" for the log line, or "(null)" once the bound node has expired.
    return node ? ZWFormat(QStringLiteral("<%@ '%@'>"), node->classInfo().name(), node->name()) : QStringLiteral("(null)");
}

} // namespace

QLabel* QBTSatelliteAppNodeViewController::headerLabel() const
{
    // Looked up on every call rather than kept, so it is null whenever the view has no "_header"
    // outlet.
    return QBTInterfaceFileBuilding::outlet<QLabel>(view(), "_header");
}

void QBTSatelliteAppNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    if (QLabel* header = headerLabel(); header && node) {
        // The name is cut with a trailing ellipsis to the label's current width, and the tooltip
        // keeps the full name. A null node leaves the header as it was.
        header->setText(QFontMetrics(header->font()).elidedText(node->displayName(), Qt::ElideRight, header->width()));
        header->setToolTip(node->displayName());
    }
}

void QBTSatelliteAppNodeViewController::addSatelliteScreenAction()
{
    ZWLog(QStringLiteral("** %s: unsupported node class: %@"), ZW_METHOD_NAME, satelliteNodeDescription(node()));
}

void QBTSatelliteAppNodeViewController::showSatelliteAppHelpAction()
{
    ZWLog(QStringLiteral("** %s: unsupported node class: %@"), ZW_METHOD_NAME, satelliteNodeDescription(node()));
}
