#pragma once

#include <QSplitter>

// The project window's split view: after its own drawing (its dividers included) it covers its whole
// area with near-black (grey 0.05, alpha 0.93), over which its panes draw.
class QBTDocumentSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit QBTDocumentSplitView(QWidget* parent = nullptr);
    explicit QBTDocumentSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QBTDocumentSplitView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSplitterHandle* createHandle() override;
};
