#pragma once

#include "ZWGCommonUIController.h"

#include <QStringList>

class QComboBox;
class QLabel;

// A row with a label and a pop-up button of titles (a choice among a list). Choosing a title with
// the mouse or the keyboard tells userAction; setting the index from code tells nothing.
class ZWGSelectorButtonController_cocoa : public ZWGCommonUIController {
    Q_OBJECT
public:
    ZWGSelectorButtonController_cocoa();
    ~ZWGSelectorButtonController_cocoa() override;

    void loadView() override;
    void setLabel(const QString& label) override;

    QStringList itemTitles() const { return m_titles; }
    void setItemTitles(const QStringList& titles);
    // -1 when there are no titles.
    int indexOfSelectedItem() const;
    // An index outside the titles selects nothing.
    void setIndexOfSelectedItem(int index);

    QComboBox* popUpButton() const { return m_popUp; }
    QLabel* labelField() const { return m_labelField; }

    QVariant value() const override { return indexOfSelectedItem(); }
    void setValue(const QVariant& value) override { setIndexOfSelectedItem(value.toInt()); }

private:
    QStringList m_titles;
    QComboBox* m_popUp = nullptr;
    QLabel* m_labelField = nullptr;
};
