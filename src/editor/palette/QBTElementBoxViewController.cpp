/*
 * Builds the element palette's widgets and keeps its tiles and hover pop-up in step with the
 * document and the window's settings. setDocument and pluginsWereUpdated rebuild the catalogue's
 * content, recreateCollectionItems turns it into item descriptors for the grid's model, and
 * layOutView places the widgets whenever the view resizes or the availability changes. The grid
 * viewport's pointer events reach mouseMoved and mouseExited through eventFilter. Showing the
 * pop-up is delayed through the replaceable scheduler and clock, and its Hide event feeds
 * popupWillClose, which starts a quiet period in which hover is ignored.
 */
#include "QBTElementBoxViewController.h"

#include "QBTApplication.h"
#include "QBTElementCollectionView.h"
#include "QBTElementItemModel.h"
#include "QBTElementSectionedItemModel.h"
#include "QBTPaletteElementPlugins.h"
#include "QBTPluginController.h"
#include "QBTTopLevelPanelHeaderView.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPopUpWindow.h"
#include "ZWSegmentedControl.h"
#include "ZWSetTextColorForControl.h"
#include "ZWSystemInfo.h"
#include "ZWViewWithTag.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

namespace {

// Seconds after a pop-up closed during which mouseMoved ignores the pointer.
constexpr double kHoverOffAfterClose = 0.6;
// A hover opens only when the check scheduled kShowCheckDelay later finds the clock past the move
// time plus kShowDelayMark; a newer move pushes that mark back, so only a pointer resting on one
// tile opens it.
constexpr double kShowDelayMark = 0.3;
constexpr double kShowCheckDelay = 0.4;
constexpr double kAlphaDelay = 0.2;
// setDocument puts the last close time 0.5 s ahead, so hover stays off for 1.1 s after a screen
// change.
constexpr double kHoverOffAfterDocument = 0.5; // on top of the 0.6 after a close
constexpr int kPopUpWidth = 220;
constexpr int kPopUpHeight = 96;
// The row under the header holding the types label and the segmented control; the grid starts
// below it.
constexpr int kTypesRowHeight = 44;

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QString htmlColor(double alpha)
{
    return QStringLiteral("rgba(255,255,255,%1)").arg(alpha);
}

} // namespace

// m_catalog is built from m_plugins, which is possible because m_plugins is declared, and so
// initialized, before it.
QBTElementBoxViewController::QBTElementBoxViewController(std::shared_ptr<QBTPaletteElementPlugins> plugins)
    : m_plugins(plugins ? std::move(plugins) : std::make_shared<QBTRegistryPaletteElementPlugins>()),
      m_catalog(m_plugins),
      m_clock([] { return ZWReferenceTimeGetCurrent(); })
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ElementBox"));
    setView(view);
    const QColor background(viewBackgroundColorName());
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, white(0.85));
    view->setPalette(palette);

    m_header = new QBTTopLevelPanelHeaderView(view);
    m_header->setTitle(QStringLiteral("Elements"));

    m_typesLabel = new QLabel(QStringLiteral("Element Types"), view);
    ZWSetViewTag(m_typesLabel, kElementTypesLabelTag);
    QFont bold = m_typesLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(12);
    m_typesLabel->setFont(bold);
    ZWSetTextColorForControl(white(0.9), m_typesLabel);
    auto* shadow = new QGraphicsDropShadowEffect(m_typesLabel);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.6f));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    m_typesLabel->setGraphicsEffect(shadow);

    m_visibleTypes = new ZWSegmentedControl(view);
    m_visibleTypes->setSegmentCount(4);
    const QStringList labels{QStringLiteral("All"), QStringLiteral("Visual"), QStringLiteral("Non-visual"),
                             QStringLiteral("Plugins")};
    for (int segment = 0; segment < labels.size(); ++segment)
        m_visibleTypes->setLabel(labels.at(segment), segment);
    m_visibleTypes->setInterfaceTint(32);
    // Segment 0 matches the initial visible type, all elements.
    m_visibleTypes->setSelectedSegment(0);
    connect(m_visibleTypes, &ZWSegmentedControl::action, this, [this] { selectVisibleElementTypesAction(); });

    m_grid = new QBTElementCollectionView(view);
    m_items = new QBTElementItemModel(this);
    m_sections = new QBTElementSectionedItemModel(m_catalog, this);
    m_grid->setModel(m_items);
    m_grid->setEntryRole(QBTElementItemModel::EntryRole);
    m_grid->setPalette(palette);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_grid->verticalScrollBar()->setPalette(palette);
    // Mouse tracking lets moves without a pressed button reach eventFilter.
    m_grid->viewport()->setMouseTracking(true);
    m_gridViewport = m_grid->viewport();
    m_gridViewport->installEventFilter(this);

    m_nothingAvailable = new QLabel(view);
    m_detail = new QLabel(view);
    ZWSetViewTag(m_nothingAvailable, kNothingAvailableFieldTag);
    ZWSetViewTag(m_detail, kDetailTextTag);
    for (QLabel* field : {m_nothingAvailable, m_detail}) {
        field->setWordWrap(true);
        field->setAlignment(Qt::AlignCenter);
        ZWSetTextColorForControl(white(0.68), field);
    }
    m_nothingAvailable->hide();
    m_detail->hide();

    // The hover pop-up: not closable or draggable by itself; the palette puts it on the pop-up stack.
    m_popUp = new ZWPopUpWindow(QRect(0, 0, kPopUpWidth, kPopUpHeight));
    m_popUp->setClosable(false);
    m_popUp->setDraggable(false);
    // The pop-up has no parent widget, so the destructor deletes it.
    m_popUp->setReleasedWhenClosed(false);
    m_popUp->setClearBackground(true);
    m_popUp->setDrawsWithVendril(false);
    m_popUpText = new QLabel(m_popUp->contentView());
    m_popUpText->setGeometry(m_popUp->contentView()->rect());
    m_popUpText->setAlignment(Qt::AlignCenter);
    m_popUpText->setWordWrap(true);
    m_popUpText->setTextFormat(Qt::RichText);
    // The window is clear; the text sits on a dark rounded panel of its own.
    m_popUpText->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(28, 32, 38, 235); border-radius: 6px; "
                                              "padding: 6px; }"));
    // Its Hide event becomes popupWillClose, but only while m_popUpObserved is set.
    m_popUp->installEventFilter(this);

    m_scheduler = [this](double seconds, std::function<void()> work) { ZWMainQueue::after(seconds, this, std::move(work)); };

    // Plug-in changes rebuild the plug-in tiles; the destructor removes this observer.
    ZWNotificationCenter::defaultCenter().addObserver(this, kQBTPluginsWereUpdatedNotification, {},
                                                      [this](const ZWNotification&) { pluginsWereUpdated(); });
    view->installEventFilter(this);
    layOutView();
}

// Unhooks the notification observer and every event filter before closing and deleting the
// parentless pop-up.
QBTElementBoxViewController::~QBTElementBoxViewController()
{
    ZWNotificationCenter::defaultCenter().removeObserver(this);
    // The view outlives this part of the palette (the pane deletes it): it reports nothing more here.
    if (QWidget* v = view())
        v->removeEventFilter(this);
    if (m_grid)
        m_grid->viewport()->removeEventFilter(this);
    m_popUp->removeEventFilter(this);
    if (QBTApplication* app = QBTApplication::shared())
        app->closePopUp(m_popUp);
    delete m_popUp;
}

const QVariantList& QBTElementBoxViewController::itemDescs() const
{
    return m_items->itemDescs();
}

void QBTElementBoxViewController::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void QBTElementBoxViewController::setScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

double QBTElementBoxViewController::now() const
{
    return m_clock();
}

void QBTElementBoxViewController::setDocument(QBTDocument* document)
{
    m_document = document;
    closeHoverPopUp();
    // A close time set in the future keeps mouseMoved quiet for 0.5 + 0.6 s.
    m_lastCloseTime = now() + kHoverOffAfterDocument;
    // A null document leaves the current tiles as they are.
    if (!document)
        return;
    m_catalog.dropTopLevelComponents();
    // Uses the classes last stored by setSupportedElementClasses, which rebuilds nothing itself,
    // so they take effect only here.
    m_catalog.recreateContentArrays(m_supportedClasses, m_document);
    recreateCollectionItems();
}

void QBTElementBoxViewController::setElementAvailability(qint64 availability)
{
    m_availability = availability;
    // 1 hides the grid behind the placeholder, 2 keeps the grid and adds the detail text, any
    // other value shows the grid alone; layOutView then shrinks the grid for the detail text.
    m_nothingAvailable->setVisible(availability == 1);
    m_grid->setVisible(availability != 1);
    m_detail->setVisible(availability == 2);
    layOutView();
}

void QBTElementBoxViewController::setElementsUnavailablePlaceholderString(const QString& text)
{
    m_placeholder = text;
    // The same text serves as both the placeholder and the detail text.
    m_nothingAvailable->setText(text.isNull() ? QString() : text);
    m_detail->setText(text.isNull() ? QString() : text);
}

void QBTElementBoxViewController::setSupportedElementClasses(const QVariantList& classes)
{
    m_supportedClasses = classes;
}

void QBTElementBoxViewController::selectVisibleElementTypesAction()
{
    // A selected segment of -1 counts as 0, all element types.
    m_visibleType = quint64(std::max(0, m_visibleTypes->selectedSegment()));
    recreateCollectionItems();
}

void QBTElementBoxViewController::pluginsWereUpdated()
{
    m_catalog.dropPluginEntries();
    // Rerunning setDocument with the same document closes the pop-up, restarts the hover delay and
    // rebuilds the catalogue; with no document only the plug-in entries are dropped.
    setDocument(m_document);
}

void QBTElementBoxViewController::recreateCollectionItems()
{
    m_items->setItemDescs(QBTElementCatalog::itemDescriptors(m_catalog.allContentItems(), m_visibleType));
    m_sections->reload();
    // Rows now stand for other entries, so the hovered tile is forgotten.
    m_hoveredIndex = kNoHoveredIndex;
}

void QBTElementBoxViewController::layOutView()
{
    QWidget* v = view();
    const int width = v->width();
    // 24 is used when the header reports no height.
    const int headerHeight = m_header->sizeHint().height() > 0 ? m_header->sizeHint().height() : 24;
    m_header->setGeometry(0, 0, width, headerHeight);
    m_typesLabel->setGeometry(8, headerHeight + 4, width - 16, 16);
    m_visibleTypes->setGeometry(8, headerHeight + 22, width - 16, kTypesRowHeight - 24);
    // Example: a 24-pixel header puts the grid at y 68; in a 300-pixel view it is 232 tall, or 192
    // with the detail text, which then fills y 260 to 299.
    const int top = headerHeight + kTypesRowHeight;
    QRect grid(0, top, width, std::max(0, v->height() - top));
    // A limited palette gives the bottom of the grid to its detail text.
    m_gridShrunk = m_detail->isVisibleTo(v);
    if (m_gridShrunk)
        grid.setHeight(std::max(0, grid.height() - kDetailTextHeight));
    m_grid->setGeometry(grid);
    m_detail->setGeometry(8, grid.bottom() + 1, width - 16, kDetailTextHeight);
    // The placeholder takes the grid's area inset by 12 pixels on each side.
    m_nothingAvailable->setGeometry(QRect(0, top, width, grid.height()).adjusted(12, 12, -12, -12));
}

bool QBTElementBoxViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::Resize) {
        layOutView();
    } else if (watched == m_gridViewport && m_grid) {
        switch (event->type()) {
        case QEvent::Enter:
            mouseMoved(static_cast<QEnterEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseMove:
            // Moves with a button held, such as dragging a tile, do not open the pop-up.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                mouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            mouseExited();
            break;
        default:
            break;
        }
    } else if (watched == m_popUp && event->type() == QEvent::Hide && m_popUpObserved) {
        popupWillClose();
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void QBTElementBoxViewController::mouseMoved(const QPoint& point)
{
    // Inside the quiet period the hovered index is not updated either, so the first move after it
    // counts as entering a tile.
    if (now() - m_lastCloseTime < kHoverOffAfterClose)
        return;
    const QModelIndex tile = m_grid->isVisible() ? m_grid->tileAt(point) : QModelIndex();
    const qint64 index = tile.isValid() ? tile.row() : kNoHoveredIndex;
    if (index == m_hoveredIndex)
        return;
    m_hoveredIndex = index;
    if (index == kNoHoveredIndex) {
        closeHoverPopUp();
    } else if (m_popUp->isVisible()) {
        showHover();
    } else {
        // Example: a move at t=0 marks 0.3 and checks at 0.4, which shows; a move to another tile
        // at t=0.2 marks 0.5, so the check at 0.4 returns and the one at 0.6 shows.
        m_pendingShowTime = now() + kShowDelayMark;
        m_scheduler(kShowCheckDelay, [this] {
            // 0 means popupWillClose cancelled the pending show.
            if (m_pendingShowTime <= 0 || now() < m_pendingShowTime)
                return;
            m_pendingShowTime = 0;
            showHover();
            // The pop-up is raised to its full opacity 0.2 s after it is shown.
            m_scheduler(kAlphaDelay, [this] { m_popUp->setAlphaValue(m_popUp->maxAlpha()); });
        });
    }
}

void QBTElementBoxViewController::mouseExited()
{
    if (m_hoveredIndex == kNoHoveredIndex)
        return;
    m_hoveredIndex = kNoHoveredIndex;
    closeHoverPopUp();
}

QPoint QBTElementBoxViewController::hoverPopUpOrigin(const QRect& tileFrame) const
{
    // The pop-up's bottom left at the tile's bottom left, moved right by most of the grid's width.
    const QPoint bottomLeft = m_grid->viewport()->mapToGlobal(QPoint(tileFrame.left(), tileFrame.bottom() + 1));
    // Example: a 200-pixel grid moves the pop-up 170 pixels right; subtracting its height puts its
    // bottom at the tile's bottom.
    const int right = int(std::lround(0.85 * m_grid->width()));
    return QPoint(bottomLeft.x() + right, bottomLeft.y() - m_popUp->height());
}

void QBTElementBoxViewController::showHover()
{
    const QVariantList& items = itemDescs();
    // kNoHoveredIndex and rows beyond the current tiles return without showing, which covers a
    // scheduled show firing after the tiles were rebuilt.
    if (m_hoveredIndex == kNoHoveredIndex || m_hoveredIndex < 0 || m_hoveredIndex >= items.size())
        return;
    // The title and optional description come from the tile's drag class descriptor and are
    // HTML-escaped before going into the rich text.
    const QVariantMap entry = items.at(m_hoveredIndex).toMap().value(QBTElementItemKey::dragClassDesc).toMap();
    const QString title = entry.value(QBTElementCatalogKey::title).toString();
    QString html = QStringLiteral("<div style=\"line-height: 15px; font-size: 10pt; text-align: center; "
                                  "font-weight: 600; color: %1\">%2</div>")
                       .arg(htmlColor(0.85), title.toHtmlEscaped());
    if (entry.contains(QBTElementCatalogKey::description))
        html += QStringLiteral("<div style=\"line-height: 15px; font-size: 10pt; text-align: center; "
                               "font-weight: 300; color: %1\">%2</div>")
                    .arg(htmlColor(0.65), entry.value(QBTElementCatalogKey::description).toString().toHtmlEscaped());
    m_popUpText->setText(html);
    const QRect tile = m_grid->visualRect(m_items->index(int(m_hoveredIndex)));
    m_popUp->move(hoverPopUpOrigin(tile));
    m_popUp->update();
    // Registered with the application as a closable pop-up, which closeHoverPopUp checks for.
    if (QBTApplication* app = QBTApplication::shared())
        app->beginClosablePopUp(m_popUp, true);
    m_popUp->displayPopUp();
    // From here the pop-up's Hide event reaches popupWillClose.
    m_popUpObserved = true;
}

void QBTElementBoxViewController::closeHoverPopUp()
{
    // A pop-up the application tracks is closed through it; otherwise a visible one is hidden
    // directly.
    if (QBTApplication* app = QBTApplication::shared(); app && app->closablePopUps().contains(m_popUp))
        app->closePopUp(m_popUp);
    else if (m_popUp->isVisible())
        m_popUp->hidePopUp();
}

// Clears the observation so later Hide events are ignored, cancels any pending show and starts the
// kHoverOffAfterClose quiet period.
void QBTElementBoxViewController::popupWillClose()
{
    m_popUpObserved = false;
    m_pendingShowTime = 0;
    m_lastCloseTime = now();
}
