/*
 * Checks the expression pop-up against a bitmap layer in three areas: choosing a parameter,
 * editing the two slider values stored in that parameter's expression context, and typing or
 * clearing the expression. A RecordingDelegate notes each delegate call in order. It tags the will
 * and was calls with the layer's expression at that moment, so tests can see the state before and
 * after each change. Every test gives the pop-up its layer before the parameter name.
 */
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "VivuBitmapLayer.h"
#include "VivuExpressionPopUpViewController.h"
#include "VivuExpressionPopUpViewControllerDelegate.h"
#include "ZWNumberScrubField.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// A parameter that starts with neither an expression nor a context on the fresh layer.
const QString kParameter = QStringLiteral("rotationInDegrees");

// Records the pop-up's calls in order, with the layer's expression at each.
class RecordingDelegate : public VivuExpressionPopUpViewControllerDelegate {
public:
    QStringList calls;
    // The will call is recorded while the old expression is still in place, so its tag shows the
    // value before the change.
    void expressionWillBeUpdatedInPopup(VivuExpressionPopUpViewController* p) override
    {
        calls << "will:" + p->layer()->expressionForKeyframeableParameterNamed(p->parameterName());
    }
    void expressionWasUpdatedInPopup(VivuExpressionPopUpViewController* p) override
    {
        calls << "was:" + p->layer()->expressionForKeyframeableParameterNamed(p->parameterName());
    }
    void expressionContextWasUpdatedInPopup(VivuExpressionPopUpViewController*) override { calls << "context"; }
};

class VivuExpressionPopUpViewControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }
    void SetUp() override
    {
        popUp = std::make_unique<VivuExpressionPopUpViewController>();
        popUp->setDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(popUp->view(), popUp->view()->size());
        EditorSettle();
    }
    void TearDown() override
    {
        window.reset(); // the window deletes the view
        popUp.reset();
    }

    // Google Test builds a new fixture for each test, so each test gets its own layer with no
    // expressions.
    std::shared_ptr<VivuBitmapLayer> layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("spinner"));
    RecordingDelegate delegate;
    std::unique_ptr<VivuExpressionPopUpViewController> popUp;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// A parameter without context gets both slider values at 0; one whose context has "slider1" keeps it.
TEST_F(VivuExpressionPopUpViewControllerTest, ChoosingAParameterPreparesItsSliders)
{
    // Before any layer or parameter is given, the name field shows a placeholder.
    EXPECT_EQ(popUp->nameField()->text(), QStringLiteral("(No parameter)"));
    popUp->setLayer(layer);
    popUp->setParameterName(kParameter);
    EXPECT_EQ(popUp->nameField()->text(), QStringLiteral("Animation parameter \"rotationInDegrees\""));
    EXPECT_TRUE(popUp->expressionField()->text().isEmpty());
    // Choosing a parameter with no context writes a context holding slider1 and slider2, both 0.0.
    EXPECT_EQ(layer->expressionContextForKeyframeableParameterNamed(kParameter),
              (QVariantMap{{"slider1", 0.0}, {"slider2", 0.0}}));

    const QVariantMap kept{{"slider1", 0.5}, {"note", QStringLiteral("mine")}};
    // This context has slider1 but no slider2, plus an unrelated key; choosing "opacity" must
    // leave it exactly as stored.
    layer->setExpressionContext(kept, QStringLiteral("opacity"));
    layer->setExpression(QStringLiteral("time"), QStringLiteral("opacity"));
    popUp->setParameterName(QStringLiteral("opacity"));
    EXPECT_EQ(layer->expressionContextForKeyframeableParameterNamed(QStringLiteral("opacity")), kept);
    EXPECT_EQ(popUp->expressionField()->text(), QStringLiteral("time"));
    // The slider position is the stored value times 100, so 0.5 shows as 50; the missing slider2
    // shows as 0.
    EXPECT_EQ(popUp->slider1()->value(), 50);
    EXPECT_DOUBLE_EQ(popUp->slider2Field()->doubleValue(), 0);
    // Setting the layer and parameter from code does not call the delegate.
    EXPECT_TRUE(delegate.calls.isEmpty());

    // The look of a floating panel: light text on the name field.
    EXPECT_GT(popUp->nameField()->palette().color(QPalette::WindowText).lightnessF(), 0.8);
}

// The second number field stores "slider2" and moves its slider; a slider moved by the user stores its
// value too; each tells the delegate once.
TEST_F(VivuExpressionPopUpViewControllerTest, SliderValuesGoIntoTheContext)
{
    popUp->setLayer(layer);
    popUp->setParameterName(kParameter);
    EditorUser::typeText(popUp->slider2Field(), QStringLiteral("42"));
    EditorSettle();
    EXPECT_EQ(layer->expressionContextForKeyframeableParameterNamed(kParameter),
              (QVariantMap{{"slider1", 0.0}, {"slider2", 42.0}}));
    // The same ×100 mapping applies, so 42 moves slider2 to 4200.
    EXPECT_EQ(popUp->slider2()->value(), 4200);
    EXPECT_EQ(delegate.calls, QStringList{"context"});

    delegate.calls.clear();
    popUp->slider1()->setFocus();
    // Page Up moves slider1 by its page step; only a positive stored value that matches its number
    // field is checked, not an exact amount.
    EditorInput::keyClick(popUp->slider1(), Qt::Key_PageUp);
    EditorSettle();
    const double first = layer->expressionContextForKeyframeableParameterNamed(kParameter).value("slider1").toDouble();
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(popUp->slider1Field()->doubleValue(), first);
    EXPECT_EQ(delegate.calls, QStringList{"context"});
}

// An expression typed and committed, then cleared: the delegate hears before and after each change.
TEST_F(VivuExpressionPopUpViewControllerTest, ExpressionChangesAreToldBeforeAndAfter)
{
    popUp->setLayer(layer);
    popUp->setParameterName(kParameter);
    EditorUser::typeText(popUp->expressionField(), QStringLiteral("time * 90"));
    EditorSettle();
    EXPECT_EQ(layer->expressionForKeyframeableParameterNamed(kParameter), QStringLiteral("time * 90"));
    // The will tag is empty because no expression existed before the commit.
    EXPECT_EQ(delegate.calls, (QStringList{"will:", "was:time * 90"}));

    delegate.calls.clear();
    // Clearing removes the expression entirely, so the parameter also drops out of
    // parametersWithExpressions.
    EditorInput::click(popUp->clearButton(), QPointF(10, 10));
    EditorSettle();
    EXPECT_TRUE(layer->expressionForKeyframeableParameterNamed(kParameter).isEmpty());
    EXPECT_FALSE(layer->parametersWithExpressions().contains(kParameter));
    EXPECT_TRUE(popUp->expressionField()->text().isEmpty());
    EXPECT_EQ(delegate.calls, (QStringList{"will:time * 90", "was:"}));
}
