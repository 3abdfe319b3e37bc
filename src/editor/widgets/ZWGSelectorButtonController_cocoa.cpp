/*
 * Wraps a label and a combo box in a row that the constructor builds at once, so the setters can
 * reach the combo box right away. Choices the user makes emit userAction with an empty map, while
 * changes made from code run under a QSignalBlocker and emit nothing.
 */
#include "ZWGSelectorButtonController_cocoa.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

ZWGSelectorButtonController_cocoa::ZWGSelectorButtonController_cocoa() : ZWGCommonUIController(kZWGCommonUI_GenericNSView)
{
    loadView();
}

ZWGSelectorButtonController_cocoa::~ZWGSelectorButtonController_cocoa() = default;

void ZWGSelectorButtonController_cocoa::loadView()
{
    if (view())
        return;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    m_labelField = new QLabel(label(), row);
    m_popUp = new QComboBox(row);
    m_popUp->setFocusPolicy(Qt::StrongFocus);
    // The buddy lets the label's mnemonic move focus to the pop-up.
    m_labelField->setBuddy(m_popUp);
    layout->addWidget(m_labelField);
    layout->addWidget(m_popUp, 1);
    connect(m_popUp, &QComboBox::activated, this, [this](int) { emit userAction(QVariantMap()); });
    row->resize(row->sizeHint());
    setView(row);
}

void ZWGSelectorButtonController_cocoa::setLabel(const QString& label)
{
    ZWGCommonUIController::setLabel(label);
    if (m_labelField)
        m_labelField->setText(label);
}

void ZWGSelectorButtonController_cocoa::setItemTitles(const QStringList& titles)
{
    m_titles = titles;
    const QSignalBlocker blocker(m_popUp);
    m_popUp->clear();
    m_popUp->addItems(titles);
}

int ZWGSelectorButtonController_cocoa::indexOfSelectedItem() const
{
    return m_popUp->currentIndex();
}

void ZWGSelectorButtonController_cocoa::setIndexOfSelectedItem(int index)
{
    const QSignalBlocker blocker(m_popUp);
    // Example: with 3 titles, index 3 or -1 clears the selection, leaving -1.
    m_popUp->setCurrentIndex(index >= 0 && index < m_titles.size() ? index : -1);
}
