#pragma once

#include "ZWStyledShape.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QAbstractButton;
class QMenu;
class QTableView;
class QWidget;
class VivuShapesNode;
class VivuShapesTableDelegate;
class VivuShapesTableModel;
class ZWSegmentedControl;

// The table of a shape layer's shapes inside the shapes panel: one row per shape with an outline preview,
// a style swatch and a title. The last shape of the list (drawn on top) is the first row: row r shows the
// shape at index count − 1 − r. The table reports the user's row selection and turns its delete button and
// the menu of its tools control into requests to its delegate; it changes no shape itself.
//
// It shows the live list of a shapes node: the rows are taken from the list each time it is set, and the
// selection is read against the list as it is now. The pictures of the rows are cached per shape (by
// identity) until the list is set again. Main thread only.
class VivuShapesTableViewController : public QObject {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ShapesTable"
    static void registerInterfaceFile();
    // Column identifiers.
    static const QString kPreviewColumn; // "previewImage"
    static const QString kStyleColumn;   // "styleImage"
    static const QString kTitleColumn;   // "title"
    static constexpr QSize kPreviewSize{50, 30};
    static constexpr QSize kStyleSize{44, 40};

    explicit VivuShapesTableViewController(QObject* parent = nullptr);
    ~VivuShapesTableViewController() override;

    QWidget* view() const { return m_view; }
    QTableView* tableView() const { return m_table; }
    QAbstractButton* deleteButton() const { return m_deleteButton; }
    ZWSegmentedControl* toolsControl() const { return m_tools; }
    QMenu* actionsMenu() const { return m_menu; }

    VivuShapesTableDelegate* delegate() const { return m_delegate; }
    void setDelegate(VivuShapesTableDelegate* delegate) { m_delegate = delegate; }

    // Shows the shapes of `node` (none: no rows), drops both picture caches and reloads the rows.
    void setShapesArray(const std::shared_ptr<VivuShapesNode>& node);
    // The node's list as it is now (none without a node).
    QList<ZWStyledShapePtr> shapesArray() const;

    // The shape indexes of the selected rows, ascending; empty when the list is empty or when the last
    // selected row is not below the list's count.
    QList<qint64> selection() const;
    // Selects the rows of the given shape indexes (indexes outside the list are left out), replacing the
    // selection; the delegate is not told.
    void setSelection(const QList<qint64>& indexes);
    // The shapes of the selected rows in row order (top row, the highest index, first).
    QList<ZWStyledShapePtr> selectedShapes() const;

    // --- rows
    // "Shape N" for row r: N = count − r.
    QString titleForRow(int row) const;
    // The outline preview (50 × 30 points at the view's device pixel ratio); left transparent for a shape
    // whose bounds have no width or height.
    QImage previewImageForShape(const ZWStyledShapePtr& shape);
    // The style swatch (44 × 40 points): the fill (colour, gradient or pattern) on the left, the stroke
    // ring on the right for stroke styles other than none.
    QImage styleImageForShape(const ZWStyledShapePtr& shape);
    // How many pictures each cache holds.
    qsizetype cachedPreviewCount() const { return m_previewImages.size(); }
    qsizetype cachedStyleCount() const { return m_styleImages.size(); }

    // --- actions, each handed to the delegate with this controller
    void deleteSelectedAction();
    void exportShapesAction();
    void importShapesAction();
    void duplicateSelectedAction();
    void copySelectedAction();
    void pasteShapesAction();

private:
    void loadView();
    void tableViewSelectionDidChange();
    double pixelRatio() const;

    QPointer<QWidget> m_view;
    QTableView* m_table = nullptr;
    QAbstractButton* m_deleteButton = nullptr;
    ZWSegmentedControl* m_tools = nullptr;
    QMenu* m_menu = nullptr;
    VivuShapesTableModel* m_model = nullptr;
    VivuShapesTableDelegate* m_delegate = nullptr;
    std::weak_ptr<VivuShapesNode> m_node;
    bool m_inSelUpdate = false;
    QHash<const ZWStyledShape*, QImage> m_previewImages;
    QHash<const ZWStyledShape*, QImage> m_styleImages;
    // The shapes behind the cached pictures, held so that an address is never reused while cached.
    QList<ZWStyledShapePtr> m_cachedShapes;
};
