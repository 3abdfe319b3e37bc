/*
 * Tests ZWAltEditTextField's delegate callbacks on gaining and losing focus, and how it handles
 * delegates that lack the delegate interface or are destroyed. FieldFixture lays the field and a
 * plain QLineEdit in a hosted 200 × 60 panel, and sets both the shown text and the alternative
 * text for editing. The fixture's log is written both by its editingFinished connection and by
 * RecordingFieldDelegate, so one list shows the order of signals and callbacks. Clicking the other
 * line edit moves the focus away from the field.
 */
#include "WidgetKitTestSupport.h"
#include "ZWAltEditTextField.h"
#include "ZWAltEditTextFieldDelegate.h"

#include <QLineEdit>
#include <QObject>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// Records the callbacks, with whether the field had the focus at each, into a log the field's own
// signals also write to.
class RecordingFieldDelegate : public QObject, public ZWAltEditTextFieldDelegate {
public:
    explicit RecordingFieldDelegate(QStringList* log) : m_log(log) {}
    void textFieldDidBecomeFirstResponder(ZWAltEditTextField* field) override
    {
        // Logs whether the field already has focus and what alternative text it holds at the
        // moment it tells the delegate. bool is promoted to int by arg, so this reads 1 or 0.
        m_log->append(QStringLiteral("become, focused %1, alternative %2").arg(field->hasFocus()).arg(field->alternativeTextForEdit()));
    }
    void textFieldDidResignFirstResponder(ZWAltEditTextField* field) override
    {
        // Logs whether editingFinished had already been recorded, which shows whether this
        // callback comes before or after that signal.
        m_log->append(QStringLiteral("resign, editing finished already %1").arg(m_log->contains(QStringLiteral("editingFinished"))));
        (void)field;
    }

private:
    QStringList* m_log;
};

struct FieldFixture {
    // The host is built last, after the widgets exist, and takes ownership of the panel. The
    // layout then takes the field and the line edit into the panel.
    FieldFixture() : panel(new QWidget), field(new ZWAltEditTextField), other(new QLineEdit), host(panel, QSize(200, 60))
    {
        auto* layout = new QVBoxLayout(panel);
        layout->addWidget(field);
        layout->addWidget(other);
        field->setText(QStringLiteral("Shown name"));
        field->setAlternativeTextForEdit(QStringLiteral("name to edit"));
        // The lambda captures the fixture, so the fixture must not be copied or moved while the
        // field lives.
        QObject::connect(field, &QLineEdit::editingFinished, [this] { log.append(QStringLiteral("editingFinished")); });
        // Settles so the layout has placed both widgets before any click lands on them.
        settle();
    }
    QStringList log;
    QWidget* panel;
    ZWAltEditTextField* field;
    QLineEdit* other;
    HostWindow host;
};

} // namespace

TEST(ZWAltEditTextFieldTest, DelegateHearsOfTheFocusAfterItIsTakenAndBeforeItIsGivenUp)
{
    FieldFixture f;
    RecordingFieldDelegate delegate(&f.log);
    f.field->setDelegate(&delegate);
    click(f.field, QPointF(20, 10));
    // This marker separates what the first click caused from what the second one did.
    f.log.append(QStringLiteral("clicked"));
    click(f.other, QPointF(20, 10));
    // Gaining focus is told after the field has it, and with the alternative text. Losing focus is
    // told before editingFinished is emitted.
    EXPECT_EQ(f.log, QStringList({QStringLiteral("become, focused 1, alternative name to edit"), QStringLiteral("clicked"),
                                  QStringLiteral("resign, editing finished already 0"), QStringLiteral("editingFinished")}));
}

TEST(ZWAltEditTextFieldTest, DelegatesWithoutTheInterfaceOrGoneAreLeftAlone)
{
    FieldFixture f;
    {
        // A plain QObject lacks the delegate interface, so only the field's own editingFinished
        // signal reaches the log.
        QObject plain;
        f.field->setDelegate(&plain);
        click(f.field, QPointF(20, 10));
        click(f.other, QPointF(20, 10));
        EXPECT_EQ(f.log, QStringList({QStringLiteral("editingFinished")}));
    }
    // Once the plain delegate has gone out of scope, the field answers no delegate.
    EXPECT_EQ(f.field->delegate(), nullptr);
    // With no delegate, the field still takes focus on a click.
    click(f.field, QPointF(20, 10));
    EXPECT_TRUE(f.field->hasFocus());
}
