/*
 * Builds and drives the text field panel. buildPanel lays out a group of five type radio buttons,
 * the placeholder field, three check boxes and a help button, and registerInterfaceFile registers
 * that builder once with those outlet names. The constructor looks up the outlets, finds the
 * button group inside the matrix widget, connects the help button and enables it only when the
 * user defaults hold a usable help address.
 */
#include "QBTTextFieldClipPropertiesViewController.h"

#include "ZWUserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 250));
    root->setObjectName(QBTTextFieldClipPropertiesViewController::kInterfaceFileName);
    auto* matrix = make<QWidget>(root, "fieldTypeMatrix", QRect(8, 8, 244, 110));
    // The group is named so the constructor can find it inside the matrix widget, which is the
    // registered outlet.
    auto* group = new QButtonGroup(matrix);
    group->setObjectName(QStringLiteral("fieldTypeMatrixGroup"));
    const QString types[] = {QStringLiteral("Plain text"), QStringLiteral("Number"), QStringLiteral("Email"),
                             QStringLiteral("Web address"), QStringLiteral("Password")};
    for (int row = 0; row < 5; ++row) {
        QRadioButton* button = make<QRadioButton>(matrix, nullptr, QRect(0, row * 22, 200, 20));
        button->setText(types[row]);
        // Button ids are the rows 0–4, so the checked id is the field type.
        group->addButton(button, row);
    }
    label(root, QStringLiteral("Placeholder"), QRect(8, 126, 70, 17));
    make<QLineEdit>(root, "placeholder", QRect(80, 124, 170, 20));
    make<QCheckBox>(root, "takeFocusOnEnterScreen", QRect(8, 150, 244, 20))
        ->setText(QStringLiteral("Take focus when the screen opens"));
    make<QCheckBox>(root, "autoCorrectionEnabled", QRect(8, 174, 244, 20))->setText(QStringLiteral("Auto-correction"));
    make<QCheckBox>(root, "plinthwork_useUIFrameworkStyle", QRect(8, 198, 210, 20))
        ->setText(QStringLiteral("Web UI framework style"));
    make<QPushButton>(root, "helpButton", QRect(226, 197, 24, 22))->setText(QStringLiteral("?"));
    return root;
}

} // namespace

const QString QBTTextFieldClipPropertiesViewController::kInterfaceFileName = QStringLiteral("TextFieldClipProperties");
const QString QBTTextFieldClipPropertiesViewController::kHelpURLDefaultsKey = QStringLiteral("QBTUIFrameworkHelpURL");

void QBTTextFieldClipPropertiesViewController::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("fieldTypeMatrix"), QStringLiteral("placeholder"), QStringLiteral("takeFocusOnEnterScreen"),
              QStringLiteral("autoCorrectionEnabled"), QStringLiteral("plinthwork_useUIFrameworkStyle"),
              QStringLiteral("helpButton")},
             {}},
            buildPanel);
    });
}

QBTTextFieldClipPropertiesViewController::QBTTextFieldClipPropertiesViewController(QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), kInterfaceFileName), parent),
      m_urlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    if (QWidget* matrix = outlet<QWidget>("fieldTypeMatrix"))
        m_fieldTypeMatrix = matrix->findChild<QButtonGroup*>(QStringLiteral("fieldTypeMatrixGroup"));
    m_placeholder = outlet<QLineEdit>("placeholder");
    m_takeFocusOnEnterScreen = outlet<QCheckBox>("takeFocusOnEnterScreen");
    m_autoCorrectionEnabled = outlet<QCheckBox>("autoCorrectionEnabled");
    m_useUIFrameworkStyle = outlet<QCheckBox>("plinthwork_useUIFrameworkStyle");
    m_helpButton = outlet<QPushButton>("helpButton");
    // The controller is the connection's context, so the connection ends with the controller.
    if (m_helpButton)
        connect(m_helpButton, &QPushButton::clicked, this, [this] { showUIFrameworkHelpAction(m_helpButton); });
    // The button's state is set once here; a later change to the default shows only after
    // refreshHelpButton is called again.
    refreshHelpButton();
}

QUrl QBTTextFieldClipPropertiesViewController::helpURL()
{
    // Surrounding spaces are trimmed and the value is parsed strictly; a value without a scheme,
    // such as a bare path, gives an empty URL and so a disabled button.
    const QUrl url(ZWUserDefaults::standardUserDefaults()->stringForKey(kHelpURLDefaultsKey).trimmed(),
                   QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void QBTTextFieldClipPropertiesViewController::refreshHelpButton()
{
    if (m_helpButton)
        m_helpButton->setEnabled(!helpURL().isEmpty());
}

void QBTTextFieldClipPropertiesViewController::showUIFrameworkHelpAction(QObject*)
{
    const QUrl url = helpURL();
    // The default is read again here, so a changed address is used even when the button state is
    // stale; an empty opener set through setUrlOpener also makes this do nothing, and the opener's
    // result is ignored.
    if (!url.isEmpty() && m_urlOpener)
        m_urlOpener(url);
}
