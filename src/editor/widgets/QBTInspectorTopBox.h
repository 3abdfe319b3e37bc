#pragma once

#include <QGroupBox>

// A section of an inspector: a group box that draws only its title, in small bold dark-blue type 14
// points from the left and 2 from the top, and a thin rule 3 points under the title's lines, without
// the box's frame. It draws nothing with an empty title or with the title position NoTitle.
class QBTInspectorTopBox : public QGroupBox {
    Q_OBJECT
public:
    // Where a box shows its title, in the platform's order; only NoTitle changes this box's drawing.
    enum TitlePosition { NoTitle = 0, AboveTop, AtTop, BelowTop, AboveBottom, AtBottom, BelowBottom };

    explicit QBTInspectorTopBox(QWidget* parent = nullptr);
    explicit QBTInspectorTopBox(const QString& title, QWidget* parent = nullptr);
    ~QBTInspectorTopBox() override;

    TitlePosition titlePosition() const { return m_titlePosition; }
    void setTitlePosition(TitlePosition position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TitlePosition m_titlePosition = AtTop;
};
