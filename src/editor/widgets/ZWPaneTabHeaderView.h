#pragma once

#include "VivuNotFound.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class ZWPaneTabHeaderViewDelegate;

// A row of tabs over the whole width, one per title, for switching between panes. Tab i of n spans
// i/n to (i + 1)/n of the width. A press, and every move while the button is held, marks the tab under
// the mouse as the clicked one (drawn pressed); the release clears that mark and, when the tab under
// the mouse is not the selected one, makes it the selection (VivuNotFound for a release outside every
// tab) and tells the delegate.
//
// Tabs other than the selected one are filled with the background colour and underlined; titles are
// drawn in white whatever the foreground colour (which is only kept).
class ZWPaneTabHeaderView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    explicit ZWPaneTabHeaderView(QWidget* parent = nullptr);
    ~ZWPaneTabHeaderView() override;

    // Not owned; clear it before the delegate goes.
    void setDelegate(ZWPaneTabHeaderViewDelegate* delegate) { m_delegate = delegate; }
    ZWPaneTabHeaderViewDelegate* delegate() const { return m_delegate; }

    QStringList tabTitles() const { return m_tabTitles; }
    void setTabTitles(const QStringList& titles);
    // One object per tab, kept for the owner.
    QVariantList associatedObjects() const { return m_associatedObjects; }
    void setAssociatedObjects(const QVariantList& objects) { m_associatedObjects = objects; }

    qint64 selectedTabIndex() const { return m_selectedTabIndex; }
    // Stores only: the header shows it at its next drawing.
    void setSelectedTabIndex(qint64 index) { m_selectedTabIndex = index; }
    // The tab being pressed, or VivuNotFound.
    qint64 clickedTab() const { return m_clickedTab; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const QColor& color);

    // The tab whose span holds `x` (x0 ≤ x < x1), or VivuNotFound.
    qint64 tabAtX(double x) const;
    // Tab `index`'s rectangle (the header's full height).
    QRectF tabRect(qint64 index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setClickedTab(qint64 tab);

    ZWPaneTabHeaderViewDelegate* m_delegate = nullptr;
    QStringList m_tabTitles;
    QVariantList m_associatedObjects;
    qint64 m_selectedTabIndex = 0;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    qint64 m_clickedTab = VivuNotFound;
};
