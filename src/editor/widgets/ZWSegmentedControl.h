#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QMenu;

// A row of segments, each with a label or an image, a tag, its own selection, enabling, width and
// menu. How clicks select follows the tracking mode: select one (a click selects its segment only),
// select any (a click toggles its segment) or momentary (nothing stays selected). A segment with a menu
// shows an indicator at its lower right and opens the menu there when pressed.
class ZWSegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum TrackingMode { SelectOne = 0, SelectAny = 1, Momentary = 2 };
    enum ControlSize { RegularSize = 0, SmallSize = 1, MiniSize = 2 };

    explicit ZWSegmentedControl(QWidget* parent = nullptr);
    ~ZWSegmentedControl() override;

    int segmentCount() const { return int(m_segments.size()); }
    void setSegmentCount(int count);

    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    QImage imageForSegment(int segment) const;
    void setImage(const QImage& image, int segment);
    int tagForSegment(int segment) const;
    void setTag(int tag, int segment);
    // 0 sizes the segment to its label or image.
    double widthForSegment(int segment) const;
    void setWidth(double width, int segment);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    using QWidget::setEnabled;
    QMenu* menuForSegment(int segment) const;
    // The menu is not owned.
    void setMenu(QMenu* menu, int segment);

    TrackingMode trackingMode() const { return m_trackingMode; }
    void setTrackingMode(TrackingMode mode);
    // Select one: the selected segment; select any: the segment selected last that still is, else the
    // first selected; momentary: the segment clicked last. −1 for none.
    int selectedSegment() const;
    // Selects `segment` alone (−1 selects none).
    void setSelectedSegment(int segment);
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);

    int interfaceTint() const { return m_tint; }
    void setInterfaceTint(int tint);
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);
    // The labels' font size in points (the default follows the control size: 9 mini, 10 small, 11).
    double fontPointSize() const;
    void setFontPointSize(double points);
    // Images drawn at a fixed size, while enabled.
    void setFixedImageSize(const QSize& size) { m_fixedImageSize = size; update(); }
    void setFixedImageSizeEnabled(bool enabled) { m_fixedImageSizeEnabled = enabled; update(); }

    // Where a segment and its menu indicator lie, in the control's points.
    QRectF segmentRect(int segment) const;
    QRectF menuIndicatorRect(int segment) const;
    int segmentAt(const QPointF& point) const;

    QSize sizeHint() const override;

signals:
    // A click changed the selection (or, momentary, clicked a segment).
    void action(ZWSegmentedControl* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Segment {
        QString label;
        QImage image;
        int tag = 0;
        double width = 0;
        bool enabled = true;
        bool selected = false;
        QPointer<QMenu> menu;
    };
    bool isValid(int segment) const { return segment >= 0 && segment < segmentCount(); }
    double naturalWidth(int segment) const;
    double controlHeight() const;
    QFont labelFont() const;
    QSizeF imageSize(const Segment& segment) const;

    QList<Segment> m_segments;
    TrackingMode m_trackingMode = SelectOne;
    int m_lastSelected = -1;
    int m_pressedSegment = -1;
    int m_tint = 0;
    ControlSize m_controlSize = RegularSize;
    double m_fontPointSize = 0;
    QSize m_fixedImageSize;
    bool m_fixedImageSizeEnabled = false;
};
