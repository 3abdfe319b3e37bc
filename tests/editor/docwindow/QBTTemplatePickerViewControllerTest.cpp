// The template picker in a pop-up, driven with the mouse: a press highlights an item, the release
// (wherever it happens) chooses it.

#include "EditorTestSupport.h"
#include "QBTTemplatePickerViewController.h"
#include "ZWLog.h"

#include <QFrame>
#include <QImage>
#include <QListView>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The Add Block picker's part: notes the chosen template's title and closes the pop-up.
class ChoosingDelegate : public QBTTemplatePickerDelegate {
public:
    // Titles of the chosen templates, appended in the order the delegate is called, so an empty
    // list means nothing was chosen and a list of one means exactly one choice.
    QStringList chosen;
    void templateItemClicked(const QVariantMap& blockTemplate, QBTTemplatePickerViewController* picker) override
    {
        chosen.append(blockTemplate.value(QStringLiteral("title")).toString());
        // The pop-up is closed only if the picker still knows one; the first test expects the
        // picker to forget it once it closes, and the second expects it kept when the delegate is
        // never called.
        if (QWidget* popover = picker->containingPopover())
            popover->close();
    }
};

// Each template gets a 40×30 image filled with a single colour, so items in the same row look
// different and the outline's pixels stand apart from the picture.
QVariantMap blockTemplate(const QString& title, const QColor& colour)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return {{QStringLiteral("image"), image},
            {QStringLiteral("title"), title},
            {QStringLiteral("desc"), QStringLiteral("A block named ") + title}};
}

class TemplatePicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        m_picker.setDelegate(&m_delegate);
        // A parentless Qt::Popup frame owned by the fixture and deleted in TearDown; the picker's
        // view is placed in it with zero margins, so item rectangles start at the frame's edge.
        m_popover = new QFrame(nullptr, Qt::Popup);
        auto* layout = new QVBoxLayout(m_popover);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_picker.view());
        m_popover->resize(640, 180);
    }
    void TearDown() override { delete m_popover; }
    void show(const QVariantList& templates)
    {
        m_picker.setTemplates(templates);
        m_popover->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_popover));
        // The pop-up is handed to the picker only after its window is exposed, and before the
        // events are settled.
        m_picker.setContainingPopover(m_popover);
        EditorSettle();
    }
    QWidget* viewport() const { return m_picker.collection()->viewport(); }
    QRect itemRect(int row) const
    {
        return m_picker.collection()->visualRect(m_picker.collection()->model()->index(row, 0));
    }
    // What the viewport shows 2 points inside the item's left edge, halfway down.
    uint32_t leftEdgeSample(int row)
    {
        const QRect rect = itemRect(row);
        const double ratio = EditorExpectedPixelRatio();
        return EditorGrabPixel(EditorGrab(viewport()),
                               QPoint(int((rect.left() + 2.5) * ratio), int((rect.top() + rect.height() / 2) * ratio)));
    }

    QBTTemplatePickerViewController m_picker;
    ChoosingDelegate m_delegate;
    QFrame* m_popover = nullptr;
};

TEST_F(TemplatePicker, APressHighlightsAnItemAndTheReleaseOutsideChoosesIt)
{
    show({blockTemplate(QStringLiteral("One"), Qt::red), blockTemplate(QStringLiteral("Two"), Qt::green),
          blockTemplate(QStringLiteral("Three"), Qt::blue), blockTemplate(QStringLiteral("Four"), Qt::yellow)});
    ASSERT_EQ(m_picker.collection()->model()->rowCount(), 4);
    ASSERT_EQ(m_picker.containingPopover(), m_popover);
    // The palette's Highlight colour as ARGB is the reference the outline's pixels are compared
    // against.
    const uint32_t highlight = m_picker.collection()->palette().color(QPalette::Highlight).rgba();
    EXPECT_FALSE(nearARGB(leftEdgeSample(1), highlight)) << "no outline before the press";

    EditorInput::press(viewport(), QPointF(itemRect(1).center()));
    EditorSettle();
    EXPECT_TRUE(nearARGB(leftEdgeSample(1), highlight)) << describeARGB(leftEdgeSample(1)).toStdString();
    EXPECT_FALSE(nearARGB(leftEdgeSample(0), highlight)) << "only the pressed item";
    EXPECT_TRUE(m_delegate.chosen.isEmpty()) << "the press alone chooses nothing";

    // Released far outside the pop-up.
    EditorInput::release(viewport(), QPointF(viewport()->width() + 200, viewport()->height() + 120));
    EditorSettle();
    EXPECT_EQ(m_delegate.chosen, QStringList{QStringLiteral("Two")});
    EXPECT_FALSE(m_popover->isVisible());
    EXPECT_EQ(m_picker.containingPopover(), nullptr) << "forgotten as the pop-up closed";
    EXPECT_FALSE(nearARGB(leftEdgeSample(1), highlight)) << "the release ends the highlight";
}

TEST_F(TemplatePicker, AnItemWithoutATemplateOnlyLogs)
{
    // The second entry is an empty QVariant, which gives a row that carries no template map.
    show({blockTemplate(QStringLiteral("One"), Qt::red), QVariant()});
    ZWLogCapture log;
    EditorInput::click(viewport(), QPointF(itemRect(1).center()));
    EditorSettle();
    EXPECT_TRUE(m_delegate.chosen.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("no object, sender:")));
    // The delegate is never called, so the picker keeps the pop-up it was given.
    EXPECT_EQ(m_picker.containingPopover(), m_popover);
}

} // namespace
