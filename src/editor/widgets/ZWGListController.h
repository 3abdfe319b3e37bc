#pragma once

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <vector>

class QWidget;
class ZWGCommonUIController;
class ZWGListControllerCreationDelegate;
class ZWGViewControllerActionDelegate;

// A vertical list of rows (ZWGCommonUIController) in a document view: the shown rows stacked from the
// top in list order, each as tall as its view and as wide as the document view, which is as tall as the
// rows it shows. Appending, removing and hiding rows only change the list; repack() lays it out (and
// is the one place that does). The list may pack itself into a scroll view, which then follows its
// viewport's width.
//
// Main thread only.
class ZWGListController : public QObject {
    Q_OBJECT
public:
    ZWGListController();
    ~ZWGListController() override;

    static std::unique_ptr<ZWGListController> listController();

    // A list of the controls a definition describes: a list of maps, one per control in display order,
    // each with "type" and optionally "name" (the control's name; "id" is read when there is none),
    // "label", "value", "items", "min", "max" and the action binding kZWUIActionBinding ("action";
    // "actionBinding" is read when there is none), which the control keeps in its script bindings.
    // The creation delegate is asked first for every map; the list builds the types of
    // ZWGDefinitionControlController itself and skips any other type with a log line. Every control
    // keeps its map as represented object. A user action on a control tells the action delegate
    // (actionInViewController with the control, no context and the control's info). The list is
    // repacked; the delegates are not owned and must outlive the list.
    static std::unique_ptr<ZWGListController> listControllerFromDefinitionPlist(
        const QVariantList& definition, ZWGListControllerCreationDelegate* creationDelegate,
        ZWGViewControllerActionDelegate* actionDelegate);

    // The list's view (the document view) and its controls, in the platform's words.
    QWidget* view() const { return documentView(); }
    qsizetype numberOfItems() const { return count(); }
    ZWGCommonUIController* viewControllerAtIndex(qsizetype index) const { return itemAtIndex(index); }
    // The first control of that name, or none.
    ZWGCommonUIController* viewControllerNamed(const QString& name) const;

    // A one-point rule under each shown row (on by default).
    bool drawsHorizontalLines() const { return m_drawsLines; }
    void setDrawsHorizontalLines(bool draws);

    // The view that holds the rows' views.
    QWidget* documentView() const { return m_documentView.data(); }
    // Makes (once) and answers a scroll view whose document view is the list's; the caller places it
    // and the list lives as long as the caller keeps it.
    QScrollArea* packIntoScrollView(QWidget* parent = nullptr);
    QScrollArea* scrollView() const { return m_scrollView.data(); }

    qsizetype count() const { return static_cast<qsizetype>(m_items.size()); }
    ZWGCommonUIController* itemAtIndex(qsizetype index) const;
    // The row's index, or -1.
    qsizetype indexOfItem(const ZWGCommonUIController* item) const;
    // Takes the row; its view joins the document view.
    ZWGCommonUIController* appendItem(std::unique_ptr<ZWGCommonUIController> item);
    // Inserts before `index` (clamped to 0 … count).
    ZWGCommonUIController* insertItem(std::unique_ptr<ZWGCommonUIController> item, qsizetype index);
    // Deletes the row and its view; an index outside the list does nothing.
    void removeItemAtIndex(qsizetype index);
    void removeAllItems();

    // Lays out the shown rows and sizes the document view to them.
    void repack();

signals:
    // After each repack.
    void repacked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_documentView;
    QPointer<QScrollArea> m_scrollView;
    std::vector<std::unique_ptr<ZWGCommonUIController>> m_items;
    bool m_drawsLines = true;
};
