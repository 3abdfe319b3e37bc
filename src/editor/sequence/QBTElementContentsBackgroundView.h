#pragma once

#include <QWidget>

// The shaded backdrop of the element-contents panel: a light shade that darkens between x = 97 and
// x = 114 points (the column of the previews' right edge) whatever the view's width, with a thin
// separator line at x = 112.8. Not opaque: the panel shows through.
class QBTElementContentsBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit QBTElementContentsBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
