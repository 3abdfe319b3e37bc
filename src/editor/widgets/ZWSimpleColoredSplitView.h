#pragma once

#include <QColor>
#include <QMutex>
#include <QSplitter>

// A split view whose dividers are 1 point thick and filled with one colour. Without a colour of its own
// it uses grey 0.3 (opaque), a divider that shows on light and dark panes alike. The colour may be read
// and set from any thread.
class ZWSimpleColoredSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit ZWSimpleColoredSplitView(QWidget* parent = nullptr);
    explicit ZWSimpleColoredSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ZWSimpleColoredSplitView() override;

    static constexpr int kDividerThickness = 1;

    QColor splitterColor() const;
    // Any thread; the dividers are repainted on the split view's thread.
    void setSplitterColor(const QColor& color);

protected:
    QSplitterHandle* createHandle() override;

private:
    mutable QMutex m_colorLock;
    QColor m_splitterColor;
};
