/*
 * Builds a row with a push button above a selectable detail text, once, at construction. A click
 * reaches listeners through userAction with an empty info map, and the detail text serves as the
 * row's value.
 */
#include "ZWGButtonWithDetailController_cocoa.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZWGButtonWithDetailController_cocoa::ZWGButtonWithDetailController_cocoa() : ZWGCommonUIController(kZWGCommonUI_GenericNSView)
{
    // Builds the view at once, so the detail accessors below have a label to use.
    loadView();
}

ZWGButtonWithDetailController_cocoa::~ZWGButtonWithDetailController_cocoa() = default;

void ZWGButtonWithDetailController_cocoa::loadView()
{
    if (view())
        return;
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    m_button = new QPushButton(label(), row);
    m_detail = new QLabel(row);
    m_detail->setWordWrap(false);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_button);
    layout->addWidget(m_detail);
    connect(m_button, &QPushButton::clicked, this, [this] { emit userAction(QVariantMap()); });
    row->resize(row->sizeHint());
    setView(row);
}

void ZWGButtonWithDetailController_cocoa::setLabel(const QString& label)
{
    // The base keeps the text so label() stays current; the button shows it once it is built.
    ZWGCommonUIController::setLabel(label);
    if (m_button)
        m_button->setText(label);
}

QString ZWGButtonWithDetailController_cocoa::detailString() const
{
    return m_detail->text();
}

void ZWGButtonWithDetailController_cocoa::setDetailString(const QString& detail)
{
    m_detail->setText(detail);
}
