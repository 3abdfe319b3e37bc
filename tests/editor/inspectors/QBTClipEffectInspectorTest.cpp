#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTClipEffectInspector.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTMenuFragment.h"
#include "QBTShadow.h"
#include "QBTSingleClipContainer.h"
#include "RecordingInspectorDelegate.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuShapeLayer.h"
#include "ZWColorWell.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QBTClipEffectInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditorUseTestLook();
        pane = new QBTClipEffectInspector;
        pane->setDelegate(&host);
        project.document->setFragmentInEditing(project.first.get());
        window = std::make_unique<EditorTestWindow>(pane->view(), pane->view()->size());
        image = place(VivuLayer::create<QBTImageClip>(QStringLiteral("Photo")));
    }
    void TearDown() override
    {
        window.reset();
        delete pane;
    }
    template <class T> std::shared_ptr<T> place(const std::shared_ptr<T>& element)
    {
        auto container = std::make_shared<QBTSingleClipContainer>();
        container->setClip(element);
        project.first->addClipContainer(container);
        return element;
    }
    void show(QBTClipBaseElement* element)
    {
        pane->inspectObject(element);
        EditorSettle();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // A graphic holding `count` shape layers and no picture.
    std::shared_ptr<QBTGraphicClip> graphicWithShapes(int count)
    {
        auto graphic = place(VivuLayer::create<QBTGraphicClip>(QStringLiteral("Shapes")));
        graphic->clipWillEnterFocus();
        for (int i = 0; i < count; ++i)
            graphic->subpatch()->addLayer(VivuLayer::create<VivuShapeLayer>(QStringLiteral("shape %1").arg(i)));
        graphic->clipWillExitFocus();
        return graphic;
    }
    // What a colour well shows for `color`, drawn by a well of the same size.
    QImage wellShowing(const QColor& color) const
    {
        ZWColorWell reference;
        reference.resize(pane->shadowColor()->size());
        reference.setColor(color);
        return EditorGrab(&reference);
    }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    QBTClipEffectInspector* pane = nullptr;
    std::unique_ptr<EditorTestWindow> window;
    std::shared_ptr<QBTImageClip> image;
};

// Preset 2 is black at alpha 0.3, 0.9 points below, blurred by 2 points. Choosing custom starts the
// custom shadow from it; choosing custom again changes nothing; "None" keeps the custom shadow; one
// undo brings back the preset and the shadow as they were.
TEST_F(QBTClipEffectInspectorTest, TheCustomShadowStartsFromThePresetShown)
{
    image->setElementShadowType(2);
    const QBTShadowPtr original = image->elementShadow();
    const double originalSize = original->sizeInPoints();
    show(image.get());
    EXPECT_EQ(pane->shadowSeg()->selectedSegment(), 2);
    EXPECT_FALSE(pane->shadowSizeField()->isEnabled());
    EXPECT_EQ(pane->shadowDistanceYField()->doubleValue(), 0.9);
    EXPECT_EQ(pane->shadowSizeField()->doubleValue(), 2.0);

    qint64 changes = project.document->changeCount();
    EditorUser::clickSegment(pane->shadowSeg(), QBTClipEffectInspector::kCustomShadowSegment);
    EditorSettle();
    EXPECT_EQ(image->elementShadowType(), 4096u);
    const QBTShadowPtr custom = image->elementShadow();
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->sizeInPoints(), 2.0);
    EXPECT_EQ(custom->distanceInPoints(), QPointF(0, 0.9));
    EXPECT_EQ(custom->color(), ZWColor::colorWithWhite(0, 0.3));
    EXPECT_EQ(project.document->changeCount(), changes + 1);
    EXPECT_TRUE(pane->shadowSizeField()->isEnabled());
    EXPECT_TRUE(pane->shadowColor()->isEnabled());
    EXPECT_EQ(EditorGrab(pane->shadowColor()), wellShowing(QColor::fromRgbF(0, 0, 0, 0.3)));
    EXPECT_NE(EditorGrab(pane->shadowColor()), wellShowing(QColor::fromRgbF(0, 0, 0, 0.5)));

    // Custom again: nothing changes, nothing is registered.
    changes = project.document->changeCount();
    EditorUser::clickSegment(pane->shadowSeg(), QBTClipEffectInspector::kCustomShadowSegment);
    EditorSettle();
    EXPECT_EQ(image->elementShadow(), custom);
    EXPECT_EQ(project.document->changeCount(), changes);

    // A typed size goes into a copy of the custom shadow.
    EditorUser::typeText(pane->shadowSizeField(), QStringLiteral("6"));
    EditorSettle();
    EXPECT_EQ(image->elementShadow()->sizeInPoints(), 6.0);
    EXPECT_EQ(custom->sizeInPoints(), 2.0);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->elementShadow(), custom);
    EXPECT_EQ(pane->shadowSizeField()->doubleValue(), 2.0);

    // "None" stores 0 and keeps the custom shadow.
    EditorUser::clickSegment(pane->shadowSeg(), 0);
    EditorSettle();
    EXPECT_EQ(image->elementShadowType(), 0u);
    EXPECT_EQ(image->elementShadow(), custom);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->elementShadowType(), 4096u);

    // One undo of the choice puts back preset 2 and the shadow it had.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->elementShadowType(), 2u);
    EXPECT_EQ(image->elementShadow(), original);
    EXPECT_EQ(original->sizeInPoints(), originalSize);
    EXPECT_EQ(pane->shadowSeg()->selectedSegment(), 2);
    EXPECT_FALSE(undo()->canUndo());
}

// A typed blur size of 0 turns the blur off and 0.5 turns it on; the unit's segment 1 is percent and
// shows "%"; undo restores each, and a drag of the size is undone in one step.
TEST_F(QBTClipEffectInspectorTest, TheBlurSizeSwitchesTheBlurAndTheUnitShows)
{
    image->setBlurSize(3);
    image->setImageFilterType(1);
    image->setBlurSizeUnit(0);
    show(image.get());
    EXPECT_TRUE(pane->blurCheckbox()->isChecked());
    EXPECT_EQ(pane->blurSizeUnitLabel()->text(), QStringLiteral("pts"));

    struct Step {
        QString typed;
        double size;
        quint64 filter;
    };
    for (const Step& step : {Step{QStringLiteral("0"), 0.0, 0}, Step{QStringLiteral("0.5"), 0.5, 1}}) {
        SCOPED_TRACE(step.typed.toStdString());
        EditorUser::typeText(pane->blurSizeField(), step.typed);
        EditorSettle();
        EXPECT_EQ(image->blurSize(), step.size);
        EXPECT_EQ(image->imageFilterType(), step.filter);
        EXPECT_EQ(pane->blurCheckbox()->isChecked(), step.filter == 1);
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->blurSize(), 0.0);
    EXPECT_EQ(image->imageFilterType(), 0u);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->blurSize(), 3.0);
    EXPECT_EQ(image->imageFilterType(), 1u);
    EXPECT_TRUE(pane->blurCheckbox()->isChecked());

    EditorUser::clickSegment(pane->blurScaleTypeSeg(), 1);
    EditorSettle();
    EXPECT_EQ(image->blurSizeUnit(), 1u);
    EXPECT_EQ(pane->blurSizeUnitLabel()->text(), QStringLiteral("%"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->blurSizeUnit(), 0u);
    EXPECT_EQ(pane->blurSizeUnitLabel()->text(), QStringLiteral("pts"));

    // The check box alone switches the filter.
    QTest::mouseClick(pane->blurCheckbox(), Qt::LeftButton, {}, QPoint(6, pane->blurCheckbox()->height() / 2));
    EditorSettle();
    EXPECT_EQ(image->imageFilterType(), 0u);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->imageFilterType(), 1u);
    EXPECT_FALSE(undo()->canUndo());

    // A drag of the size is one step.
    EditorUser::dragScrubField(pane->blurSizeField(), 20);
    EditorSettle();
    EXPECT_GT(image->blurSize(), 3.0);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(image->blurSize(), 3.0);
    EXPECT_FALSE(undo()->canUndo());
}

// The field shows the picture's opacity in percent and keeps typed values within 0 … 100 %.
TEST_F(QBTClipEffectInspectorTest, OpacityIsShownAndStoredInPercentWithinRange)
{
    const VivuLayerOwnedBaseNodePtr node = QBTClipEffectInspector::opacityNodeForElement(*image);
    ASSERT_TRUE(node);
    node->setValueForKey(0.25f, QStringLiteral("opacity"));
    show(image.get());
    EXPECT_TRUE(pane->opacityField()->isEnabled());
    EXPECT_EQ(pane->opacityField()->doubleValue(), 25.0);

    struct Case {
        QString typed;
        double stored;
    };
    for (const Case& c : {Case{QStringLiteral("50"), 0.5}, Case{QStringLiteral("150"), 1.0}, Case{QStringLiteral("-5"), 0.0}}) {
        SCOPED_TRACE(c.typed.toStdString());
        EditorUser::typeText(pane->opacityField(), c.typed);
        EditorSettle();
        EXPECT_FLOAT_EQ(node->valueForKey(QStringLiteral("opacity")).toFloat(), float(c.stored));
        EXPECT_EQ(pane->opacityField()->doubleValue(), c.stored * 100);
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_FLOAT_EQ(node->valueForKey(QStringLiteral("opacity")).toFloat(), 1.0f);
}

// A graphic with one shape shows that shape's opacity; with two and no picture the field is disabled
// and its action changes nothing.
TEST_F(QBTClipEffectInspectorTest, OpacityNeedsAPictureOrASingleShape)
{
    const auto single = graphicWithShapes(1);
    show(single.get());
    EXPECT_TRUE(pane->opacityField()->isEnabled());
    EXPECT_FALSE(pane->editContentsButton()->isEnabled());

    const auto two = graphicWithShapes(2);
    ASSERT_EQ(two->contentShapeLayers().size(), 2);
    show(two.get());
    EXPECT_FALSE(pane->opacityField()->isEnabled());
    const float before = two->contentShapeLayers()[0]->outputNode()->valueForKey(QStringLiteral("opacity")).toFloat();
    pane->opacityField()->setDoubleValue(10);
    pane->setOpacityAction(pane->opacityField());
    EditorSettle();
    EXPECT_EQ(two->contentShapeLayers()[0]->outputNode()->valueForKey(QStringLiteral("opacity")).toFloat(), before);
    EXPECT_FALSE(undo()->canUndo());
}

// A text has no element shadow: the shadow controls are disabled and keep the previous element's
// values; the blur controls are disabled and empty; the transformation fields are never enabled.
TEST_F(QBTClipEffectInspectorTest, AnElementWithoutShadowShowsTheControlsDisabled)
{
    image->setElementShadowType(4096);
    image->elementShadow()->setSizeInPoints(7);
    show(image.get());
    EXPECT_TRUE(pane->shadowSeg()->isEnabled());
    EXPECT_TRUE(pane->editContentsButton()->isEnabled());

    show(project.text.get());
    for (QWidget* control : std::initializer_list<QWidget*>{pane->shadowSeg(), pane->shadowSizeField(),
                                                            pane->shadowDistanceXField(), pane->shadowDistanceYField(),
                                                            pane->shadowColor(), pane->blurCheckbox(), pane->blurSizeField(),
                                                            pane->blurScaleTypeSeg(), pane->opacityField(),
                                                            pane->transformationScaleXField(),
                                                            pane->transformationScaleYField(),
                                                            pane->transformationRotationField()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(pane->shadowSeg()->selectedSegment(), QBTClipEffectInspector::kCustomShadowSegment);
    EXPECT_EQ(pane->shadowSizeField()->doubleValue(), 7.0);
    EXPECT_EQ(pane->blurSizeUnitLabel()->text(), QString());
    EXPECT_EQ(pane->blurSizeField()->doubleValue(), 0.0);
}

// Edit Contents puts the picture's element in focus and tells the window.
TEST_F(QBTClipEffectInspectorTest, EditContentsFocusesTheElement)
{
    show(image.get());
    int posted = 0;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(project.document.get()),
        [&posted](const ZWNotification&) { ++posted; });
    QTest::mouseClick(pane->editContentsButton(), Qt::LeftButton);
    EditorSettle();
    EXPECT_EQ(project.document->clipInFocus(), image.get());
    EXPECT_EQ(posted, 1);
}

} // namespace
