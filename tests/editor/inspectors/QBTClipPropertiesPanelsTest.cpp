/*
 * Checks the editor's clip property panels with Google Test and Qt Test. It covers the interface
 * files that each coded panel loads and the field lists that bind panel controls to element
 * property keys. It also covers the adapters that turn crop-mode bits into segment indices, and
 * the visible behaviour of the text, web, shadow, text field and data link panels. Most tests
 * build a panel on the stack, drive it through accessors or simulated input, and check widget
 * parents, geometry, focus or model values. The duration test sends its edit through an inspector
 * owner into the small project's document, so it can also check the undo manager.
 */
#include "CountingInspector.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTClipDataLinkPropertiesViewController.h"
#include "QBTClipDurationPropertiesViewController.h"
#include "QBTClipLocalizationPropertiesViewController.h"
#include "QBTClipShadowPropertiesViewController.h"
#include "QBTCloudDynamicClipPropertiesViewController.h"
#include "QBTCroppableClipPropertiesViewController.h"
#include "QBTDocument.h"
#include "QBTFixedTextClipPropertiesViewController.h"
#include "QBTFontStyleViewController.h"
#include "QBTGridClipBlockPropertiesViewController.h"
#include "QBTGridClipPropertiesViewController.h"
#include "QBTImageClip.h"
#include "QBTImageClipPropertiesViewController.h"
#include "QBTMapClipPropertiesViewController.h"
#include "QBTMultipartButtonClipPropertiesViewController.h"
#include "QBTNestingClipPropertiesViewController.h"
#include "QBTProgressIndicatorClipPropertiesViewController.h"
#include "QBTScalableTextClipPropertiesViewController.h"
#include "QBTSequenceNavClipPropertiesViewController.h"
#include "QBTTextAreaClipPropertiesViewController.h"
#include "QBTTextClipPropertiesViewController.h"
#include "QBTTextFieldClipPropertiesViewController.h"
#include "QBTVideoClipPropertiesViewController.h"
#include "QBTWebClipPropertiesViewController.h"
#include "RecordingInspectorDelegate.h"
#include "ZWBatchPrompter.h"
#include "ZWClassInfo.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWUserDefaults.h"
#include "ZWViewWithTag.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects the static field lists of the panels that are built from specs, so one loop can check
// them all. A panel that gains a field list is only checked once its list is added here.
QList<QBTClipPropertiesFieldList> allFieldLists()
{
    return {QBTClipDurationPropertiesViewController::fieldList(),
            QBTScalableTextClipPropertiesViewController::fieldList(),
            QBTFixedTextClipPropertiesViewController::fieldList(),
            QBTSequenceNavClipPropertiesViewController::fieldList(),
            QBTImageClipPropertiesViewController::fieldList(),
            QBTVideoClipPropertiesViewController::fieldList(),
            QBTCroppableClipPropertiesViewController::fieldList(),
            QBTClipLocalizationPropertiesViewController::fieldList(),
            QBTMapClipPropertiesViewController::fieldList(),
            QBTTextAreaClipPropertiesViewController::fieldList(),
            QBTNestingClipPropertiesViewController::fieldList(),
            QBTGridClipBlockPropertiesViewController::fieldList(),
            QBTProgressIndicatorClipPropertiesViewController::fieldList()};
}

// Whether any pixel of the rows [top, bottom) differs from the pixel at the top left.
bool hasInkInRows(const QImage& image, int top, int bottom)
{
    // The top-left pixel is taken as the background. An image whose pixels all equal it counts as
    // blank.
    const QRgb background = image.pixel(0, 0);
    // The row range is clamped to the image. A band that runs past the bottom reads only the rows
    // that exist, and a band wholly outside the image gives false.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

// Each coded panel's file offers what it declares, and each panel finds its outlets.
TEST(QBTClipPropertiesPanels, EveryInterfaceFileYieldsItsOutletsAndTags)
{
    QBTTextClipPropertiesViewController text;
    QBTWebClipPropertiesViewController web;
    QBTTextFieldClipPropertiesViewController textField;
    QBTMultipartButtonClipPropertiesViewController multipart;
    QBTCloudDynamicClipPropertiesViewController cloud;
    QBTGridClipPropertiesViewController grid;
    QBTClipShadowPropertiesViewController shadow;
    QBTClipDataLinkPropertiesViewController dataLink;
    // The file names are read through panel instances, but each file is then loaded on its own.
    // The checks therefore test the file's declaration against the widgets it builds, not the
    // panel's own wiring.
    const QString files[] = {text.kInterfaceFileName,      web.kInterfaceFileName,  textField.kInterfaceFileName,
                             multipart.kInterfaceFileName, cloud.kInterfaceFileName, grid.kInterfaceFileName,
                             shadow.kInterfaceFileName,    dataLink.kInterfaceFileName};
    for (const QString& file : files) {
        // The loop owns the loaded view until the delete at the end of each pass. Only EXPECT
        // checks come before that delete, so the view is freed even when a check fails.
        QWidget* view = QBTInterfaceFile::load(file);
        const QBTInterfaceFile::Declaration declaration = QBTInterfaceFile::declaration(file);
        // An empty declaration would make the outlet loop pass with nothing checked, so an empty
        // outlet list is itself a failure.
        EXPECT_FALSE(declaration.outlets.isEmpty()) << file.toStdString();
        for (const QString& outlet : declaration.outlets)
            EXPECT_NE(QBTInterfaceFile::outlet(view, outlet), nullptr) << file.toStdString() << " " << outlet.toStdString();
        for (int tag : declaration.tags)
            EXPECT_NE(ZWViewWithTag(view, tag), nullptr) << file.toStdString() << " " << tag;
        delete view;
    }
    // These checks go through the text panel's accessors, so they confirm that the constructed
    // panel found its style buttons and sample fields by tag.
    for (int tag : {201, 202, 203, 299})
        EXPECT_NE(text.styleButton(tag), nullptr);
    for (int tag = 301; tag <= 304; ++tag)
        EXPECT_NE(text.sampleField(tag), nullptr);
    // The part labels carry consecutive tags in index order: partLabel(0) has tag 10 and
    // partLabel(4) has tag 14.
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(multipart.partLabel(i), nullptr);
        EXPECT_EQ(ZWViewTag(multipart.partLabel(i)), 10 + i);
    }
    EXPECT_NE(web.assetFolderPopup(), nullptr);
    EXPECT_NE(textField.fieldTypeMatrix(), nullptr);
    // The field type choice is a button group, and it must hold exactly five buttons.
    EXPECT_EQ(textField.fieldTypeMatrix()->buttons().size(), 5);
    for (ZWNumberScrubField* margin : {grid.topMargin(), grid.bottomMargin(), grid.topMarginAndroid()})
        EXPECT_NE(margin, nullptr);
    EXPECT_NE(cloud.sourceDataSlotPopup()->parentWidget(), cloud.view()); // in a container of its own
}

// Every field list binds keys of its element class's table, and builds a control named after each outlet.
TEST(QBTClipPropertiesPanels, FieldListsBindKeysOfTheirElementClasses)
{
    // The owner needs no delegate here because nothing is edited; the panels are only built and
    // looked up.
    CountingInspector owner;
    for (const QBTClipPropertiesFieldList& list : allFieldLists()) {
        // The ASSERT stops at the first list that lacks a key class, because findProperty below
        // would be called through it.
        ASSERT_NE(list.keyClass, nullptr) << list.interfaceFile.toStdString();
        for (const VivuInspectorFieldSpec& spec : list.fields)
            EXPECT_NE(list.keyClass->findProperty(spec.key), nullptr)
                << list.interfaceFile.toStdString() << ": " << spec.key.toStdString();
        // Each built panel lives only for one pass and is destroyed before the next list is built.
        const std::unique_ptr<VivuInspectorPanel> panel = list.build(&owner);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->view()->objectName(), list.interfaceFile);
        for (const VivuInspectorFieldSpec& spec : list.fields) {
            VivuInspectorField* field = panel->field(spec.outlet);
            ASSERT_NE(field, nullptr) << spec.outlet.toStdString();
            EXPECT_EQ(field->control()->objectName(), spec.outlet);
        }
    }
}

// The crop segments stand for one bit each: segment 0 allows cropping on those sides.
TEST(QBTClipPropertiesPanels, CropSegmentsEditOneBitEach)
{
    // bitAllowedAtSegmentZero(n) edits bit n of the crop mode: bit 1 for left and right, bit 0 for
    // top and bottom. A set bit shows as segment 0 and a clear bit as segment 1.
    const VivuInspectorFieldAdapter leftRight = QBTClipPropertiesFieldList::bitAllowedAtSegmentZero(1);
    const VivuInspectorFieldAdapter topBottom = QBTClipPropertiesFieldList::bitAllowedAtSegmentZero(0);
    struct Case {
        qint64 mode;
        int leftRightSegment;
        int topBottomSegment;
    };
    // Worked case: mode 2 is binary 10. Bit 1 is set, so the left/right segment is 0; bit 0 is
    // clear, so the top/bottom segment is 1.
    const Case shown[] = {{0, 1, 1}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}};
    for (const Case& c : shown) {
        EXPECT_EQ(leftRight.toControl(c.mode).toInt(), c.leftRightSegment) << c.mode;
        EXPECT_EQ(topBottom.toControl(c.mode).toInt(), c.topBottomSegment) << c.mode;
    }
    // toModel(segment, current) changes only its own bit. Segment 0 on mode 1 sets bit 1, giving
    // 3; segment 1 on mode 3 clears bit 1, giving 1.
    EXPECT_EQ(leftRight.toModel(0, qint64(1)).toLongLong(), 3);
    EXPECT_EQ(leftRight.toModel(1, qint64(3)).toLongLong(), 1);
    // On the top/bottom bit: segment 0 on mode 2 sets bit 0, giving 3; segment 1 on mode 3 clears
    // bit 0, giving 2.
    EXPECT_EQ(topBottom.toModel(0, qint64(2)).toLongLong(), 3);
    EXPECT_EQ(topBottom.toModel(1, qint64(3)).toLongLong(), 2);
}

// The duration field shows and takes whole numbers only, through the owner's edit path.
TEST(QBTClipPropertiesPanels, TheDurationFieldTakesWholeNumbersOnly)
{
    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    CountingInspector owner;
    // The recording delegate ties the owner to the project's document, which is where the field's
    // edits and their undo step are recorded.
    owner.setDelegate(&host);
    const std::unique_ptr<VivuInspectorPanel> panel = QBTClipDurationPropertiesViewController::fieldList().build(&owner);
    // The panel is built before anything is inspected. updateDisplay then pulls the button's
    // values into the controls.
    owner.inspectObject(project.button.get());
    panel->updateDisplay();
    // The view is shown so that the simulated typing reaches the field.
    panel->view()->show();
    auto* field = qobject_cast<ZWNumberScrubField*>(panel->field(QStringLiteral("duration"))->control());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("1"));

    // The typed value 2.6 is stored as 3, so a fraction is rounded to the nearest whole number,
    // not cut off.
    EditorUser::typeText(field, QStringLiteral("2.6"));
    EXPECT_EQ(project.button->durationInClipPoints(), 3);
    panel->updateDisplay();
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    // The typed edit is a single undo step on the document's undo manager, and undoing it brings
    // back 1.
    ASSERT_TRUE(project.document->undoManager()->undo());
    EXPECT_EQ(project.button->durationInClipPoints(), 1);
}

// Showing the custom style box twice grows the view by the box's height only once, and hiding it
// twice restores the first height. The font style view is moved into the box while it shows and
// has no parent while it is hidden.
TEST(QBTClipPropertiesPanels, TheCustomStyleEditorGrowsThePanelOnce)
{
    QBTTextClipPropertiesViewController panel;
    QWidget* box = panel.customFontStyleBox();
    // This is the baseline height before the box is shown; every later height is compared with it.
    const int height = panel.view()->height();
    EXPECT_TRUE(box->isHidden());
    ASSERT_NE(panel.customFontStyle(), nullptr);
    EXPECT_TRUE(panel.customFontStyle()->hasOverrideButtons());
    EXPECT_NE(panel.customFontStyle()->sizeOverrideButton(), nullptr);

    panel.showCustomFontStyle(true);
    // The repeated call checks that a second show adds no further height.
    panel.showCustomFontStyle(true);
    EXPECT_EQ(panel.view()->height(), height + box->height());
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(panel.customFontStyle()->view()->parentWidget(), box);
    panel.showCustomFontStyle(false);
    // The repeated hide must neither shrink the view below the baseline nor fail on a box that is
    // already hidden.
    panel.showCustomFontStyle(false);
    EXPECT_EQ(panel.view()->height(), height);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(panel.customFontStyle()->view()->parentWidget(), nullptr);

    // Alignment pictures of 14 × 12 points.
    for (int i = 0; i < panel.alignSeg()->segmentCount(); ++i)
        EXPECT_EQ(panel.alignSeg()->imageForSegment(i).deviceIndependentSize(), QSizeF(14, 12));
}

// The samples of the app's styles: the system body style draws two lines into field 301.
TEST(QBTClipPropertiesPanels, StyleSamplesAreDrawnIntoTheirFields)
{
    QBTTextClipPropertiesViewController panel;
    panel.view()->show();
    QBTAppPatchRootNode root;
    // updateFontStyleDisplay draws the style samples from the given root node into their labels.
    panel.updateFontStyleDisplay(&root);
    QLabel* body = panel.sampleField(301);
    ASSERT_FALSE(body->pixmap().isNull());
    // The grab is converted to ARGB32 so that every pixel compared has the same format.
    const QImage shown = EditorGrab(body).convertToFormat(QImage::Format_ARGB32);
    // The ratio turns point rows into device rows. With ratio 2 the first band is rows 0 to 23 and
    // the second is rows 30 to 59, leaving the gap between the lines unchecked.
    const int ratio = int(EditorExpectedPixelRatio());
    EXPECT_TRUE(hasInkInRows(shown, 0, 12 * ratio));
    EXPECT_TRUE(hasInkInRows(shown, 15 * ratio, 30 * ratio));
}

// The embed type decides which settings box is a child of the shared container. Type 0 shows the
// URL box; types 1 and 7 show the asset folder box. The box not in use is detached, with no
// parent.
TEST(QBTClipPropertiesPanels, TheEmbedTypeSwapsTheSettingsBoxes)
{
    QBTWebClipPropertiesViewController panel;
    QWidget* container = panel.embedTypeSettingsBox();
    EXPECT_EQ(panel.webUrlBox()->parentWidget(), container);
    EXPECT_EQ(panel.assetFolderBox()->parentWidget(), nullptr);

    // One call sets both the stored type and the segment selection.
    panel.setWebEmbedType(1);
    EXPECT_EQ(panel.webEmbedType(), 1u);
    EXPECT_EQ(panel.webEmbedTypeSeg()->selectedSegment(), 1);
    EXPECT_EQ(panel.assetFolderBox()->parentWidget(), container);
    EXPECT_EQ(panel.webUrlBox()->parentWidget(), nullptr);
    // The asset folder box is placed at the container's top left, at the container's width and its
    // own height.
    EXPECT_EQ(panel.assetFolderBox()->geometry(),
              QRect(0, 0, container->width(), panel.assetFolderBox()->height()));

    // Again while the folder box shows: only the segment.
    panel.webEmbedTypeSeg()->setSelectedSegment(0);
    // The segment was moved directly to 0 first, so setting 1 again must bring the segment back
    // even though no box is swapped.
    panel.setWebEmbedType(1);
    EXPECT_EQ(panel.webEmbedTypeSeg()->selectedSegment(), 1);
    EXPECT_EQ(panel.assetFolderBox()->parentWidget(), container);

    // A type beyond the segments is stored as it is and still shows the folder box.
    panel.setWebEmbedType(7);
    EXPECT_EQ(panel.webEmbedType(), 7u);
    EXPECT_EQ(panel.assetFolderBox()->parentWidget(), container);
    panel.setWebEmbedType(0);
    EXPECT_EQ(panel.webUrlBox()->parentWidget(), container);
    EXPECT_EQ(panel.assetFolderBox()->parentWidget(), nullptr);
}

// Tab walks the shadow fields; tabbing reaches only the scrub fields beside the size field.
TEST(QBTClipPropertiesPanels, ShadowTabbingReachesOnlyTheSizeFieldsSiblings)
{
    QBTClipShadowPropertiesViewController panel;
    // The nested scrub field sits in a child box with no focus. It checks that the panel leaves
    // the focus policy of a deeper field alone.
    auto* nestedBox = new QWidget(panel.view());
    auto* nested = new ZWNumberScrubField(nestedBox);
    nested->setFocusPolicy(Qt::NoFocus);
    panel.view()->show();
    // The two distance fields step by a tenth of a point.
    EXPECT_EQ(panel.shadowDistanceXField()->increment(), 0.1);
    EXPECT_EQ(panel.shadowDistanceYField()->increment(), 0.1);

    // The window is activated so that setFocus and the key clicks act on the panel's widgets.
    panel.view()->activateWindow();
    panel.shadowSizeField()->setFocus();
    QTest::keyClick(panel.shadowSizeField(), Qt::Key_Tab);
    EXPECT_EQ(panel.view()->focusWidget(), panel.shadowDistanceXField());
    QTest::keyClick(panel.shadowDistanceXField(), Qt::Key_Tab);
    EXPECT_EQ(panel.view()->focusWidget(), panel.shadowDistanceYField());
    // The nested field keeps NoFocus, so Tab moves only among the panel's own direct scrub fields.
    EXPECT_EQ(nested->focusPolicy(), Qt::NoFocus);
    for (ZWNumberScrubField* field : {panel.shadowSizeField(), panel.shadowDistanceXField(), panel.shadowDistanceYField()})
        EXPECT_TRUE(field->focusPolicy() & Qt::TabFocus);
}

// The help button is disabled and opens nothing while the defaults hold no help URL. Once the key
// is set, a click opens exactly that URL through the injected opener.
TEST(QBTClipPropertiesPanels, TheHelpButtonOpensTheConfiguredPage)
{
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // The key is removed first so that a value left in the shared defaults cannot enable the first
    // panel.
    defaults->removeObjectForKey(QBTTextFieldClipPropertiesViewController::kHelpURLDefaultsKey);
    QList<QUrl> opened;
    {
        QBTTextFieldClipPropertiesViewController panel;
        // The injected opener records each URL instead of opening it, so no browser starts during
        // the test.
        panel.setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        EXPECT_FALSE(panel.helpButton()->isEnabled());
        // The action is called directly with a null sender. With no URL configured, nothing is
        // recorded.
        panel.showUIFrameworkHelpAction(nullptr);
        EXPECT_TRUE(opened.isEmpty());
    }
    defaults->setString(QStringLiteral("https://example.org/forms"), QBTTextFieldClipPropertiesViewController::kHelpURLDefaultsKey);
    // This second panel is built after the key is set, and its button is enabled by the time the
    // view is shown.
    QBTTextFieldClipPropertiesViewController panel;
    panel.setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    panel.view()->show();
    ASSERT_TRUE(panel.helpButton()->isEnabled());
    QTest::mouseClick(panel.helpButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/forms"))});
    // The key is removed again so that later tests start without it.
    defaults->removeObjectForKey(QBTTextFieldClipPropertiesViewController::kHelpURLDefaultsKey);
}

TEST(QBTClipPropertiesPanels, TheDataLinkHelpExplainsLinkageInOneAlert)
{
    // The batch prompter records alerts instead of showing them. The scope installs it for the
    // rest of the test.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    QBTClipDataLinkPropertiesViewController panel;
    panel.view()->show();
    QTest::mouseClick(panel.helpButton(), Qt::LeftButton);
    // One click must produce exactly one alert.
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Linking an element with a data sheet"));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});
    // Three blank-line breaks mean the informative text has four paragraphs.
    EXPECT_EQ(alert.informativeText.count(QStringLiteral("\n\n")), 3);
    EXPECT_TRUE(alert.informativeText.endsWith(QStringLiteral("object.)\n")));
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("named \"title\" and your data sheet")));
    EXPECT_TRUE(alert.informativeText.contains(QStringLiteral("paths like \"user.details.homeCity\" to look up")));
}
