#pragma once

#include "QBTProjectNodeViewController.h"

#include <QLabel>
#include <QPointer>

// The content controller of a switch block: the switch's name, inside the block's oval.
class QBTSwitchNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "SwitchNodeEmb"
    static void registerInterfaceFile();

    explicit QBTSwitchNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTSwitchNodeViewController"); }

    void setNode(const TBNNodePtr& node) override;
    // Shows the switch's name.
    void updateDisplay();

    QLabel* nameField() const { return m_nameField.data(); }

private:
    QPointer<QLabel> m_nameField;
};
