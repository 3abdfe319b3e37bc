#pragma once

#include <QVariantList>
#include <QWidget>
#include <limits>

// The welcome window's list of topics: one row of `topicBoxH` points per topic, row 0 at the top,
// drawn over a vertical gradient. A press and a release on the same row select it and send
// `activated` once; a release over another row selects nothing.
class QBTWelcomeTopicsView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kNoRow = std::numeric_limits<qint64>::max();

    explicit QBTWelcomeTopicsView(QWidget* parent = nullptr);

    void setTopicDescriptions(const QVariantList& topics);
    QVariantList topicDescriptions() const { return m_topicDescriptions; }
    void setSelectedRow(qint64 row);
    qint64 selectedRow() const { return m_selectedRow; }
    qint64 hiliteIndex() const { return m_hiliteIndex; }
    double topicBoxH() const { return m_topicBoxH; }

    // The colours drawn, for the window and its tests.
    static QColor gradientTopColor();
    static QColor gradientBottomColor();
    static QColor selectedFillColor();
    static QColor hiliteFillColor();

signals:
    // The action: sent with the view's selected row set.
    void activated(QBTWelcomeTopicsView* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint64 rowAt(double y) const;

    double m_topicBoxH = 60.0;
    qint64 m_hiliteIndex = kNoRow;
    QVariantList m_topicDescriptions;
    qint64 m_selectedRow = 0;
};
