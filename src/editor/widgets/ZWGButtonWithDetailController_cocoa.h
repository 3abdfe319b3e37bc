#pragma once

#include "ZWGCommonUIController.h"

class QLabel;
class QPushButton;

// A row with a push button and a detail text beside it (a file picker shows the chosen path there).
// Pressing the button (mouse, space) tells userAction.
class ZWGButtonWithDetailController_cocoa : public ZWGCommonUIController {
    Q_OBJECT
public:
    ZWGButtonWithDetailController_cocoa();
    ~ZWGButtonWithDetailController_cocoa() override;

    void loadView() override;
    // The button's title.
    void setLabel(const QString& label) override;

    QString detailString() const;
    void setDetailString(const QString& detail);

    QPushButton* button() const { return m_button; }
    QLabel* detailField() const { return m_detail; }

    QVariant value() const override { return detailString(); }
    void setValue(const QVariant& value) override { setDetailString(value.toString()); }

private:
    QPushButton* m_button = nullptr;
    QLabel* m_detail = nullptr;
};
