/*
 * Colour wells that share one colour dialog. The panel's target is a function-local static pair: a
 * guarded object and an action. The panel's currentColorChanged sends each colour to that action
 * while the object lives. A press or double click calls activate, which installs an action that
 * calls takeColorFromPanel; that updates the well and emits colorChanged only for a different
 * colour. setColor goes the other way, pushing the well's colour into the panel while the well is
 * active.
 */
#include "ZWColorWell.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// The object the shared panel's colours go to, and what it does with them.
struct PanelTarget {
    // Guarded, so a destroyed target reads as null and the panel skips its action.
    QPointer<QObject> object;
    std::function<void(const QColor&)> action;
};

PanelTarget& panelTarget()
{
    static PanelTarget target;
    return target;
}

} // namespace

ZWColorWell::ZWColorWell(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

ZWColorWell::~ZWColorWell()
{
    // Drops the target so the panel stops sending colours to an action that captures this well.
    deactivate();
}

QColorDialog* ZWColorWell::sharedColorPanel()
{
    static QPointer<QColorDialog> panel;
    // A panel that was deleted, for example at quit, is made again at the next call.
    if (!panel) {
        // A top-level window of its own, deleted when the application quits.
        panel = new QColorDialog();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
        panel->setModal(false);
        panel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons);
        // With the panel as context, the connection ends when the panel is deleted.
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [](const QColor& color) {
            // The action may change the target: call a copy.
            const PanelTarget target = panelTarget();
            if (target.object && target.action)
                target.action(color);
        });
    }
    return panel;
}

void ZWColorWell::orderFrontColorPanel()
{
    QColorDialog* panel = sharedColorPanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void ZWColorWell::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    if (isActive())
        sharedColorPanel()->setCurrentColor(color);
}

void ZWColorWell::setColorPanelTarget(QObject* target, std::function<void(const QColor&)> action)
{
    QObject* previous = panelTarget().object;
    // A null target also drops the action.
    panelTarget() = PanelTarget{target, target ? std::move(action) : nullptr};
    // Repaints the old well so it loses its highlighted frame; skipped when the same target is set
    // again.
    if (auto* well = qobject_cast<ZWColorWell*>(previous); well && previous != target)
        well->update();
}

QObject* ZWColorWell::colorPanelTarget()
{
    return panelTarget().object;
}

bool ZWColorWell::isActive() const
{
    return panelTarget().object == this;
}

void ZWColorWell::activate()
{
    if (isActive())
        return;
    setColorPanelTarget(this, [this](const QColor& color) { takeColorFromPanel(color); });
    // Setting the panel's colour may emit currentColorChanged. The target is already this well,
    // and takeColorFromPanel ignores the equal colour.
    sharedColorPanel()->setCurrentColor(m_color);
    update();
}

void ZWColorWell::deactivate()
{
    if (!isActive())
        return;
    setColorPanelTarget(nullptr, nullptr);
    update();
}

void ZWColorWell::takeColorFromPanel(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(color);
}

QSize ZWColorWell::sizeHint() const
{
    return QSize(44, 23);
}

void ZWColorWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    activate();
    event->accept();
}

void ZWColorWell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    activate();
    orderFrontColorPanel();
    event->accept();
}

void ZWColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect bounds = rect();
    // The active well has a highlighted frame.
    const QColor frame = isActive() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    // Example: a 44 by 23 active well gets a 2-point highlight frame, then a button-coloured ring,
    // then its colour inset by 4 on each side, 36 by 15.
    const int frameWidth = isActive() ? 2 : 1;
    painter.fillRect(bounds, frame);
    painter.fillRect(bounds.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth), palette().color(QPalette::Button));
    painter.fillRect(bounds.adjusted(4, 4, -4, -4), m_color);
}
