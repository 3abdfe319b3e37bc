#pragma once

#include "QBTProjectMapPane.h"
#include "ZWNotificationToken.h"

#include <QList>
#include <memory>

class QBTFragment;
class QBTFragmentPreviewRendering;
class QBTScreenPictureView;
class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The project map slot's stand-in: a scrolling grid of the project's screens, oldest first, each a tile
// with the screen's picture in its default format and its name, followed by a list of the other blocks
// with their kind. Pictures render lazily, when their tile first shows in the scrolled area, so opening
// a large project costs only the tiles in view. It takes no command; it shows the project again (on the
// next turn of the event loop) whenever the graph's modified notification names the project's graph.
// Its visible map rectangle is the scrolled area's viewport, one map unit a point. A double click on a tile opens its screen for editing through the window's
// screen-in-editing protocol; a click on the background beside the tiles tells the window.
class QBTProjectMapStandIn : public QBTProjectMapPane {
public:
    // The largest picture of a tile, in points; a tile is a little wider for its name.
    static constexpr int kPictureWidth = 120;
    static constexpr int kPictureHeight = 180;

    QBTProjectMapStandIn();
    ~QBTProjectMapStandIn() override;

    QScrollArea* scrollArea() const;
    // The screens' tiles, in grid order, and their pictures.
    QList<QWidget*> tiles() const { return m_tiles; }
    QList<QBTScreenPictureView*> pictures() const { return m_pictures; }
    // "<name> (<kind>)" for each block that is not a screen, in the project's order.
    QStringList otherBlockLines() const;

    void setDocument(QBTDocument* document) override;
    void setDelegate(QBTDocumentWindowController* delegate) override { m_delegate = delegate; }
    // Runs the window's protocol to make `screen` the screen in editing.
    void openScreen(const std::shared_ptr<QBTFragment>& screen);
    QAbstractButton* collapseCanvasButton() const override { return nullptr; }
    QAbstractButton* collapseCanvasButtonLeft() const override { return nullptr; }
    QRectF visibleMapRect() const override;
    void clearSelection() override {}
    void addNodeToSelection(const std::shared_ptr<TBNNode>&) override {}
    QBTProjectMapSection* focusSection() const override { return nullptr; }
    void setTemplateInlineHelpVisible(bool) override {}
    void setVisibleInTabs(bool) override {}

private:
    void clear();
    // Builds the tiles and lines of the document's project.
    void rebuild();
    void scheduleRebuild();
    // Puts the tiles in as many columns as the scrolled area's width takes.
    void arrangeTiles();

    class WidthWatcher;
    class ClickWatcher;
    QBTDocument* m_document = nullptr;
    QBTDocumentWindowController* m_delegate = nullptr;
    std::shared_ptr<QBTFragmentPreviewRendering> m_renderer;
    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_otherBlocks = nullptr;
    QList<QWidget*> m_tiles;
    QList<QBTScreenPictureView*> m_pictures;
    // The screen of each tile.
    QList<std::shared_ptr<TBNNode>> m_screens;
    QList<QLabel*> m_blockLines;
    int m_columns = 0;
    std::unique_ptr<WidthWatcher> m_widthWatcher;
    std::unique_ptr<ClickWatcher> m_clickWatcher;
    ZWNotificationToken m_graphObservation;
    bool m_rebuildScheduled = false;
    // Tells the scheduled rebuild whether the pane still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
