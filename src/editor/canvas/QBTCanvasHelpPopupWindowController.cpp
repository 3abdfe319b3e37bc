/*
 * Builds a fixed-size pop-up window at construction, with one wrapping plain-text label inside
 * 20-point margins. setInfoText restyles that label and changes only the window's height. The
 * controller owns the window and deletes it in its destructor. The label sits in the window's
 * content view, so both pointers are guarded and either may become null.
 */
#include "QBTCanvasHelpPopupWindowController.h"

#include "ZWPopUpWindow.h"
#include "ZWSetTextColorForControl.h"
#include "ZWWidgetDrawing.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Only the starting frame: setInfoText keeps its position and width and replaces only its height.
const QRect kInitialFrame(0, 0, 300, 60);
const double kExtraHeight = 40.0;

QColor helpTextColor()
{
    return ZWGreyColor(1.0, 0.91);
}

} // namespace

QBTCanvasHelpPopupWindowController::QBTCanvasHelpPopupWindowController(QObject* parent) : QObject(parent)
{
    m_window = new ZWPopUpWindow(kInitialFrame);
    m_window->setResizable(false);
    m_window->setPopUpControlTint(2);
    m_window->setDrawsWithVendril(false);
    m_window->setAcceptsMouseMovedEvents(true);
    auto* layout = new QVBoxLayout(m_window->contentView());
    layout->setContentsMargins(20, 20, 20, 20);
    m_infoField1 = new QLabel;
    m_infoField1->setTextFormat(Qt::PlainText);
    m_infoField1->setWordWrap(true);
    m_infoField1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_infoField1);
    ZWSetTextColorForControl(helpTextColor(), m_infoField1);
}

QBTCanvasHelpPopupWindowController::~QBTCanvasHelpPopupWindowController()
{
    delete m_window;
}

void QBTCanvasHelpPopupWindowController::setInfoText(const std::optional<QString>& text, double height)
{
    // The font and colour are set again on every call, so a label swapped in through setInfoField1
    // gets the same style as the one built here.
    if (m_infoField1) {
        QFont font = ZWSystemFontOfSize(11.0);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        m_infoField1->setFont(font);
        ZWSetTextColorForControl(helpTextColor(), m_infoField1);
        m_infoField1->setText(text.value_or(QString()));
    }
    if (m_window) {
        const QRect frame = m_window->geometry();
        // For example, a height of 22.5 gives qRound(62.5) = 63 points.
        m_window->setGeometry(frame.x(), frame.y(), frame.width(), qRound(height + kExtraHeight));
    }
}
