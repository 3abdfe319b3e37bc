#pragma once

#include "QBTElementBoxPane.h"
#include "QBTElementCatalog.h"
#include "QBTElementCollectionView.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <limits>
#include <memory>

class QBTElementItemModel;
class QBTElementSectionedItemModel;
class QBTPaletteElementPlugins;
class QBTTopLevelPanelHeaderView;
class QLabel;
class ZWPopUpWindow;
class ZWSegmentedControl;

// The element palette: the side panel whose tiles the designer drags onto the canvas to create
// elements. It docks in the project window's ElementBox slot; the window hands it the document and,
// for every screen it edits, the element availability, the explanatory text and the supported element
// classes.
//
// The tiles are the catalogue's entries (QBTElementCatalog) the visible-type control lets through.
// Resting the pointer on a tile opens a pop-up with its title and description; hover stays off for a
// while after the pop-up closed and after the screen changed. Main thread only.
class QBTElementBoxViewController : public QObject, public QBTElementBoxPane {
    Q_OBJECT
public:
    // Seconds of the reference clock.
    using Clock = std::function<double()>;
    // Runs the work `seconds` from now, unless the palette is gone.
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

    static constexpr qint64 kNoHoveredIndex = std::numeric_limits<qint64>::max();
    static constexpr int kElementTypesLabelTag = 871;
    static constexpr int kNothingAvailableFieldTag = 872;
    static constexpr int kDetailTextTag = 873;
    // What a limited palette gives up for its detail text.
    static constexpr int kDetailTextHeight = 40;

    // The plug-in tiles come from `plugins` (none: the shared plug-in registry).
    explicit QBTElementBoxViewController(std::shared_ptr<QBTPaletteElementPlugins> plugins = nullptr);
    ~QBTElementBoxViewController() override;

    // QBTElementBoxPane
    void setDocument(QBTDocument* document) override;
    void setDelegate(QBTDocumentWindowController*) override {}
    void setElementAvailability(qint64 availability) override;
    void setElementsUnavailablePlaceholderString(const QString& text) override;
    void setSupportedElementClasses(const QVariantList& classes) override;

    QBTDocument* document() const { return m_document; }
    qint64 elementAvailability() const { return m_availability; }
    QVariantList supportedElementClasses() const { return m_supportedClasses; }
    QString elementsUnavailablePlaceholderString() const { return m_placeholder; }

    const QBTElementCatalog& catalog() const { return m_catalog; }
    // The tiles shown: item descriptors of the catalogue's entries the visible type lets through.
    const QVariantList& itemDescs() const;
    QBTElementItemModel* itemModel() const { return m_items; }
    QBTElementSectionedItemModel* sectionedModel() const { return m_sections; }

    QBTElementCollectionView* collectionView() const { return m_grid; }
    QBTTopLevelPanelHeaderView* headerView() const { return m_header; }
    ZWSegmentedControl* visibleTypesControl() const { return m_visibleTypes; }
    QLabel* nothingAvailableField() const { return m_nothingAvailable; }
    QLabel* detailText() const { return m_detail; }

    // 0 all, 1 visual, 2 non-visual, 3 plug-ins (QBTElementVisibleType).
    quint64 visibleType() const { return m_visibleType; }
    // The visible-type control's action: takes its selected segment and rebuilds the tiles.
    void selectVisibleElementTypesAction();
    // The plug-ins changed: their tiles are read again.
    void pluginsWereUpdated();

    // Hover help.
    void setClock(Clock clock);
    void setScheduler(Scheduler scheduler);
    ZWPopUpWindow* hoverPopUp() const { return m_popUp; }
    QLabel* hoverTextField() const { return m_popUpText; }
    qint64 hoveredIndex() const { return m_hoveredIndex; }
    // The pointer moved to `point` in the grid (viewport coordinates), or left it.
    void mouseMoved(const QPoint& point);
    void mouseExited();

    // Where the hover pop-up goes for a tile whose cell is `tileFrame` (viewport coordinates).
    QPoint hoverPopUpOrigin(const QRect& tileFrame) const;

    static QString viewBackgroundColorName() { return QStringLiteral("#3b414b"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recreateCollectionItems();
    void layOutView();
    void showHover();
    void closeHoverPopUp();
    void popupWillClose();
    double now() const;

    std::shared_ptr<QBTPaletteElementPlugins> m_plugins;
    QBTElementCatalog m_catalog;
    QBTDocument* m_document = nullptr;
    qint64 m_availability = 0;
    QVariantList m_supportedClasses;
    QString m_placeholder;
    quint64 m_visibleType = QBTElementVisibleAll;
    bool m_gridShrunk = false;

    QBTTopLevelPanelHeaderView* m_header = nullptr;
    QLabel* m_typesLabel = nullptr;
    ZWSegmentedControl* m_visibleTypes = nullptr;
    QPointer<QBTElementCollectionView> m_grid;
    QWidget* m_gridViewport = nullptr; // compared only: events may come while the view is deleted
    QLabel* m_nothingAvailable = nullptr;
    QLabel* m_detail = nullptr;
    QBTElementItemModel* m_items = nullptr;
    QBTElementSectionedItemModel* m_sections = nullptr;

    ZWPopUpWindow* m_popUp = nullptr;
    QLabel* m_popUpText = nullptr;
    Clock m_clock;
    Scheduler m_scheduler;
    qint64 m_hoveredIndex = kNoHoveredIndex;
    double m_pendingShowTime = 0; // 0: none
    double m_lastCloseTime = 0;
    bool m_popUpObserved = false;
};
