#pragma once

#include "QBTPropertiesViewController.h"

class QLineEdit;
class QPushButton;

// The data link panel: the element's data linkage path and a help button explaining data linkage. The
// data-linkage pane edits the same property; this panel is not shown by the element pane.
class QBTClipDataLinkPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipDataLinkProperties"
    static const QString kHelpMessage;
    static const QString kHelpInformativeText;

    explicit QBTClipDataLinkPropertiesViewController(QObject* parent = nullptr);
    static void registerInterfaceFile();

    QLineEdit* linkage() const { return m_linkage; }
    QPushButton* helpButton() const { return m_helpButton; }

    // Explains data linkage in an informational alert with the one button "Ok".
    void showHelpAction(QObject* sender);

private:
    QLineEdit* m_linkage = nullptr;
    QPushButton* m_helpButton = nullptr;
};
