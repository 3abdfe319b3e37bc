/*
 * Builds and registers the "ScriptedNodeEmb" interface file, a view 150 wide holding one
 * word-wrapped "info" label. When the controller is bound, it fills that label with the
 * description the node offers through QBTProjectNodeDescribing. The constructor looks the label up
 * once; setNode refreshes it after the base binding.
 */
#include "QBTScriptedNodeViewController.h"

#include "QBTInterfaceFileBuilding.h"
#include "QBTProjectNodeDescribing.h"

const QString QBTScriptedNodeViewController::kInterfaceFileName = QStringLiteral("ScriptedNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

constexpr int kWidth = 150;

QWidget* buildScriptedEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    // The block's name field covers the top right: the text starts below it.
    root->resize(kWidth, 58);
    // The label fills the root from y 18 down to its bottom at 58.
    QLabel* info = label(root, QString(), QRect(0, 18, kWidth, 40), "info");
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = info->font();
    font.setPixelSize(10);
    info->setFont(font);
    return root;
}

} // namespace

void QBTScriptedNodeViewController::registerInterfaceFile()
{
    // The guard means a second call leaves the already registered file alone.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName, {{QStringLiteral("info")}, {}}, buildScriptedEmbedded);
}

QBTScriptedNodeViewController::QBTScriptedNodeViewController(const QString& interfaceFileName)
    : QBTProjectNodeViewController(interfaceFileName)
{
    // Null when the view has no "info" outlet; setNode then does only the base binding.
    m_info = outlet<QLabel>(view(), "info");
}

void QBTScriptedNodeViewController::setNode(const TBNNodePtr& node)
{
    QBTProjectNodeViewController::setNode(node);
    if (!m_info)
        return;
    // A null node, or a node that does not implement the describing interface, yields empty text,
    // which clears any earlier description.
    const auto* described = dynamic_cast<const QBTProjectNodeDescribing*>(node.get());
    m_info->setText(described ? described->displayDescription() : QString());
}
