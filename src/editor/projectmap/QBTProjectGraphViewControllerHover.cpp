// Hover previews on the map: resting the pointer on a screen block with a thumbnail, or on a section
// block, shows an enlarged image of it in a small pop-up above the block. Moving to another block swaps
// the image at once; moving away closes the pop-up after a short delay; a close starts a quiet period in
// which moves are ignored.

#include "QBTProjectGraphViewController.h"

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "QBTApplication.h"
#include "QBTCompViewController.h"
#include "QBTFragment.h"
#include "QBTProjectMapSection.h"
#include "ZWPopUpWindow.h"
#include "ZWUserDefaults.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace projectmaphover {

const QString kDisableKey = QStringLiteral("QBT::ProjectMap::disableHoverPreviews");
// A close is followed by this long a quiet period.
constexpr double kQuietAfterClose = 0.1;
// A pending preview may show this long after the move; the check runs a little later.
constexpr double kShowDelay = 0.08;
constexpr double kShowCheckDelay = 0.09;
// The pop-up reaches its full alpha this long after showing.
constexpr double kAlphaDelay = 0.2;
// A pending close may happen this long after the move off the block; the check runs a little later.
constexpr double kCloseDelay = 0.25;
constexpr double kCloseCheckDelay = 0.26;
// The pointer counts as over a block only this far inside its edges.
constexpr double kBlockInset = 8;
// The image's margin inside the pop-up.
constexpr double kImageMargin = 8;

struct Limits {
    double maxWidth;
    double maxHeight;
    double shrink;
};
constexpr Limits kScreenLimits{640, 500, 0.5};
constexpr Limits kSectionLimits{800, 640, 0.65};

// The image a block previews: a screen's thumbnail, or a section's rendered preview.
QImage previewImageOf(const TBNNode* node)
{
    if (const auto* section = dynamic_cast<const QBTProjectMapSection*>(node))
        return section->renderThumbnailImage();
    if (const auto* screen = dynamic_cast<const QBTFragment*>(node))
        return screen->thumbnailImage();
    return QImage();
}

} // namespace projectmaphover

EDUICompNodeView* QBTProjectGraphViewController::hoverItem() const
{
    return m_hoverItem.data();
}

double QBTProjectGraphViewController::hoverNow() const
{
    return m_clock ? m_clock() : 0.0;
}

QSizeF QBTProjectGraphViewController::hoverPreviewSize(const QSizeF& imageSize, bool section)
{
    const projectmaphover::Limits& limits = section ? projectmaphover::kSectionLimits : projectmaphover::kScreenLimits;
    double w = imageSize.width() / 2;
    double h = imageSize.height() / 2;
    if (imageSize.width() > limits.maxWidth) {
        w *= limits.shrink;
        h *= limits.shrink;
    }
    if (h > limits.maxHeight) {
        w *= limits.shrink;
        h *= limits.shrink;
    }
    return QSizeF(w, h);
}

bool QBTProjectGraphViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_compView->viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
            mouseEntered(static_cast<QEnterEvent*>(event)->position());
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                mouseMoved(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::Leave:
            mouseExited();
            break;
        default:
            break;
        }
    } else if (watched == m_contextPopUpWindow.get() && event->type() == QEvent::Hide && m_popUpObserved) {
        popupWillClose();
    }
    return QObject::eventFilter(watched, event);
}

void QBTProjectGraphViewController::mouseMoved(const QPointF& viewportPoint)
{
    if (!m_enableHoverPreviews)
        return;
    const double now = hoverNow();
    if (now - m_hoverCloseT < projectmaphover::kQuietAfterClose)
        return;
    const QPointF p = m_compView->scenePointFromViewport(viewportPoint);

    EDUICompNodeView* candidate = nullptr;
    for (EDUICompNodeView* view : m_compViewController->nodeViews()) {
        const QRectF inset = view->frameInScene().adjusted(projectmaphover::kBlockInset, projectmaphover::kBlockInset,
                                                           -projectmaphover::kBlockInset, -projectmaphover::kBlockInset);
        if (!inset.contains(p))
            continue;
        const TBNNode* node = view->node().get();
        if (dynamic_cast<const QBTProjectMapSection*>(node)) {
            candidate = view;
        } else if (const auto* screen = dynamic_cast<const QBTFragment*>(node); screen && !screen->thumbnailImage().isNull()) {
            candidate = view;
            break;
        }
    }
    if (candidate == m_hoverItem.data())
        return;
    m_hoverItem = candidate;

    if (candidate) {
        m_hoverClosePendingT = 0;
        if (m_contextPopUpWindow->isVisible()) {
            _showHover();
            return;
        }
        m_hoverPendingT = now + projectmaphover::kShowDelay;
        m_scheduler(projectmaphover::kShowCheckDelay, [this] {
            if (m_hoverPendingT <= 0 || hoverNow() < m_hoverPendingT)
                return;
            m_hoverPendingT = 0;
            _showHover();
            m_scheduler(projectmaphover::kAlphaDelay,
                        [this] { m_contextPopUpWindow->setAlphaValue(m_contextPopUpWindow->maxAlpha()); });
        });
        return;
    }
    m_hoverPendingT = 0;
    m_hoverClosePendingT = now + projectmaphover::kCloseDelay;
    m_scheduler(projectmaphover::kCloseCheckDelay, [this] {
        if (m_hoverClosePendingT <= 0 || hoverNow() < m_hoverClosePendingT)
            return;
        m_hoverClosePendingT = 0;
        closeHoverPopUp();
    });
}

void QBTProjectGraphViewController::mouseExited()
{
    if (!m_hoverItem)
        return;
    m_hoverItem = nullptr;
    m_hoverPendingT = 0;
    closeHoverPopUp();
}

void QBTProjectGraphViewController::_showHover()
{
    EDUICompNodeView* item = m_hoverItem.data();
    if (!item || !item->node())
        return;
    const TBNNode* node = item->node().get();
    const bool section = dynamic_cast<const QBTProjectMapSection*>(node) != nullptr;
    const QImage image = projectmaphover::previewImageOf(node);
    // A section without a multi-page screen has nothing to show: no pop-up rather than an empty one.
    if (image.isNull()) {
        closeHoverPopUp();
        m_hoverItem = item;
        return;
    }
    const QSizeF size = hoverPreviewSize(QSizeF(image.size()), section);

    QWidget* content = m_contextPopUpWindow->contentView();
    delete m_hoverImageView.data();
    auto* imageView = new QLabel(content);
    imageView->setObjectName(QStringLiteral("hoverPreviewImage"));
    imageView->setScaledContents(true);
    imageView->setPixmap(QPixmap::fromImage(image));
    const double margin = projectmaphover::kImageMargin;
    imageView->setGeometry(QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin).toRect());
    imageView->show();
    m_hoverImageView = imageView;

    // Above the block: the pop-up's bottom 2 points below the block's top edge, 4 points in from its left,
    // kept inside the available area of the map window's screen.
    const QRect block = m_compView->mapFromScene(item->frameInScene()).boundingRect();
    const QRect onScreen(m_compView->viewport()->mapToGlobal(block.topLeft()), block.size());
    const QSize popUpSize = size.toSize();
    double x = onScreen.left() + 4;
    double y = onScreen.top() + 2 - popUpSize.height();
    if (QScreen* screen = m_compView->window()->screen()) {
        const QRect available = screen->availableGeometry();
        x = std::max<double>(std::min<double>(x, available.right() + 1 - popUpSize.width()), available.left());
        y = std::max<double>(std::min<double>(y, available.bottom() + 1 - popUpSize.height()), available.top());
    }
    m_contextPopUpWindow->setGeometry(QRect(QPoint(int(x), int(y)), popUpSize));

    if (QBTApplication* app = QBTApplication::shared())
        app->beginClosablePopUp(m_contextPopUpWindow.get(), true);
    m_contextPopUpWindow->displayPopUp();
    m_popUpObserved = true;
}

void QBTProjectGraphViewController::popupWillClose()
{
    m_popUpObserved = false;
    m_hoverPendingT = 0;
    m_hoverCloseT = hoverNow();
    m_hoverItem = nullptr;
    delete m_hoverImageView.data();
}

void QBTProjectGraphViewController::closeHoverPopUp()
{
    ZWPopUpWindow* popUp = m_contextPopUpWindow.get();
    if (!popUp)
        return;
    if (QBTApplication* app = QBTApplication::shared(); app && app->closablePopUps().contains(popUp))
        app->closePopUp(popUp);
    else if (popUp->isVisible())
        popUp->hidePopUp();
}

void QBTProjectGraphViewController::toggleHoverPreviewsAction()
{
    m_enableHoverPreviews = !m_enableHoverPreviews;
    ZWUserDefaults::standardUserDefaults()->setBool(!m_enableHoverPreviews, projectmaphover::kDisableKey);
    const QSignalBlocker quiet(m_hoverPreviewsCheckbox);
    m_hoverPreviewsCheckbox->setChecked(m_enableHoverPreviews);
}
