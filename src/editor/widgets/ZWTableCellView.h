#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

class ZWImageView;

// A cell of an outline or table placed over its row and column: it may hold an image view, and it
// carries the item of its row as its object value. Clicks it does not take go on to the table.
class ZWTableCellView : public QWidget {
    Q_OBJECT
public:
    explicit ZWTableCellView(QWidget* parent = nullptr);

    // The cell's image view (a child of the cell, owned by it), or none.
    ZWImageView* imageView() const;
    void setImageView(ZWImageView* imageView);

    QVariant objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariant& value) { m_objectValue = value; }

private:
    QPointer<ZWImageView> m_imageView;
    QVariant m_objectValue;
};
