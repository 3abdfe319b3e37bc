/*
 * Keeps an ordered, owning vector of row controllers whose views are children of one document
 * view, and stacks the unhidden ones from the top in repack(). Inserting and removing only change
 * the vector and hide a new view; nothing moves until repack() runs, which also resizes the
 * document view to the rows' total height and emits repacked(). Once packed into a scroll area, an
 * event filter on its viewport repacks when the viewport's width changes.
 */
#include "ZWGListController.h"

#include "ZWGCommonUIController.h"
#include "ZWGDefinitionControlController.h"
#include "ZWGListControllerCreationDelegate.h"
#include "ZWGViewControllerActionDelegate.h"
#include "ZWLog.h"
#include "ZWUIKeys.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

// Height added below each shown row when lines are on, leaving the gap the rule is painted in.
constexpr int kRuleHeight = 1;

// The document view: draws the rules under the rows when asked.
class ListDocumentView : public QWidget {
public:
    explicit ListDocumentView(const ZWGListController& list) : m_list(list) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_list.drawsHorizontalLines())
            return;
        QPainter painter(this);
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.15));
        for (qsizetype i = 0; i < m_list.count(); ++i) {
            const ZWGCommonUIController* item = m_list.itemAtIndex(i);
            if (item->isHidden() || !item->view())
                continue;
            // The rule sits on the first pixel below the row's view, inside the gap repack()
            // leaves when lines are on.
            const int y = item->view()->geometry().bottom() + 1;
            painter.drawLine(0, y, width(), y);
        }
    }

private:
    const ZWGListController& m_list;
};

} // namespace

ZWGListController::ZWGListController() : m_documentView(new ListDocumentView(*this)) {}

ZWGListController::~ZWGListController()
{
    // Items are destroyed first, while the document view their views sit in still exists.
    m_items.clear();
    // The scroll area holds the document view once setWidget() has run, so deleting it covers
    // both; otherwise the document view is deleted alone.
    if (m_scrollView)
        delete m_scrollView.data(); // holds the document view
    else
        delete m_documentView.data();
}

std::unique_ptr<ZWGListController> ZWGListController::listController()
{
    return std::make_unique<ZWGListController>();
}

std::unique_ptr<ZWGListController> ZWGListController::listControllerFromDefinitionPlist(
    const QVariantList& definition, ZWGListControllerCreationDelegate* creationDelegate,
    ZWGViewControllerActionDelegate* actionDelegate)
{
    auto list = listController();
    for (const QVariant& entry : definition) {
        const QVariantMap map = entry.toMap();
        const QString type = map.value(QStringLiteral("type")).toString();
        std::unique_ptr<ZWGCommonUIController> control;
        if (creationDelegate)
            control = creationDelegate->makeViewControllerForUIDefinition(map);
        // Controls from the delegate are taken as they are; only controls the list builds get the
        // action binding and represented object set here.
        if (!control) {
            control = ZWGDefinitionControlController::controllerForDefinition(map);
            if (!control) {
                ZWLog(QStringLiteral("list controller: unknown control type '%@', skipped"), type);
                continue;
            }
            QVariantMap bindings = control->scriptBindings();
            // kZWUIActionBinding wins; "actionBinding" is read only when it is absent, and a map
            // with neither leaves the bindings unchanged.
            const QVariant action = map.value(kZWUIActionBinding, map.value(QStringLiteral("actionBinding")));
            if (action.isValid())
                bindings.insert(kZWUIActionBinding, action);
            control->setScriptBindings(bindings);
            control->setRepresentedObject(map);
        }
        if (control->name().isEmpty())
            control->setName(map.value(QStringLiteral("name"), map.value(QStringLiteral("id"))).toString());
        // A view with no height yet takes its size hint, because repack() keeps each view's own
        // height.
        if (QWidget* view = control->view(); view && view->height() <= 0)
            view->resize(view->sizeHint());
        ZWGCommonUIController* raw = list->appendItem(std::move(control));
        if (actionDelegate) {
            connect(raw, &ZWGCommonUIController::userAction, list.get(), [actionDelegate, raw](const QVariantMap& info) {
                actionDelegate->actionInViewController(raw, QVariant(), info);
            });
        }
    }
    // A starting width of 200 for a list not yet in a scroll view; packIntoScrollView() and the
    // viewport filter later replace it with the viewport's width.
    list->m_documentView->resize(200, 0);
    list->repack();
    return list;
}

ZWGCommonUIController* ZWGListController::viewControllerNamed(const QString& name) const
{
    for (const auto& item : m_items)
        if (item->name() == name)
            return item.get();
    return nullptr;
}

void ZWGListController::setDrawsHorizontalLines(bool draws)
{
    m_drawsLines = draws;
    if (m_documentView)
        m_documentView->update();
}

QScrollArea* ZWGListController::packIntoScrollView(QWidget* parent)
{
    if (!m_scrollView) {
        auto* scroll = new QScrollArea(parent);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        // Widget resizing is off, so the document view's width is set by hand here and on viewport
        // resizes, and its height comes from repack().
        m_documentView->resize(scroll->viewport()->width(), m_documentView->height());
        scroll->setWidget(m_documentView);
        // Watching the viewport lets eventFilter() repack when the visible width changes.
        scroll->viewport()->installEventFilter(this);
        m_scrollView = scroll;
    } else if (parent) {
        m_scrollView->setParent(parent);
    }
    return m_scrollView;
}

ZWGCommonUIController* ZWGListController::itemAtIndex(qsizetype index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

qsizetype ZWGListController::indexOfItem(const ZWGCommonUIController* item) const
{
    for (qsizetype i = 0; i < count(); ++i)
        if (m_items[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

ZWGCommonUIController* ZWGListController::appendItem(std::unique_ptr<ZWGCommonUIController> item)
{
    return insertItem(std::move(item), count());
}

ZWGCommonUIController* ZWGListController::insertItem(std::unique_ptr<ZWGCommonUIController> item, qsizetype index)
{
    if (!item)
        return nullptr;
    // Example: with 3 rows, index 7 becomes 3 (an append) and -2 becomes 0.
    index = std::clamp<qsizetype>(index, 0, count());
    if (QWidget* view = item->view()) {
        view->setParent(m_documentView);
        view->setVisible(false); // shown by the next repack
    }
    ZWGCommonUIController* raw = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    return raw;
}

void ZWGListController::removeItemAtIndex(qsizetype index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
}

void ZWGListController::removeAllItems()
{
    while (count() > 0)
        removeItemAtIndex(0);
}

void ZWGListController::repack()
{
    if (!m_documentView)
        return;
    const int width = m_scrollView ? m_scrollView->viewport()->width() : m_documentView->width();
    const int rule = m_drawsLines ? kRuleHeight : 0;
    int y = 0;
    for (const auto& item : m_items) {
        QWidget* view = item->view();
        if (!view)
            continue;
        if (item->isHidden()) {
            view->setVisible(false);
            continue;
        }
        view->setGeometry(0, y, width, view->height());
        view->setVisible(true);
        // Example: rows 22 and 30 tall with lines on stack at y 0 and 23, and the document view
        // ends 54 tall.
        y += view->height() + rule;
    }
    m_documentView->resize(width, y);
    m_documentView->update();
    emit repacked();
}

bool ZWGListController::eventFilter(QObject* watched, QEvent* event)
{
    // The width check skips resizes that change only the height.
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Resize
        && m_documentView->width() != m_scrollView->viewport()->width())
        repack();
    return QObject::eventFilter(watched, event);
}
