#pragma once

#include "QBTProjectNodeViewController.h"
#include "ZWSegmentedControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>


// The content controller of a data slot's block: the slot's type (text or image), its default value
// and whether the generated app keeps the value between launches. Each edit is one undo step.
class QBTDataSlotNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "DataSlotNodeEmb"
    static void registerInterfaceFile();

    explicit QBTDataSlotNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTDataSlotNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    void setNode(const TBNNodePtr& node) override;
    // Fills the controls from the slot.
    void updateDisplay();

    // Segment 0 makes a text slot, segment 1 an image slot; other segments change nothing.
    void selectTypeAction();
    // The value field's text becomes the slot's value.
    void setDefaultValueAction();
    void togglePersistenceAction();

    ZWSegmentedControl* typeSeg() const { return m_typeSeg.data(); }
    QLineEdit* defaultValue() const { return m_defaultValue.data(); }
    QAbstractButton* enablePersistenceCheckbox() const { return m_enablePersistenceCheckbox.data(); }

    // Tells the graph that the slot changed, then the screen in editing's patch.
    static void postSlotNotifications(const TBNNodePtr& slot, QBTProjectNodeViewController* sender);

private:
    QPointer<ZWSegmentedControl> m_typeSeg;
    QPointer<QLineEdit> m_defaultValue;
    QPointer<QAbstractButton> m_enablePersistenceCheckbox;
};
