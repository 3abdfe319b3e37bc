#pragma once

#include "QBTHelpPopUp.h"
#include "ZWPopUpWindowDelegate.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
class QFont;
class ZWPopUpWindow;

// The help bubble of a project window: a header, a message whose height follows its text, an
// optional two-line mini message and up to two link buttons that open help pages. It shows near the
// mouse pointer on the application's stack of closable pop-ups (Esc closes it; a click elsewhere does
// not), and a click inside it closes it too. However it is hidden, the controller knows it is no
// longer showing.
class QBTHelpPopUpController : public QObject, public QBTHelpPopUp, public ZWPopUpWindowDelegate {
    Q_OBJECT
public:
    // The height the mini message adds.
    static constexpr int kMiniMessageHeight = 35;

    explicit QBTHelpPopUpController(QObject* parent = nullptr);
    ~QBTHelpPopUpController() override;

    ZWPopUpWindow* window() const { return m_window; }
    QLabel* headerField() const { return m_header; }
    QLabel* messageField() const { return m_message; }
    QLabel* miniMessageField(int index) const { return index == 0 ? m_miniMessage : m_miniMessage2; }
    QLabel* button1InfoField() const { return m_button1Info; }
    QPushButton* button1() const { return m_button1; }
    QPushButton* button2() const { return m_button2; }
    QUrl button1URL() const { return m_buttonURL1; }
    QUrl button2URL() const { return m_buttonURL2; }
    bool isMiniMessageVisible() const { return m_showMiniMessage; }

    void setHeaderString(const QString& header) override;
    void setMessage(const QString& message) override;
    void setMiniMessageVisible(bool visible) override;
    void setHelpButton1Title(const QString& title, const QUrl& url) override;
    void setHelpButton2Title(const QString& title, const QUrl& url);
    // Open the button's stored address (a click on a button is a click inside, so the bubble hides).
    void button1Action();
    void button2Action();
    // What opens the buttons' addresses; unset: the desktop's browser (QDesktopServices).
    using URLOpener = std::function<void(const QUrl&)>;
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    void showHelpPopUp() override;
    void hideHelpPopUp() override;
    bool isShowingHelp() const override { return m_showingHelp; }
    QUrl helpURLForTopic(const QString& topic) const override;
    // Its window is going away or was hidden by someone else: no longer showing.
    void popupWillClose();

    void mouseDownInPopUpWindow(QMouseEvent* event, ZWPopUpWindow* window) override;

    // The sum of the used heights of the text's lines, each raised to the next whole point, laid out
    // in that width (0 for an empty text).
    static double layoutHeightForText(const QString& text, const QFont& font, double width);
    // Where a window of that size goes for the mouse at `mouse`: its top-left corner 12 points left of
    // the pointer and its bottom 30 points above it, moved left or down to stay inside `available` at
    // its right and top edges.
    static QRect frameForMouse(const QPoint& mouse, const QSize& size, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutFields();
    void growWindow(int delta);

    void openURL(const QUrl& url);

    URLOpener m_urlOpener;
    ZWPopUpWindow* m_window = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_miniMessage = nullptr;
    QLabel* m_miniMessage2 = nullptr;
    QLabel* m_button1Info = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QWidget* m_hLine = nullptr;
    QUrl m_buttonURL1;
    QUrl m_buttonURL2;
    double m_messageHeight = 0;
    bool m_showMiniMessage = false;
    bool m_showingHelp = false;
};
