/*
 * Runs a help bubble in a ZWPopUpWindow of fixed width: a header, a message whose height follows
 * its text, two optional hint lines, a rule, and up to two buttons that open links. layOutFields
 * stacks the fields top down from the helppopup constants; setMessage and setMiniMessageVisible
 * change the window's height by the difference and lay the fields out again. showHelpPopUp places
 * the window by the mouse and sets m_showingHelp. hideHelpPopUp, a click inside and the window's
 * hide or close events reset that flag, so another topic can show.
 */
#include "QBTHelpPopUpController.h"

#include "QBTApplication.h"
#include "ZWPopUpWindow.h"
#include "ZWSetTextColorForControl.h"
#include "ZWWidgetDrawing.h"

#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace helppopup {

// The layout of the bubble, top down (the mini message included).
constexpr int kWidth = 340;
constexpr int kMargin = 14;
constexpr int kHeaderTop = 10;
constexpr int kHeaderHeight = 20;
constexpr int kMessageGap = 4;
constexpr int kInitialMessageHeight = 36;
constexpr int kMiniLineHeight = 17;
constexpr int kLineGap = 8;
constexpr int kInfoHeight = 16;
constexpr int kButtonHeight = 24;
constexpr int kBottom = 10;
// The message's height beyond its text's.
constexpr double kMessagePadding = 12;
// Changes of the message's height this small are none.
constexpr double kHeightTolerance = 0.01;

// Without the mini message these constants add up to 141 pixels; the window starts with the mini
// message included, and the constructor then removes it.
int initialHeight()
{
    return kHeaderTop + kHeaderHeight + kMessageGap + kInitialMessageHeight + QBTHelpPopUpController::kMiniMessageHeight +
           kLineGap + 1 + kLineGap + kInfoHeight + kMessageGap + kButtonHeight + kBottom;
}

QLabel* makeField(QWidget* parent, const QFont& font, const QColor& color)
{
    auto* field = new QLabel(parent);
    field->setTextFormat(Qt::PlainText);
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setFont(font);
    ZWSetTextColorForControl(color, field);
    return field;
}

} // namespace helppopup

QBTHelpPopUpController::QBTHelpPopUpController(QObject* parent) : QObject(parent)
{
    using namespace helppopup;
    // The window has no parent, so this controller owns it and deletes it in the destructor.
    m_window = new ZWPopUpWindow(QRect(0, 0, kWidth, initialHeight()));
    m_window->setResizable(false);
    m_window->setPopUpControlTint(2);
    m_window->setDrawsWithVendril(false);
    m_window->setIgnoresMouseEvents(false);
    m_window->setAcceptsMouseMovedEvents(true);
    // Esc closes it; a click in another window leaves it.
    m_window->setDismissesOnClickOutside(false);
    m_window->setDelegate(this);
    m_window->installEventFilter(this);

    QWidget* content = m_window->contentView();
    const QColor dim = ZWGreyColor(1.0, 0.6);
    m_header = makeField(content, ZWSystemFontOfSize(13, QFont::Bold), ZWRGBColor(0.52, 0.93, 0.88, 0.92));
    m_header->setWordWrap(false);
    m_message = makeField(content, ZWSystemFontOfSize(12), ZWGreyColor(1.0, 0.91));
    m_miniMessage = makeField(content, ZWSystemFontOfSize(10), dim);
    m_miniMessage2 = makeField(content, ZWSystemFontOfSize(10), dim);
    m_miniMessage->setText(tr("Click inside this bubble or press Esc to close it."));
    m_miniMessage2->setText(tr("Help bubbles can be turned off in the preferences."));
    m_button1Info = makeField(content, ZWSystemFontOfSize(10), dim);
    m_button1Info->setText(tr("More about this:"));
    m_hLine = new QWidget(content);
    m_hLine->setAutoFillBackground(true);
    QPalette linePalette = m_hLine->palette();
    linePalette.setColor(QPalette::Window, ZWGreyColor(1.0, 0.25));
    m_hLine->setPalette(linePalette);
    m_button1 = new QPushButton(content);
    m_button2 = new QPushButton(content);
    connect(m_button1, &QPushButton::clicked, this, [this] { button1Action(); });
    connect(m_button2, &QPushButton::clicked, this, [this] { button2Action(); });
    m_button1Info->hide();
    m_button1->hide();
    m_button2->hide();
    m_messageHeight = kInitialMessageHeight;
    // Setting the flag true first keeps setMiniMessageVisible(false) from returning early, so it
    // hides both hint lines and shrinks the window by kMiniMessageHeight.
    m_showMiniMessage = true;
    setMiniMessageVisible(false);
    layOutFields();
}

QBTHelpPopUpController::~QBTHelpPopUpController()
{
    if (m_window) {
        // The filter and the delegate are dropped before deletion, so the window's teardown cannot
        // call back into this controller.
        m_window->removeEventFilter(this);
        m_window->setDelegate(nullptr);
        delete m_window;
    }
}

void QBTHelpPopUpController::layOutFields()
{
    using namespace helppopup;
    // Example: 340 − 2 × 14 gives fields 312 pixels wide.
    const int width = m_window->width() - 2 * kMargin;
    int y = kHeaderTop;
    m_header->setGeometry(kMargin, y, width, kHeaderHeight);
    y += kHeaderHeight + kMessageGap;
    m_message->setGeometry(kMargin, y, width, int(std::lround(m_messageHeight)));
    y += int(std::lround(m_messageHeight));
    if (m_showMiniMessage) {
        m_miniMessage->setGeometry(kMargin, y, width, kMiniLineHeight);
        m_miniMessage2->setGeometry(kMargin, y + kMiniLineHeight, width, kMiniLineHeight);
        y += kMiniMessageHeight;
    }
    y += kLineGap;
    m_hLine->setGeometry(kMargin, y, width, 1);
    y += 1 + kLineGap;
    m_button1Info->setGeometry(kMargin, y, width, kInfoHeight);
    y += kInfoHeight + kMessageGap;
    // Two equal buttons with a margin between them. Example: (312 − 14) / 2 = 149, so the second
    // button starts at 14 + 149 + 14 = 177 and ends at 326, leaving 14 on the right.
    const int buttonWidth = (width - kMargin) / 2;
    m_button1->setGeometry(kMargin, y, buttonWidth, kButtonHeight);
    m_button2->setGeometry(kMargin + buttonWidth + kMargin, y, buttonWidth, kButtonHeight);
}

void QBTHelpPopUpController::growWindow(int delta)
{
    const QRect frame = m_window->geometry();
    // Only the height changes and the top-left corner stays put, so the bubble grows or shrinks
    // downward.
    m_window->setGeometry(frame.x(), frame.y(), frame.width(), frame.height() + delta);
    layOutFields();
    m_window->update();
}

void QBTHelpPopUpController::setHeaderString(const QString& header)
{
    m_header->setText(header);
}

double QBTHelpPopUpController::layoutHeightForText(const QString& text, const QFont& font, double width)
{
    if (text.isEmpty())
        return 0;
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.setTextWidth(width);
    // Lays the text out: the blocks have no lines before.
    document.size();
    double height = 0;
    // Each line's height is rounded up before it is added. Example: three lines of 14.4 pixels
    // give 45 rather than 43.2.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            height += std::ceil(layout->lineAt(i).height());
    }
    return height;
}

void QBTHelpPopUpController::setMessage(const QString& message)
{
    using namespace helppopup;
    m_message->setText(message);
    // The text is measured at the label's current width, 312 after layout, and 12 pixels of
    // padding are added. Example: two 15-pixel lines give 42, so from the initial 36 the window
    // grows by 6; an empty message gives 12 and shrinks it by 24.
    const double height = layoutHeightForText(message, m_message->font(), m_message->width()) + kMessagePadding;
    const double difference = height - m_messageHeight;
    if (std::abs(difference) <= kHeightTolerance)
        return;
    m_messageHeight = height;
    growWindow(int(std::lround(difference)));
}

void QBTHelpPopUpController::setMiniMessageVisible(bool visible)
{
    // A repeated call with the same value does nothing, so the height is never added or removed
    // twice.
    if (visible == m_showMiniMessage)
        return;
    m_showMiniMessage = visible;
    m_miniMessage->setVisible(visible);
    m_miniMessage2->setVisible(visible);
    growWindow(visible ? kMiniMessageHeight : -kMiniMessageHeight);
}

void QBTHelpPopUpController::setHelpButton1Title(const QString& title, const QUrl& url)
{
    // An invalid or empty URL hides the button and its caption but keeps the earlier URL; either
    // way the window keeps the space of the button row.
    if (!url.isValid() || url.isEmpty()) {
        m_button1->hide();
        m_button1Info->hide();
        return;
    }
    m_button1->setText(title);
    m_button1->show();
    m_button1Info->show();
    m_buttonURL1 = url;
}

void QBTHelpPopUpController::setHelpButton2Title(const QString& title, const QUrl& url)
{
    // Unlike the first button, this leaves the caption above the buttons as it is.
    if (!url.isValid() || url.isEmpty()) {
        m_button2->hide();
        return;
    }
    m_button2->setText(title);
    m_button2->show();
    m_buttonURL2 = url;
}

void QBTHelpPopUpController::openURL(const QUrl& url)
{
    // A set m_urlOpener replaces the desktop handler; either way the bubble then hides.
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
    hideHelpPopUp();
}

void QBTHelpPopUpController::button1Action()
{
    openURL(m_buttonURL1);
}

void QBTHelpPopUpController::button2Action()
{
    openURL(m_buttonURL2);
}

QRect QBTHelpPopUpController::frameForMouse(const QPoint& mouse, const QSize& size, const QRect& available)
{
    // The frame starts 12 pixels left of the mouse and ends 30 pixels below it; only the right and
    // top edges are pulled inside. Example: mouse (1900, 100), size 340×200, screen 1920×1080: x
    // 1888 and top −70 become x 1580 and top 0.
    QRect frame(QPoint(mouse.x() - 12, mouse.y() + 30 - size.height()), size);
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

void QBTHelpPopUpController::showHelpPopUp()
{
    // Already showing: the bubble stays where it is instead of following the mouse.
    if (m_showingHelp)
        return;
    const QPoint mouse = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // With no screen or an invalid geometry, the same position is used without clamping.
    const QRect frame = available.isValid() ? frameForMouse(mouse, m_window->size(), available)
                                            : QRect(QPoint(mouse.x() - 12, mouse.y() + 30 - m_window->height()), m_window->size());
    m_window->setGeometry(frame);
    // On the application's stack of closable pop-ups (Esc), not closed by a click elsewhere.
    m_window->displayPopUp();
    m_showingHelp = true;
}

void QBTHelpPopUpController::hideHelpPopUp()
{
    if (!m_showingHelp)
        return;
    m_showingHelp = false;
    // The guard above and clearing the flag first make repeated calls do nothing.
    m_window->hidePopUp();
}

void QBTHelpPopUpController::popupWillClose()
{
    m_showingHelp = false;
}

QUrl QBTHelpPopUpController::helpURLForTopic(const QString& topic) const
{
    const QBTApplication* application = QBTApplication::shared();
    // With no shared application the URL is empty, which the button setters treat as no link.
    return application ? application->helpURLForTopic(topic) : QUrl();
}

void QBTHelpPopUpController::mouseDownInPopUpWindow(QMouseEvent*, ZWPopUpWindow*)
{
    // Any press inside the bubble closes it, as its first hint line says.
    hideHelpPopUp();
}

bool QBTHelpPopUpController::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden by the pop-up stack (Esc) or closed with its window: the next topic may show again.
    if (watched == m_window && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        popupWillClose();
    // The base result is returned, so the hide or close event still reaches the window.
    return QObject::eventFilter(watched, event);
}
