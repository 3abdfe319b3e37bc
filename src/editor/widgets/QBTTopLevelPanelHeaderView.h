#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A panel's header: a vertical gradient from the start colour at the top to the end colour at the
// bottom, with the title in small semibold type near the bottom left. With no start colour at the first
// drawing, the header makes both colours for its style (dark or light); an owner may set them first.
class QBTTopLevelPanelHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QBTTopLevelPanelHeaderView(QWidget* parent = nullptr);
    ~QBTTopLevelPanelHeaderView() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool usesDarkStyle() const { return m_usesDarkStyle; }
    // Stores only; the colours are made for the style while the start colour is none.
    void setUsesDarkStyle(bool dark) { m_usesDarkStyle = dark; }
    QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor& color) { m_startColor = color; }
    QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor& color) { m_endColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recreateColors();

    QString m_title;
    bool m_usesDarkStyle = false;
    QColor m_startColor;
    QColor m_endColor;
};
