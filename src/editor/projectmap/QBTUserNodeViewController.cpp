#include "QBTUserNodeViewController.h"

#include "QBTInterfaceFileBuilding.h"

const QString QBTUserNodeViewController::kInterfaceFileName = QStringLiteral("UserNodeEmb");

namespace {

using namespace QBTInterfaceFileBuilding;

QWidget* buildUserEmbedded(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setAttribute(Qt::WA_TranslucentBackground);
    // The block's caption sits in the top strip; the line under it says what the block offers.
    root->resize(130, 40);
    QLabel* text = label(root, QStringLiteral("Offers name and email"), QRect(0, 22, 130, 16), "_header");
    QFont font = text->font();
    font.setPixelSize(10);
    text->setFont(font);
    return root;
}

} // namespace

void QBTUserNodeViewController::registerInterfaceFile()
{
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName, {{QStringLiteral("_header")}, {}}, buildUserEmbedded);
}
