#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// The content of the drag read-out: a rounded grey plate with one or two short lines of text (the
// offsets or sizes an element drag writes, or a snap message). It takes no focus and lets the mouse
// through.
class QBTOSCPositioningHelperView : public QWidget {
    Q_OBJECT
public:
    explicit QBTOSCPositioningHelperView(QWidget* parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QString line1String() const { return m_line1String; }
    QString line2String() const { return m_line2String; }
    // The space around the text: 7 points.
    double margin() const { return 7.0; }
    // Shows the two lines (the second may be empty); a text wider than one point makes the window
    // ceil(width) + 28 points wide, keeping its position and height.
    void setDisplayedOffsetLine1String(const QString& line1, const QString& line2);
    // The font of both lines: the system font at 9 points.
    static QFont textFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_textColor = Qt::white;
    QString m_line1String;
    QString m_line2String;
};
