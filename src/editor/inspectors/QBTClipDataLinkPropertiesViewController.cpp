/*
 * Provides the data link panel: a linkage text field and a "?" button, built in code and
 * registered once under kInterfaceFileName. The constructor registers the file before the base
 * class loads it, then looks up both outlets by name. Clicking the help button opens an
 * informational alert explaining data linkage.
 */
#include "QBTClipDataLinkPropertiesViewController.h"

#include "ZWPrompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The builder helpers create and place each widget; the two name strings given to make are the
// outlet names that the registration and the constructor use.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 34));
    root->setObjectName(QBTClipDataLinkPropertiesViewController::kInterfaceFileName);
    label(root, QStringLiteral("Linkage"), QRect(8, 8, 60, 17));
    make<QLineEdit>(root, "linkage", QRect(70, 6, 150, 20));
    make<QPushButton>(root, "helpButton", QRect(226, 5, 24, 22))->setText(QStringLiteral("?"));
    return root;
}

} // namespace

const QString QBTClipDataLinkPropertiesViewController::kInterfaceFileName = QStringLiteral("ClipDataLinkProperties");
const QString QBTClipDataLinkPropertiesViewController::kHelpMessage = QStringLiteral("Linking an element with a data sheet");
// This text is the alert's informative text, shown below kHelpMessage.
const QString QBTClipDataLinkPropertiesViewController::kHelpInformativeText = QStringLiteral(
    "When an element is linked, its contents will be updated based on a specific row in a data sheet.\n\n"
    "Typically this occurs within a List/Grid element. Each row in the list is displayed using a stencil, and "
    "the stencil's elements are automatically linked to the row.\n\n"
    "By default, an element is linked using its name. So if you have a text element named \"title\" and your "
    "data sheet has a column also named \"title\", they will be linked automatically.\n\n"
    "Using the linkage setting here, you can override that default linkage. (This is particularly useful if you "
    "want to refer to data within a JSON object, as you can use paths like \"user.details.homeCity\" to look up "
    "data within the object.)\n");

void QBTClipDataLinkPropertiesViewController::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Declares the two outlets and no tags.
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("linkage"), QStringLiteral("helpButton")}, {}}, buildPanel);
    });
}

QBTClipDataLinkPropertiesViewController::QBTClipDataLinkPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent)
{
    m_linkage = outlet<QLineEdit>("linkage");
    m_helpButton = outlet<QPushButton>("helpButton");
    // The button is connected only when the outlet was found, so a view without it simply has no
    // help.
    if (m_helpButton)
        connect(m_helpButton, &QPushButton::clicked, this, [this] { showHelpAction(m_helpButton); });
}

void QBTClipDataLinkPropertiesViewController::showHelpAction(QObject*)
{
    // The alert is attached to the panel's window when a view exists, and is shown without a
    // window otherwise.
    ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, kHelpMessage, kHelpInformativeText,
                                    {QStringLiteral("Ok")}, view() ? view()->window() : nullptr);
}
