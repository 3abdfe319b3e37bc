/*
 * Builds and places the canvas shape tool boxes: an empty wide box, an empty narrow box, and an
 * auxiliary box holding the onion skin and autopose controls, which are found by their view tags.
 * placeToolsInView chooses a box by the superview's width, parents it there, and watches the
 * superview's resizes. Resizes stretch the placed box and may swap it for the other box. The onion
 * skin menu is rebuilt from m_onionSkinFramesBack and m_onionSkinFramesFwd whenever they change.
 * Control actions update local state first and then forward to the delegate.
 */
#include "VivuCanvasShapeToolsController.h"

#include "VivuCanvasShapeToolsControllerDelegate.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWViewWithTag.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QWidget>

namespace {

// Copied into m_useWideTresholdW by setDelegate.
const double kWideThreshold = 980.0;
const int kWideBoxHeight = 30;
const int kNarrowBoxHeight = 54;
// A menu item's tag is its base plus a frame count: backward counts use 100 to 105 and forward
// counts use 500 to 505.
const int kBackwardTagBase = 100;
const int kForwardTagBase = 500;
// Each direction offers counts from 0 to 5.
const int kOnionSkinChoices = 6;

// Example: a count of 0 gives the zero text, 1 gives the one text, and 3 gives "3 frames back"
// from the many text.
QString framesTitle(qint64 count, const char* zero, const char* one, const char* many)
{
    if (count == 0)
        return QString::fromLatin1(zero);
    if (count == 1)
        return QString::fromLatin1(one);
    return ZWFormat(QString::fromLatin1(many), count);
}

} // namespace

VivuCanvasShapeToolsController::VivuCanvasShapeToolsController(QObject* parent) : QObject(parent)
{
    m_toolsBoxWide = new QWidget;
    // The wide and narrow boxes hold no controls. Only their sizes are set, and their heights are
    // kept when they are placed.
    m_toolsBoxWide->resize(600, kWideBoxHeight);
    m_toolsBoxNarrow = new QWidget;
    m_toolsBoxNarrow->resize(400, kNarrowBoxHeight);

    m_shapeAuxToolsBox = new QWidget;
    auto* layout = new QHBoxLayout(m_shapeAuxToolsBox);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* onionSkin = new QCheckBox(tr("Onion Skin"));
    ZWSetViewTag(onionSkin, kOnionSkinCheckBoxTag);
    connect(onionSkin, &QCheckBox::clicked, this, [this, onionSkin] { toggleOnionSkinAction(onionSkin); });
    auto* onionPopUp = new QToolButton;
    ZWSetViewTag(onionPopUp, kOnionSkinPopUpTag);
    onionPopUp->setPopupMode(QToolButton::InstantPopup);
    onionPopUp->setMenu(new QMenu(onionPopUp));
    // The frame count pop-up stays disabled until onion skin is turned on.
    onionPopUp->setEnabled(false);
    auto* autopose = new QCheckBox(tr("Autopose"));
    ZWSetViewTag(autopose, kAutoposeCheckBoxTag);
    connect(autopose, &QCheckBox::clicked, this, [this, autopose] { toggleAutokeyframeAction(autopose); });
    auto* autoposeOnly = new QCheckBox(tr("Pose All"));
    ZWSetViewTag(autoposeOnly, kAutoposeOnlyControlTag);
    // Pose All stays hidden until autoposing is enabled.
    autoposeOnly->setHidden(true);
    for (QWidget* widget : {static_cast<QWidget*>(onionSkin), static_cast<QWidget*>(onionPopUp),
                            static_cast<QWidget*>(autopose), static_cast<QWidget*>(autoposeOnly)})
        layout->addWidget(widget);
    layout->addStretch();
    // Held as QPointers, so the destructor deletes only the boxes that still exist.
    m_builtBoxes = {m_toolsBoxWide, m_toolsBoxNarrow, m_shapeAuxToolsBox};
}

VivuCanvasShapeToolsController::~VivuCanvasShapeToolsController()
{
    // The placed box is detached and the event filter is removed before the boxes are deleted.
    removeToolsFromView();
    for (const QPointer<QWidget>& box : std::as_const(m_builtBoxes))
        delete box.data();
}

QWidget* VivuCanvasShapeToolsController::control(int tag) const
{
    // Looks only in the auxiliary box. Missing controls give null, and callers skip them.
    return ZWViewWithTag(m_shapeAuxToolsBox, tag);
}

// The threshold is set here, and the menu is rebuilt with the current frame counts.
void VivuCanvasShapeToolsController::setDelegate(VivuCanvasShapeToolsControllerDelegate* delegate)
{
    m_delegate = delegate;
    m_useWideTresholdW = kWideThreshold;
    populateOnionSkinMenu();
}

QWidget* VivuCanvasShapeToolsController::viewForSuperviewWidth(double width) const
{
    if (width > m_useWideTresholdW || !m_toolsBoxWide)
        return m_toolsBoxNarrow;
    return m_toolsBoxWide;
}

void VivuCanvasShapeToolsController::placeToolsInView(QWidget* view, const QRectF& suggestedFrame)
{
    if (!view)
        return;
    // If the box for the current width is already placed, nothing changes, even when
    // suggestedFrame differs.
    QWidget* box = viewForSuperviewWidth(view->width());
    if (!box || box == m_activeView)
        return;
    // The previous box is detached, not deleted.
    if (m_activeView)
        m_activeView->setParent(nullptr);
    // The position and width come from suggestedFrame, and the height stays the box's own.
    const QRectF frame(suggestedFrame.topLeft(), QSizeF(suggestedFrame.width(), box->height()));
    box->setParent(view);
    box->setGeometry(frame.toRect());
    box->show();
    m_activeView = box;
    if (m_shapeAuxToolsBox && m_shapeAuxToolsBox->parentWidget())
        m_shapeAuxToolsBox->setParent(nullptr);
    // The filter is installed once per superview. Placing into a different view moves the filter
    // to it.
    if (m_observedSuperview != view) {
        if (m_observedSuperview)
            m_observedSuperview->removeEventFilter(this);
        view->installEventFilter(this);
        m_observedSuperview = view;
    }
}

void VivuCanvasShapeToolsController::removeToolsFromView()
{
    if (!m_activeView)
        return;
    if (m_observedSuperview)
        m_observedSuperview->removeEventFilter(this);
    m_observedSuperview = nullptr;
    m_activeView->setParent(nullptr);
    m_activeView = nullptr;
}

double VivuCanvasShapeToolsController::toolsViewHeight() const
{
    // Always reports the narrow box's height.
    return m_toolsBoxNarrow ? m_toolsBoxNarrow->height() : 0.0;
}

bool VivuCanvasShapeToolsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_observedSuperview) {
        auto* resize = static_cast<QResizeEvent*>(event);
        // The placed box follows the view's width and keeps its distance to the view's top.
        if (m_activeView && resize->oldSize().isValid()) {
            const int grow = resize->size().width() - resize->oldSize().width();
            m_activeView->resize(std::max(0, m_activeView->width() + grow), m_activeView->height());
        }
        // After the stretch, the box may be swapped for the other one.
        viewFrameDidChange(m_observedSuperview);
    }
    return QObject::eventFilter(watched, event);
}

void VivuCanvasShapeToolsController::viewFrameDidChange(QWidget* superview)
{
    if (!superview || !m_activeView)
        return;
    // When the width calls for the other box, that box is placed at the current box's position and
    // width.
    if (viewForSuperviewWidth(superview->width()) != m_activeView)
        placeToolsInView(superview, QRectF(m_activeView->geometry()));
}

void VivuCanvasShapeToolsController::setAutoposingEnabled(bool enabled)
{
    if (auto* check = qobject_cast<QCheckBox*>(control(kAutoposeCheckBoxTag)))
        check->setChecked(enabled);
    if (QWidget* only = control(kAutoposeOnlyControlTag))
        only->setHidden(!enabled);
}

void VivuCanvasShapeToolsController::setOnionSkinEnabled(bool enabled)
{
    m_onionSkinEnabled = enabled;
    if (auto* check = qobject_cast<QCheckBox*>(control(kOnionSkinCheckBoxTag)))
        check->setChecked(enabled);
    if (QWidget* popUp = control(kOnionSkinPopUpTag))
        popUp->setEnabled(enabled);
    // The menu is rebuilt only when onion skin is turned on, so it reflects the current counts.
    if (enabled)
        populateOnionSkinMenu();
}

void VivuCanvasShapeToolsController::setOnionSkinFramesBackward(qint64 backward, qint64 forward)
{
    m_onionSkinFramesBack = backward;
    m_onionSkinFramesFwd = forward;
    // Rebuilding the menu keeps its checks and the button's title in line with the new counts.
    populateOnionSkinMenu();
}

void VivuCanvasShapeToolsController::toggleAutokeyframeAction(QObject*)
{
    if (m_delegate)
        m_delegate->toggleAutokeyframeAction(this);
}

void VivuCanvasShapeToolsController::toggleOnionSkinAction(QObject* sender)
{
    // The checked state is read from the sender. A null sender turns onion skin off.
    m_onionSkinEnabled = sender && sender->property("checked").toBool();
    if (QWidget* popUp = control(kOnionSkinPopUpTag))
        popUp->setEnabled(m_onionSkinEnabled);
    if (m_delegate)
        m_delegate->toggleOnionSkinAction(this);
}

void VivuCanvasShapeToolsController::selectOnionSkinTypeAction(QObject* sender)
{
    // Example: tag 103 sets 3 frames back, and tag 502 sets 2 frames forward while keeping the
    // backward count. Tags below 100, and a null sender, are logged and ignored.
    const qint64 tag = sender ? sender->property(kZWViewTagProperty).toLongLong() : 0;
    if (tag < kBackwardTagBase) {
        ZWLog(QStringLiteral("** %s: invalid tag"), ZW_METHOD_NAME);
        return;
    }
    qint64 backward = m_onionSkinFramesBack;
    qint64 forward = m_onionSkinFramesFwd;
    if (tag < kForwardTagBase)
        backward = tag - kBackwardTagBase;
    else
        forward = tag - kForwardTagBase;
    setOnionSkinFramesBackward(backward, forward);
    if (m_delegate)
        m_delegate->selectOnionSkinTypeAction(this);
}

void VivuCanvasShapeToolsController::populateOnionSkinMenu()
{
    auto* popUp = qobject_cast<QToolButton*>(control(kOnionSkinPopUpTag));
    if (!popUp)
        return;
    // The button's title is its own, apart from the menu's items.
    popUp->setText(ZWFormat(QStringLiteral("%ld + %ld"), m_onionSkinFramesBack, m_onionSkinFramesFwd));
    QMenu* menu = popUp->menu();
    if (!menu) {
        menu = new QMenu(popUp);
        popUp->setMenu(menu);
    }
    // The items are rebuilt from scratch each time: six backward choices, a separator, then six
    // forward choices. In each group, the item matching the current count is checked.
    menu->clear();
    menu->setTitle(QStringLiteral("<onionSkinChoices>"));
    auto addItem = [this, menu](const QString& title, int tag, bool on) {
        QAction* item = menu->addAction(title);
        item->setProperty(kZWViewTagProperty, tag);
        item->setCheckable(true);
        item->setChecked(on);
        // The action itself is passed as the sender, so its tag property identifies the choice.
        connect(item, &QAction::triggered, this, [this, item] { selectOnionSkinTypeAction(item); });
    };
    for (int i = 0; i < kOnionSkinChoices; ++i)
        addItem(framesTitle(i, "Zero frames back", "One frame back", "%ld frames back"), kBackwardTagBase + i,
                i == m_onionSkinFramesBack);
    menu->addSeparator();
    for (int i = 0; i < kOnionSkinChoices; ++i)
        addItem(framesTitle(i, "Zero frames forward", "One frame forward", "%ld frames forward"),
                kForwardTagBase + i, i == m_onionSkinFramesFwd);
}
