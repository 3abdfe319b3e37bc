#pragma once

#include "ZWPopUpWindow.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <optional>

// The help bubble the canvas shows while the designer draws a new element's box: a dark pop-up
// window with one line of help text.
class QBTCanvasHelpPopupWindowController : public QObject {
    Q_OBJECT
public:
    explicit QBTCanvasHelpPopupWindowController(QObject* parent = nullptr);
    ~QBTCanvasHelpPopupWindowController() override;

    ZWPopUpWindow* window() const { return m_window; }
    QLabel* infoField1() const { return m_infoField1; }
    void setInfoField1(QLabel* field) { m_infoField1 = field; }

    // Shows `text` (none shows nothing) and makes the window `height` + 40 points high, keeping its
    // position and width.
    void setInfoText(const std::optional<QString>& text, double height);

private:
    QPointer<ZWPopUpWindow> m_window;
    QPointer<QLabel> m_infoField1;
};
