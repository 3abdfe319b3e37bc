#pragma once

#include "QBTPropertiesViewController.h"

#include <QUrl>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The text field panel: the field type (one radio button per type, its row the type), the placeholder,
// focus and auto-correction, the web UI framework's style, and a help button that opens the framework's
// page about forms. The page's address is the user default "QBTUIFrameworkHelpURL"; without one the
// help button is disabled.
class QBTTextFieldClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "TextFieldClipProperties"
    static const QString kHelpURLDefaultsKey; // "QBTUIFrameworkHelpURL"
    // Opens an address in the user's browser; answers whether it could.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit QBTTextFieldClipPropertiesViewController(QObject* parent = nullptr);
    static void registerInterfaceFile();

    // One button per text field type, the row of each its type.
    QButtonGroup* fieldTypeMatrix() const { return m_fieldTypeMatrix; }
    QLineEdit* placeholder() const { return m_placeholder; }
    QCheckBox* takeFocusOnEnterScreen() const { return m_takeFocusOnEnterScreen; }
    QCheckBox* autoCorrectionEnabled() const { return m_autoCorrectionEnabled; }
    QCheckBox* plinthwork_useUIFrameworkStyle() const { return m_useUIFrameworkStyle; }
    QPushButton* helpButton() const { return m_helpButton; }

    // The opener the help uses (the desktop's by default).
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // The configured help page (empty: none), and enabling the help button by it.
    static QUrl helpURL();
    void refreshHelpButton();
    // Opens the help page; without one nothing happens.
    void showUIFrameworkHelpAction(QObject* sender);

private:
    QButtonGroup* m_fieldTypeMatrix = nullptr;
    QLineEdit* m_placeholder = nullptr;
    QCheckBox* m_takeFocusOnEnterScreen = nullptr;
    QCheckBox* m_autoCorrectionEnabled = nullptr;
    QCheckBox* m_useUIFrameworkStyle = nullptr;
    QPushButton* m_helpButton = nullptr;
    UrlOpener m_urlOpener;
};
