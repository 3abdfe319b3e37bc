/*
 * Builds and registers the "SwitchNodeEmb" interface file, a 110 by 36 view with one centred bold
 * "nameField" label, and shows the switch's name in it. setNode runs the base binding and then
 * updateDisplay. updateDisplay reads the node again through node(), so a node that has expired by
 * then clears the label.
 */
#include "QBTSwitchNodeViewController.h"

#include "QBTInterfaceFileBuilding.h"

const QString QBTSwitchNodeViewController::kInterfaceFileName = QStringLiteral("SwitchNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

QWidget* buildSwitchEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->resize(110, 36);
    // The label is inset 10 on each side and sits 8 from the top of the 36-high root.
    QLabel* name = label(root, QString(), QRect(10, 8, 90, 20), "nameField");
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setPixelSize(11);
    font.setBold(true);
    name->setFont(font);
    return root;
}

} // namespace

void QBTSwitchNodeViewController::registerInterfaceFile()
{
    // A second call finds the file already registered and does nothing.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName, {{QStringLiteral("nameField")}, {}}, buildSwitchEmbedded);
}

QBTSwitchNodeViewController::QBTSwitchNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    // Null when the view lacks the outlet; updateDisplay then writes nothing.
    m_nameField = outlet<QLabel>(view(), "nameField");
}

void QBTSwitchNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    updateDisplay();
}

void QBTSwitchNodeViewController::updateDisplay()
{
    const TBNNodePtr node = this->node();
    if (m_nameField)
        m_nameField->setText(node ? node->name() : QString());
}
