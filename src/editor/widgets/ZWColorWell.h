#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QColorDialog;

// A colour well. A click makes the well the target of the shared colour panel (one non-modal colour
// dialog for the whole application): colours picked in the panel then go to this well, which shows
// them and emits colorChanged. A double click also brings the panel to the front, and goes no
// further (the parent never sees it).
class ZWColorWell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit ZWColorWell(QWidget* parent = nullptr);
    ~ZWColorWell() override;

    QColor color() const { return m_color; }
    // Shows `color`, and hands it to the panel while this well is its target; emits nothing.
    void setColor(const QColor& color);

    // Whether the shared panel's colours come to this well.
    bool isActive() const;
    // Makes this well the panel's target (the panel shows the well's colour); the previous target
    // stops being active.
    void activate();
    void deactivate();

    // The shared colour panel, made (hidden) at the first call; deleted when the application quits.
    static QColorDialog* sharedColorPanel();
    // Brings the shared panel to the front, made visible.
    static void orderFrontColorPanel();
    // Makes `target` (any object; null for none) the shared panel's target: colours picked in the panel
    // then go to `action` while the target lives. A well that was the target stops being active.
    static void setColorPanelTarget(QObject* target, std::function<void(const QColor&)> action);
    static QObject* colorPanelTarget();

    QSize sizeHint() const override;

signals:
    // A colour picked in the panel while this well was its target.
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void takeColorFromPanel(const QColor& color);

    QColor m_color = Qt::white;
};
