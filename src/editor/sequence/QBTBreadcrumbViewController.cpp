/*
 * Builds the breadcrumb bar's view from the interface file "Breadcrumb", registering its builder
 * the first time, then finds the info label and Back button by outlet name and sends Back clicks
 * to the delegate as a return of one level.
 */
#include "QBTBreadcrumbViewController.h"

#include "QBTInterfaceFile.h"
#include "QBTInterfaceFileBuilding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The object names given here are how the outlets registered below are found, so the two must
// match.
QWidget* buildBreadcrumb(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("Breadcrumb"));
    root->setFixedHeight(24);
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.24f, 0.24f, 0.24f));
    root->setPalette(palette);
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(6, 2, 6, 2);
    auto* back = new QToolButton(root);
    back->setObjectName(QStringLiteral("backButton"));
    back->setText(QStringLiteral("Back"));
    row->addWidget(back);
    auto* info = new QLabel(root);
    info->setObjectName(QStringLiteral("info"));
    row->addWidget(info, 1);
    return root;
}

} // namespace

const QString QBTBreadcrumbViewController::kInterfaceFileName = QStringLiteral("Breadcrumb");

void QBTBreadcrumbViewController::registerInterfaceFile()
{
    // Only the first controller registers; later ones reuse the registration.
    if (!QBTInterfaceFile::isRegistered(kInterfaceFileName))
        QBTInterfaceFile::registerFile(kInterfaceFileName, {{QStringLiteral("info"), QStringLiteral("backButton")}, {}},
                                       buildBreadcrumb);
}

QBTBreadcrumbViewController::QBTBreadcrumbViewController()
{
    // Registers before loading so the name is known to QBTInterfaceFile.
    registerInterfaceFile();
    m_view = QBTInterfaceFile::load(kInterfaceFileName);
    m_info = QBTInterfaceFileBuilding::outlet<QLabel>(m_view, "info");
    m_back = QBTInterfaceFileBuilding::outlet<QAbstractButton>(m_view, "backButton");
    // An outlet that is not found stays null, and the button is then left unconnected.
    if (m_back)
        connect(m_back, &QAbstractButton::clicked, this, [this] { backAction(); });
}

QBTBreadcrumbViewController::~QBTBreadcrumbViewController()
{
    // Through the QPointer, a view that was already destroyed gives null here, and deleting null
    // does nothing.
    delete m_view.data();
}

void QBTBreadcrumbViewController::backAction()
{
    // With no delegate, Back does nothing.
    if (m_delegate)
        m_delegate->breadcrumbControllerReturnByNumberOfLevels(this, 1);
}
