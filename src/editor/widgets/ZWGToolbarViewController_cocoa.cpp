/*
 * Keeps a list of item maps and a selected index, and builds a column of checkable tool buttons
 * from them only once the view exists. The buttons sit in an exclusive QButtonGroup whose ids are
 * item indices, so a click reaches itemClicked() with the index; showSelection() then checks the
 * one button at m_selectedIndex. Setting new items rebuilds the buttons and tries to keep the
 * selected identifier.
 */
#include "ZWGToolbarViewController_cocoa.h"

#include "ZWGViewControllerActionDelegate.h"
#include "ZWLog.h"
#include "ZWUIKeys.h"

#include <QButtonGroup>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The palette is 34 points wide: 30-point buttons with 2 points around them.
constexpr int kButtonSide = 30;
constexpr int kIconSide = 24;
constexpr int kSpacing = 2;

const QString kToolTipKey = QStringLiteral("toolTip");

// Takes an icon, pixmap or image value; anything else gives a null icon, which makes the button
// show its label instead.
QIcon iconFromValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QIcon:
        return value.value<QIcon>();
    case QMetaType::QPixmap:
        return QIcon(value.value<QPixmap>());
    case QMetaType::QImage:
        return QIcon(QPixmap::fromImage(value.value<QImage>()));
    default:
        return {};
    }
}

} // namespace

ZWGToolbarViewController_cocoa::ZWGToolbarViewController_cocoa(QObject* parent) : QObject(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &ZWGToolbarViewController_cocoa::itemClicked);
}

ZWGToolbarViewController_cocoa::~ZWGToolbarViewController_cocoa()
{
    // QPointer turns this into nothing when a parent widget has already deleted the view.
    delete m_view.data();
}

void ZWGToolbarViewController_cocoa::setToolbarItems(const QVariantList& items)
{
    // Read before m_items is replaced, since the identifier comes from the old items.
    const QString previous = identifierOfSelectedItem();
    m_items = items;
    m_selectedIndex = items.isEmpty() ? -1 : 0;
    // A null previous identifier skips the search; example: with "pen" selected, new items brush,
    // pen select index 1, and new items without "pen" fall back to index 0.
    for (qsizetype i = 0; i < m_items.size() && !previous.isNull(); ++i) {
        if (identifierAt(i) == previous) {
            m_selectedIndex = i;
            break;
        }
    }
    if (m_view)
        rebuildButtons();
}

void ZWGToolbarViewController_cocoa::loadView()
{
    if (m_view)
        return;
    m_view = new QWidget;
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    layout->setSpacing(kSpacing);
    // The stretch stays last because buttons are inserted before it by index, which keeps them
    // packed at the top.
    layout->addStretch();
    rebuildButtons();
}

QWidget* ZWGToolbarViewController_cocoa::view()
{
    loadView();
    return m_view;
}

void ZWGToolbarViewController_cocoa::rebuildButtons()
{
    // The old buttons are deleted before new ones take the same group ids.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto* layout = static_cast<QVBoxLayout*>(m_view->layout());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QVariantMap item = m_items[i].toMap();
        auto* button = new QToolButton(m_view);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setIconSize(QSize(kIconSide, kIconSide));
        const QIcon icon = iconFromValue(item.value(kZWUIKey_Icon));
        if (icon.isNull())
            button->setText(item.value(kZWUIKey_Label).toString());
        else
            button->setIcon(icon);
        button->setToolTip(item.value(kToolTipKey).toString());
        button->setObjectName(identifierAt(i));
        button->setAccessibleName(item.value(kZWUIKey_Label, identifierAt(i)).toString());
        layout->insertWidget(int(i), button);
        // The id is the item's index, which idClicked hands to itemClicked().
        m_group->addButton(button, int(i));
        m_buttons.append(button);
    }
    showSelection();
}

void ZWGToolbarViewController_cocoa::showSelection()
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == m_selectedIndex);
}

void ZWGToolbarViewController_cocoa::itemClicked(int index)
{
    m_selectedIndex = index;
    showSelection();
    if (m_delegate)
        m_delegate->actionInViewController(this, QVariant(), QVariant());
}

QString ZWGToolbarViewController_cocoa::identifierAt(qsizetype index) const
{
    return m_items.value(index).toMap().value(kZWUIKey_Identifier).toString();
}

QString ZWGToolbarViewController_cocoa::identifierOfSelectedItem() const
{
    return m_selectedIndex < 0 ? QString() : identifierAt(m_selectedIndex);
}

void ZWGToolbarViewController_cocoa::selectItemWithIdentifier(const QString& identifier)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (identifierAt(i) == identifier) {
            m_selectedIndex = i;
            showSelection();
            return;
        }
    }
    ZWLog(QStringLiteral("** %s: no item '%@'"), ZW_METHOD_NAME, identifier);
}
