/*
 * Tests the WatchKit fragment writer and the watch part of the iOS export. The WatchKitWriter
 * fixture drives the writer's flow-clip writing directly, using recording elements whose answer to
 * the watch export query is a prepared description map, and checks the storyboard text, margins,
 * outlets, actions and extension delegate code by string and regex matches. The WatchKitExport
 * fixture builds a project with a phone screen, a data sheet and a watch screen, exports it into a
 * temporary folder, then checks the storyboard, background picture, Xcode project objects,
 * compiling sources, byte-identical re-export and failing runs. A swapped preview renderer factory
 * checks what the background render shows; the last test checks the Objective-C stubs themselves.
 */
#include "GraphicClipTestSupport.h"
#include "IOSExportTestSupport.h"
#include "KMPixelBuffer.h"
#include "PlinthOracles.h"
#include "PlinthRecordingElement.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerGroup.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTDocumentServices.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTFragmentWriter_AppleWatchKit.h"
#include "QBTIOSXcodeProjectFile.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTTrack.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWOpenStepPropertyList.h"
#include "ZWStyledRect.h"
#include "ZWUserDefaults.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using WatchElement = PlinthRecordingElementWith<QBTWatchKitElementHook>;

// Each test gets a fresh temporary folder, exporter and writer, so ids, outlet names and remote
// actions never carry over between tests.
class WatchKitWriter : public IOSExportTest {
protected:
    void SetUp() override
    {
        IOSExportTest::SetUp();
        PlinthRegisterRecordingWriters();
        // Points the exporter at the fixture's temporary folder, so anything the writer puts on
        // disk stays inside it and goes away with the fixture.
        exporter.setPath(folder.path());
    }

    // An element of the flow (or not) whose watch description is `description`.
    std::shared_ptr<WatchElement> element(const QString& name, const QVariantMap& description, bool inFlow = true)
    {
        // The element answers the watch export query with `description` as stored, so a test
        // controls exactly what the writer reads without a real clip behind it.
        auto made = VivuLayer::create<WatchElement>(name);
        made->setAnswer(QStringLiteral("exportForWatchKitWithExporter"), description);
        // With `inFlow` false the element lies outside the layout flow; GroupsAndActions uses this
        // to check how such elements are grouped or dropped.
        made->setContributesToLayoutFlow(inFlow);
        return made;
    }

    // Seeds the storyboard ids from the two fixed names before every write, then returns the
    // controller contents, connections and outlet properties that the writer makes for the clips.
    QBTFragmentWriter_AppleWatchKit::FlowTexts flowTexts(const QList<std::shared_ptr<QBTClipBaseElement>>& clips)
    {
        writer.seedStoryboardIds(QStringLiteral("Zebra"), QStringLiteral("Face"));
        return writer._writeFlowClips(clips, exporter);
    }

    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;
    QBTFragmentWriter_AppleWatchKit writer;
};

// A label description with a fixed attribute string; `sizeInPt` alone decides which width and
// height attributes and which variations the first test expects, and a side of 0 is left out.
QVariantMap label(const QSizeF& size)
{
    return {{QStringLiteral("storyboardElementType"), QStringLiteral("label")},
            {QStringLiteral("className"), QStringLiteral("WKInterfaceLabel")},
            {QStringLiteral("storyboardElementAttributesString"), QStringLiteral(" alignment=\"left\"")},
            {QStringLiteral("sizeInPt"), size}};
}

// A button of size 0 by 0, so it gets no width or height attributes; the action name and its event
// sequence are what the writer gathers into its remote actions, the sequence carried in a
// ZWVariant so it fits in the map.
QVariantMap button(const QString& action, const std::shared_ptr<QBTInteractEventSequence>& sequence)
{
    return {{QStringLiteral("storyboardElementType"), QStringLiteral("button")},
            {QStringLiteral("className"), QStringLiteral("WKInterfaceButton")},
            {QStringLiteral("sizeInPt"), QSizeF(0, 0)},
            {QStringLiteral("interfaceControllerActionName"), action},
            {QStringLiteral("interfaceControllerActionEventSequence"), ZWVariant(sequence)}};
}

// Callers pass the offset already divided by the screen's pixels per point, so the rule holds a
// point offset that stands for the number of layout units named by each case.
QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double points)
{
    auto made = QBTLayoutRule::layoutRuleForEdge(edge);
    made->setConstrainer(constrainer);
    made->setPointOffsetFromConstrainer(points);
    return made;
}

// The text of the one element named by its attributes, up to its closing tag.
QString elementText(const QString& contents, const QString& start, const QString& type)
{
    // Only the first occurrence of `start` counts; with none, the empty string comes back.
    const qsizetype at = contents.indexOf(start);
    if (at < 0)
        return QString();
    const QString close = QStringLiteral("</%1>\n").arg(type);
    // The slice runs from `start` through the first closing tag of `type` after it, including its
    // newline, so an element with a later sibling of the same type gives only the first.
    return contents.mid(at, contents.indexOf(close, at) + close.size() - at);
}

} // namespace

// Sizes in layout units become points of the 38 mm watch; the variations of both watches are rounded to
// the nearest half; a side of 0 is left to the content.
TEST_F(WatchKitWriter, ElementSizesAndTheirWatchVariations)
{
    // The writer's ids are three, two and three letters or digits joined by hyphens; each case
    // checks that its label's id has this form.
    const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]{3}-[A-Za-z0-9]{2}-[A-Za-z0-9]{3}$"));
    // Each case maps a size in layout units to the expected attributes and variations. For 200 by
    // 60, width 87.2 and height 26.2 (200 × 0.4358974358974359 ≈ 87.2, 60 × that ≈ 26.2); the 38
    // mm variation rounds these to the nearest half, 87.0 and 26.0, and the 42 mm one expects
    // 100.0 and 30.0. A height of 0 drops the height from the attributes and from both variations;
    // a width of 0 expects no variation at all.
    const struct {
        QSizeF size;
        QString attributes;
        QString variations;
    } cases[] = {
        {QSizeF(200, 60), QStringLiteral(" alignment=\"left\" width=\"87.2\" height=\"26.2\""),
         QStringLiteral("    <variation key=\"device=watch38mm\" width=\"87.0\" height=\"26.0\" />\n"
                        "    <variation key=\"device=watch42mm\" width=\"100.0\" height=\"30.0\" />\n")},
        {QSizeF(200, 0), QStringLiteral(" alignment=\"left\" width=\"87.2\""),
         QStringLiteral("    <variation key=\"device=watch38mm\" width=\"87.0\" />\n"
                        "    <variation key=\"device=watch42mm\" width=\"100.0\" />\n")},
        {QSizeF(0, 60), QStringLiteral(" alignment=\"left\" height=\"26.2\""), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        // A single flow element named Title, so its outlet comes out as mainScreenTitle.
        const auto texts = flowTexts({element(QStringLiteral("Title"), label(c.size))});
        // The label is cut out of the controller contents up to its closing tag, so the regex
        // below can pin the whole element.
        const QString text = elementText(texts.controllerContents, QStringLiteral("<label"), QStringLiteral("label"));
        // The element stands in its group, each of its lines indented by 4.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^<label(.*) id=\"([^\"]+)\">\n((?:.|\n)*)    </label>\n$")).match(text);
        // The three groups are the attributes before the id, the id itself and the inner lines, so
        // each part is checked apart.
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(1), c.attributes);
        EXPECT_TRUE(id.match(match.captured(2)).hasMatch()) << match.captured(2).toStdString();
        // The expected variation lines are indented four more, as they sit inside the label; for
        // the width-0 case the label must hold nothing between its tags.
        EXPECT_EQ(match.captured(3), VivuIndentedString(c.variations, 4));
        // The outlet names the element by its id.
        EXPECT_EQ(texts.outletProperties, QStringLiteral("\n@property (nonatomic, weak) IBOutlet WKInterfaceLabel *mainScreenTitle;"));
        // The outlet connection must name the same id the label got, which ties the property to
        // this element.
        EXPECT_TRUE(texts.controllerConnections.startsWith(
            QStringLiteral("<outlet property=\"mainScreenTitle\" destination=\"%1\" id=\"").arg(match.captured(2))));
    }
}

// A group's top margin comes from a top rule that follows the flow (4 units less from 4 on), its left
// margin from the first element's left rule: an offset from the screen or a guide's position.
TEST_F(WatchKitWriter, GroupMarginsFromTheRules)
{
    // The pixels per point of the screen format used throughout this test; dividing units by it
    // gives the point offsets the rules take.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(4096);
    // A guide parallel to the y axis with its position overridden; the expected margin of the
    // guide case is worked out from the guide's computed position rather than written out.
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(40, 4096);
    guide->setOverridePosition(40, 4096);
    const double guideUnits = guide->computedPositionForScreenFormat(4096);
    // Worked numbers with the same factor as the size test: a top rule 10 units after the flow
    // counts as 6 (4 less), 6 × 0.4358974358974359 ≈ 2.6; 3 units stay 3, giving 1.3; 20 units
    // from the screen on the left give 8.7. A top rule measured from the screen gives no top
    // margin.
    const struct {
        const char* name;
        QList<QBTLayoutRulePtr> rules;
        QString margins;
    } cases[] = {
        {"top 10 units after the flow: 6", {rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 10 / ppp)},
         QStringLiteral("left=\"0.0\" right=\"0.0\" top=\"2.6\"")},
        {"top 3 units stays", {rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 3 / ppp)},
         QStringLiteral("left=\"0.0\" right=\"0.0\" top=\"1.3\"")},
        {"top from the screen: none", {rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 10 / ppp)},
         QStringLiteral("left=\"0.0\" right=\"0.0\" top=\"0.0\"")},
        {"left 20 units from the screen", {rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 20 / ppp)},
         QStringLiteral("left=\"8.7\" right=\"0.0\" top=\"0.0\"")},
        {"left from a guide", {[&] {
             auto r = rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerCustom, 0);
             r->setCustomConstrainer(guide);
             return r;
         }()},
         QStringLiteral("left=\"%1\" right=\"0.0\" top=\"0.0\"").arg(QString::number(guideUnits * 0.4358974358974359, 'f', 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Title per case, so the rules of one case never reach the next.
        auto title = element(QStringLiteral("Title"), label(QSizeF(100, 20)));
        title->setLayoutRules(c.rules);
        const auto texts = flowTexts({title});
        // Right and bottom are expected as 0.0 in every case; only left and top follow the rules.
        EXPECT_TRUE(texts.controllerContents.contains(QStringLiteral("<edgeInsets key=\"margins\" %1 bottom=\"0.0\"/>").arg(c.margins)))
            << texts.controllerContents.toStdString();
    }
    // Guards the guide case: with a position of 0 it would expect left 0.0 and pass without the
    // guide being used.
    EXPECT_GT(guideUnits, 0);
}

// An element outside the flow joins the group of the next one in it; elements after the last one in the
// flow are not written. Two buttons with one action make one method, the later sequence winning.
TEST_F(WatchKitWriter, GroupsAndActions)
{
    // Two distinct sequences, so the test can tell which one the writer kept for the shared action
    // name.
    auto first = std::make_shared<QBTInteractEventSequence>();
    auto second = std::make_shared<QBTInteractEventSequence>();
    // Loose precedes the first flow element, so it should land in Go's group; Trailing follows the
    // last flow element and should not be written.
    auto loose = element(QStringLiteral("Loose"), label(QSizeF(10, 10)), false);
    auto go = element(QStringLiteral("Go"), button(QStringLiteral("tapAction_go"), first));
    // A second element with the same name and the same action name, to check outlet numbering and
    // the merging of actions.
    auto again = element(QStringLiteral("Go"), button(QStringLiteral("tapAction_go"), second));
    auto trailing = element(QStringLiteral("Trailing"), label(QSizeF(10, 10)), false);
    const auto texts = flowTexts({loose, go, again, trailing});

    // Two flow elements make two groups; Loose adds none of its own.
    EXPECT_EQ(texts.controllerContents.count(QStringLiteral("<group width=\"1\"")), 2);
    const qsizetype firstGroupEnd = texts.controllerContents.indexOf(QStringLiteral("</group>"));
    // The label and the first button must both end before the first group closes, which places
    // Loose in Go's group.
    EXPECT_LT(texts.controllerContents.indexOf(QStringLiteral("<label")), firstGroupEnd);
    EXPECT_LT(texts.controllerContents.indexOf(QStringLiteral("<button")), firstGroupEnd);
    // Loose and Trailing are the only labels, so a count of one shows that Trailing was dropped.
    EXPECT_EQ(texts.controllerContents.count(QStringLiteral("<label")), 1); // the trailing one is not written
    // Each button carries its own action element in the storyboard, both with the same selector
    // and the same destination id the other tests expect.
    EXPECT_EQ(texts.controllerContents.count(QStringLiteral("<action selector=\"tapAction_go:\" destination=\"AgC-eL-Hgc\"")), 2);
    // Outlet names that clean alike are numbered.
    EXPECT_TRUE(texts.outletProperties.contains(QStringLiteral("IBOutlet WKInterfaceButton *mainScreenGo;")));
    EXPECT_TRUE(texts.outletProperties.contains(QStringLiteral("IBOutlet WKInterfaceButton *mainScreenGo2;")));
    // The remote actions are keyed by action name, so the two buttons share one entry, and the
    // later sequence replaces the earlier.
    ASSERT_EQ(writer.remoteActions().size(), 1);
    EXPECT_EQ(writer.remoteActions().value(QStringLiteral("tapAction_go")), second);

    // Every id of the texts is new.
    QStringList ids;
    // Gathers every id attribute from the contents and connections; a set as large as the list
    // means no id was given twice.
    for (auto it = QRegularExpression(QStringLiteral(" id=\"([^\"]+)\"")).globalMatch(texts.controllerContents +
                                                                                      texts.controllerConnections);
         it.hasNext();)
        ids.append(it.next().captured(1));
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
}

// The wrapper puts the element in a button's content group, with the action on the button.
TEST_F(WatchKitWriter, AWrappedElementSitsInAButton)
{
    // Starts from the button description to take its action name and sequence, then turns the
    // element into an image view held in a wrapper.
    QVariantMap image = button(QStringLiteral("tapAction_photo"), std::make_shared<QBTInteractEventSequence>());
    image.insert(QStringLiteral("storyboardElementType"), QStringLiteral("imageView"));
    image.insert(QStringLiteral("className"), QStringLiteral("WKInterfaceImage"));
    image.insert(QStringLiteral("wrapperElement"), QStringLiteral("button-with-contentGroup"));
    const auto texts = flowTexts({element(QStringLiteral("Photo"), image)});
    // (in its group, indented by 4)
    const QRegularExpression wrapped(QStringLiteral(
        "\n {4}<button alignment=\"left\" id=\"[^\"]+\">\n {8}<group key=\"contentGroup\" alignment=\"left\" id=\"[^\"]+\">\n"
        " {12}<items>\n {16}<imageView id=\"[^\"]+\">\n {16}</imageView>\n {12}</items>\n {8}</group>\n"
        " {8}<connections>\n {12}<action selector=\"tapAction_photo:\" destination=\"AgC-eL-Hgc\" id=\"[^\"]+\"/>\n"
        " {8}</connections>\n {4}</button>\n"));
    EXPECT_TRUE(wrapped.match(texts.controllerContents).hasMatch()) << texts.controllerContents.toStdString();
}

// The extension delegate asks the phone for the sheet's rows: all of them for an expanding screen and for a
// negative row, one behind a count check for a row; no sheet, no request. The code compiles against the
// watch stubs.
TEST_F(WatchKitWriter, ExtensionDelegateDataSheetCases)
{
    // The sheet's name holds double quotes, so the checks below also test that they are escaped
    // inside the Objective-C string literals.
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Menu \"today\""));
    // The sheet stays attached in every case; "no sheet" means the screen neither expands from it
    // nor takes a row from it, and then no request is written. With expanding on, the row value 3
    // is ignored and all rows are asked for. Row 3 checks the count first and keeps one row with
    // NSMakeRange(3, 1); row -1 falls back to all rows, like expanding.
    const struct {
        const char* name;
        bool expanding;
        bool fromRow;
        qint64 row;
        bool request;
        QString rows;
    } cases[] = {
        {"no sheet", false, false, 0, false, QString()},
        {"expanding: all rows", true, false, 3, true, QStringLiteral("NSArray *rows = replyMessage[@\"rows\"];\nif (rows.count > 0)")},
        {"row 3", false, true, 3, true,
         QStringLiteral("NSArray *rows = replyMessage[@\"rows\"];\nif (rows.count > 3) {\n"
                        "    rows = [rows subarrayWithRange:NSMakeRange(3, 1)];\n} else {")},
        {"negative row: all rows", false, true, -1, true,
         QStringLiteral("NSArray *rows = replyMessage[@\"rows\"];\nif (rows.count > 0)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Face"));
        screen->setSourceDataSheet(sheet);
        screen->setMakesAutoexpandingSequenceFromDataSheet(c.expanding);
        screen->setTakeContentsFromDataSheet(c.fromRow);
        screen->setSourceDataRow(c.row);
        const auto code = QBTFragmentWriter_AppleWatchKit::extensionDelegateCode(screen.get());
        // The request names the sheet with its quotes escaped, both where the session starts and
        // where the handler matches the sheet name.
        EXPECT_EQ(code.sessionStart.contains(QStringLiteral("@\"sheetName\": @\"Menu \\\"today\\\"\"")), c.request);
        EXPECT_EQ(code.messageHandler.contains(QStringLiteral("isEqual:@\"Menu \\\"today\\\"\"]")), c.request);
        // Only the no-sheet case has a null `rows`; QStringLiteral gives a non-null string even
        // when empty.
        if (!c.rows.isNull()) {
            // The session start puts the rows code 12 spaces deep, the message handler 8 deep and
            // reading `message` rather than `replyMessage`.
            EXPECT_TRUE(code.sessionStart.contains(VivuIndentedString(c.rows, 12)))
                << code.sessionStart.toStdString();
            EXPECT_TRUE(code.messageHandler.contains(
                VivuIndentedString(QString(c.rows).replace(QStringLiteral("replyMessage"), QStringLiteral("message")), 8)))
                << code.messageHandler.toStdString();
        }
        // Wraps the session start code in a method of a throwaway class and adds the message
        // handler as another method, so both parts must compile together against the watch stubs.
        const QString source = QStringLiteral("#import <WatchKit/WatchKit.h>\n#import <WatchConnectivity/WatchConnectivity.h>\n"
                                              "@interface D : NSObject\n@end\n@implementation D\n- (void)start\n{\n") +
                               VivuIndentedString(code.sessionStart, 4) + QStringLiteral("}\n") + code.messageHandler +
                               QStringLiteral("@end\n");
        EXPECT_TRUE(PlinthObjectiveCCompiles(source));
    }
}

// --- the whole iOS export of a project with a watch app

namespace {

// A one-step sequence that goes to `target`, the shape of a tap that opens another screen.
QBTInteractEventSequencePtr goTo(const ZWObjectPtr& target)
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionGoToTarget);
    step->setTargetInProject(target);
    return std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step});
}

void setText(QBTExpandingTextClip& text, const QString& value)
{
    // A text clip may have no text node; the content size is set either way and marked for update
    // at layout.
    if (text.textNode())
        text.textNode()->setText(value);
    text.setContentSizeInPoints(QSizeF(120, 30));
    text.setContentNeedsUpdateInLayout(true);
}

// "Zebra Shop" with a phone screen "Start" and a watch screen "Face" that shows the rows of the sheet
// "Menu": a label, a button that opens "Start" on the phone, a tappable image, a red swatch, and a green
// backdrop in the back group.
struct WatchProject : ExportTestProject {
    // Members are made in declaration order, phone screen and sheet first; `add` registers a node
    // in the project graph, while `face` is only added in the constructor once its tracks are in
    // place.
    std::shared_ptr<ExportTestScreen> start = addScreen(QStringLiteral("Start"));
    std::shared_ptr<QBTDataSheetNode> menu = add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Menu")));
    std::shared_ptr<QBTAppleWatchWidgetFragment> face = std::make_shared<QBTAppleWatchWidgetFragment>(QStringLiteral("Face"));
    std::shared_ptr<QBTAppleWatchSatelliteAppNode> watch =
        add(std::make_shared<QBTAppleWatchSatelliteAppNode>(QStringLiteral("Watch")));
    std::shared_ptr<QBTExpandingTextClip> title = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("Title"));
    std::shared_ptr<QBTButtonClip> order = VivuLayer::create<QBTButtonClip>(QStringLiteral("Order"));
    std::shared_ptr<QBTImageClip> photo = VivuLayer::create<QBTImageClip>(QStringLiteral("Photo"));
    std::shared_ptr<QBTGraphicClip> swatch = VivuLayer::create<QBTGraphicClip>(QStringLiteral("Swatch"));
    std::shared_ptr<QBTGraphicClip> backdrop = VivuLayer::create<QBTGraphicClip>(QStringLiteral("Backdrop"));

    // The project's name gives the folder and file names the export tests read, such as "Zebra
    // Shop WatchKit App".
    WatchProject()
    {
        // Without this link from the root the phone app would have no first screen for the watch's
        // actions to reach.
        root->primeInput()->connectToOutput(start->primeOutput());
        // The default containers must exist before addTrack runs, as it looks up the first and
        // last container groups.
        face->makeDefaultClipContainers();
        face->setSourceDataSheet(menu);
        face->setMakesAutoexpandingSequenceFromDataSheet(true);
        // The four front elements go into the first group in the layout flow; the backdrop goes
        // into the last group and is the one expected in the background picture.
        for (const QBTClipBaseElementPtr& element : QList<QBTClipBaseElementPtr>{title, order, photo, swatch}) {
            element->setContributesToLayoutFlow(true);
            addTrack(element, face->clipContainerGroups().first());
        }
        addTrack(backdrop, face->clipContainerGroups().last());
        add(face);
        // The watch node's input is wired to the face, which is what makes the export write a
        // watch app at all; NoWatchNodeNoWatchApp checks the case without it.
        watch->primeInput()->connectToOutput(face->primeOutput());

        // Contents once the elements are on their screen.
        face->applyCurrentSequencePositionToSublayers(0);
        setText(*title, QStringLiteral("Soup & \"bread\""));
        order->setCachedText(QStringLiteral("Order now"));
        // Order and Photo get a tap that opens Start, which the export turns into the
        // tapAction_order and tapAction_photo actions checked later.
        for (const QBTClipBaseElementPtr& element : QList<QBTClipBaseElementPtr>{order, photo}) {
            element->setEnabledInteractions(QBTTouchInteractionTap);
            element->setInteractEvents(goTo(start), QBTTouchInteractionTap);
        }
        // A red swatch in the flow and a green 312 by 390 backdrop behind it; the export test
        // expects green where the swatch stands and that size less the status bar rows.
        fillGraphicWithRect(*swatch, QSizeF(120, 40), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
        fillGraphicWithRect(*backdrop, QSizeF(312, 390), ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    }

    // addClipContainer puts the new track into the first group; for any other group it is taken
    // out of the first and put at the front of the requested one.
    void addTrack(const QBTClipBaseElementPtr& element, const QBTClipContainerGroupPtr& group)
    {
        auto track = QBTClipContainer::create<QBTTrack>(element->name());
        track->addClip(element);
        face->addClipContainer(track);
        if (group != face->clipContainerGroups().first()) {
            face->clipContainerGroups().first()->removeClipContainer(track);
            group->insertClipContainer(track, 0);
        }
    }
};

class WatchKitExport : public IOSExportTestWithDefaults {
protected:
    // A fresh exporter per call, so a second export of the same project starts from nothing;
    // `error` may be null.
    bool exportInto(WatchProject& project, const QString& path, ZWError* error = nullptr)
    {
        QBTAppExporter_iOS7 exporter;
        return exporter.writeAppPatch(*project.graph, path, {}, false, QString(), error);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(WatchKitExport, TheWatchAppAndExtensionBesideThePhoneApp)
{
    WatchProject project;
    // Sets the default team id that the DevelopmentTeam checks of the project file expect on each
    // of the three targets.
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("TEAM42"), QBTIOSXcodeProjectFile::defaultDevTeamIdKey());
    ZWError error;
    ASSERT_TRUE(exportInto(project, folder.path(), &error)) << error.description.toStdString();
    const QDir out(folder.path());
    // Output folders are named after the project: the watch app, the watch extension and the phone
    // sources.
    const QString app = out.filePath(QStringLiteral("Zebra Shop WatchKit App"));
    const QString extension = out.filePath(QStringLiteral("Zebra Shop WatchKit Extension"));
    const QString sources = out.filePath(QStringLiteral("Zebra Shop"));

    // The storyboard: well-formed, every id once, the project's texts and the controller's actions.
    const QByteArray storyboard = readAll(app + QStringLiteral("/Base.lproj/Interface.storyboard"));
    EXPECT_TRUE(PlinthXMLIsWellFormed(storyboard));
    QStringList ids;
    // Both id and sceneID attributes are collected, so a scene id that repeats an element id also
    // fails the check.
    for (auto it = QRegularExpression(QStringLiteral(" (?:id|sceneID)=\"([^\"]+)\"")).globalMatch(QString::fromUtf8(storyboard));
         it.hasNext();)
        ids.append(it.next().captured(1));
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size()) << ids.join(u' ').toStdString();
    const QString board = QString::fromUtf8(storyboard);
    // The title's ampersand and quotes must reach the storyboard as XML entities.
    EXPECT_TRUE(board.contains(QStringLiteral("text=\"Soup &amp; &quot;bread&quot;\"")));
    EXPECT_TRUE(board.contains(QStringLiteral("title=\"Order now\"")));
    EXPECT_TRUE(board.contains(QStringLiteral("<action selector=\"tapAction_order:\" destination=\"AgC-eL-Hgc\"")))
        << board.toStdString();
    EXPECT_TRUE(board.contains(QStringLiteral("<action selector=\"tapAction_photo:\" destination=\"AgC-eL-Hgc\"")));
    EXPECT_TRUE(board.contains(QStringLiteral("backgroundImage=\"Zebra Shop Watch Main Screen\"")));

    // The background picture: the green backdrop where the red swatch of the flow stands, the status bar's
    // rows cut off.
    const QImage background(app + QStringLiteral("/Images.xcassets/Zebra Shop Watch Main Screen.imageset/"
                                                 "Zebra Shop Watch Main Screen@2x.png"));
    ASSERT_FALSE(background.isNull());
    const QList<QBTClipBaseElementPtr> statusBar = project.face->deviceStatusBarClipContainer()->clips();
    ASSERT_FALSE(statusBar.isEmpty());
    // The status bar's height, rounded to whole rows, is what the picture loses from its top: 390
    // rows less that many.
    const int barRows = int(std::round(statusBar.last()->layoutFrame().height()));
    EXPECT_GT(barRows, 0);
    EXPECT_EQ(background.size(), QSize(312, 390 - barRows));
    const QRectF swatch = project.swatch->layoutFrame();
    ASSERT_GT(swatch.width(), 10);
    // The swatch's centre and a point 5 in from its bottom left corner are moved up by the bar
    // rows to find them in the picture; green with no red there shows the flow element was left
    // out of the render.
    for (const QPointF& point : {swatch.center(), swatch.bottomLeft() + QPointF(5, -5)}) {
        const QRgb pixel = background.pixel(int(point.x()), int(point.y()) - barRows);
        EXPECT_EQ(qGreen(pixel), 255) << point.x() << "," << point.y();
        EXPECT_EQ(qRed(pixel), 0) << point.x() << "," << point.y();
    }

    // The project file lists the watch targets and files under their fixed ids.
    const QString pbxproj = out.filePath(QStringLiteral("Zebra Shop.xcodeproj/project.pbxproj"));
    // The file is read twice: once as a syntax check, once as an OpenStep property list to look up
    // objects by id.
    QJsonObject parsed;
    EXPECT_TRUE(PlinthPbxprojParses(pbxproj, &parsed));
    ZWError readError;
    const QVariantMap objects =
        ZWOpenStepPropertyList::propertyListFromFile(pbxproj, &readError).toMap().value(QStringLiteral("objects")).toMap();
    EXPECT_TRUE(readError.isNull()) << readError.description.toStdString();
    // An unknown id gives an empty map, so a missing object fails the comparisons below rather
    // than crashing the test.
    const auto object = [&](const char* id) { return objects.value(QLatin1String(id)).toMap(); };
    EXPECT_EQ(object("5A33FCC41B1E1DBC00F01F3F").value("name").toString(), QStringLiteral("Zebra Shop WatchKit Extension"));
    EXPECT_EQ(object("5A33FCD31B1E1DBC00F01F3F").value("productType").toString(),
              QStringLiteral("com.apple.product-type.application.watchapp2"));
    EXPECT_EQ(object("5A33FCC61B1E1DBC00F01F3F").value("path").toString(), QStringLiteral("Zebra Shop WatchKit Extension"));
    EXPECT_EQ(object("5A33FCD81B1E1DBD00F01F3F").value("path").toString(), QStringLiteral("Zebra Shop WatchKit App"));
    const struct {
        const char* id;
        const char* path;
    } files[] = {
        {"5A33FCCA1B1E1DBC00F01F3F", "InterfaceController.h"},      {"5A33FCCB1B1E1DBC00F01F3F", "InterfaceController.m"},
        {"5A33FCCD1B1E1DBC00F01F3F", "NotificationController.h"},   {"5A33FCCE1B1E1DBC00F01F3F", "NotificationController.m"},
        {"976238F2206159D800492F52", "ExtensionDelegate.h"},        {"976238F3206159D800492F52", "ExtensionDelegate.m"},
        {"5A33FCC81B1E1DBC00F01F3F", "Info.plist"},                 {"5A33FCC91B1E1DBC00F01F3F", "PushNotificationPayload.apns"},
        {"5A33FCD01B1E1DBC00F01F3F", "Images.xcassets"},            {"5A33FCDA1B1E1DBD00F01F3F", "Info.plist"},
        {"5A33FCDC1B1E1DBD00F01F3F", "Base.lproj/Interface.storyboard"}, {"5A33FCDE1B1E1DBD00F01F3F", "Images.xcassets"},
    };
    // Each file id must be a file reference with the given path, and the file must exist on disk.
    // Ids beginning with "5A33FCD" are looked for in the watch app folder and the rest in the
    // extension folder, so the "5A33FCC8…" Info.plist is the extension's and the "5A33FCDA…" one
    // the app's.
    for (const auto& f : files) {
        EXPECT_EQ(object(f.id).value("isa").toString(), QStringLiteral("PBXFileReference")) << f.id;
        EXPECT_EQ(object(f.id).value("path").toString(), QLatin1String(f.path)) << f.id;
        const QString group = QString::fromLatin1(f.id).startsWith(QLatin1String("5A33FCD")) ? app : extension;
        EXPECT_TRUE(QFileInfo::exists(group + u'/' + QLatin1String(f.path))) << f.path;
    }
    // Both build configurations must name the extension's module for the storyboard.
    for (const char* configuration : {"5A33FCE41B1E1DBD00F01F3F", "5A33FCE51B1E1DBD00F01F3F"})
        EXPECT_EQ(object(configuration).value("buildSettings").toMap().value("IBSC_MODULE").toString(),
                  QStringLiteral("zebraShop_WatchKit_Extension"));
    EXPECT_TRUE(object("5A65E02918A3DF0000E413F6").value("dependencies").toList().contains(QStringLiteral("976239B42063ACD300492F52")));
    const QVariantMap targets = object("5A65E02218A3DF0000E413F6").value("attributes").toMap().value("TargetAttributes").toMap();
    for (const char* target : {"5A65E02918A3DF0000E413F6", "5A33FCC41B1E1DBC00F01F3F", "5A33FCD31B1E1DBC00F01F3F"})
        EXPECT_EQ(targets.value(QLatin1String(target)).toMap().value("DevelopmentTeam").toString(), QStringLiteral("TEAM42"))
            << target;

    // Sources compile against the stubs; property lists parse.
    for (const QString& file : {QStringLiteral("InterfaceController.m"), QStringLiteral("NotificationController.m"),
                                QStringLiteral("ExtensionDelegate.m")})
        EXPECT_TRUE(PlinthObjectiveCCompiles(QString::fromUtf8(readAll(extension + u'/' + file)), {QStringLiteral("-I"), extension}))
            << file.toStdString();
    const QString delegate = QString::fromUtf8(readAll(sources + QStringLiteral("/ZEBAppDelegate.m")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(delegate, {QStringLiteral("-I"), sources}));
    for (const QString& plist : {app + QStringLiteral("/Info.plist"), extension + QStringLiteral("/Info.plist"),
                                 sources + QStringLiteral("/Zebra Shop-Info.plist")})
        EXPECT_TRUE(PlinthPropertyListParses(plist)) << plist.toStdString();

    // The watch's actions go to the phone by name; the phone opens the screen they name.
    const QString controller = QString::fromUtf8(readAll(extension + QStringLiteral("/InterfaceController.m")));
    // The watch's action sends a message whose type is the action name; the phone's delegate
    // matches on that type and hops to the main queue before opening the screen.
    EXPECT_TRUE(controller.contains(QStringLiteral("- (IBAction)tapAction_order:(id)sender {")));
    EXPECT_TRUE(controller.contains(
        QStringLiteral("[[WCSession defaultSession] sendMessage:@{@\"type\": @\"tapAction_order\"} replyHandler:nil")));
    EXPECT_TRUE(delegate.contains(QStringLiteral("- (void)session:(WCSession *)session didReceiveMessage:(NSDictionary<NSString *, id> *)message\n{\n"
                                                 "    NSString *type = message[@\"type\"];\n"
                                                 "    if ([type isEqualToString:@\"tapAction_order\"]) {\n"
                                                 "        dispatch_async(dispatch_get_main_queue(), ^{\n")));
    EXPECT_TRUE(delegate.contains(QStringLiteral("if ([targetScreen isEqualToString:@\"start\"]) {\n"
                                                 "            id viewCtrl = [[ZEBStartViewController alloc] init];")));
    // The phone answers the sheet request with the rows, and the delegate must not keep the
    // handler the older watch kit used.
    EXPECT_TRUE(delegate.contains(QStringLiteral("replyHandler(@{@\"rows\": self.")));
    EXPECT_FALSE(delegate.contains(QStringLiteral("handleWatchKitExtensionRequest")));

    // The same project exports the same bytes.
    const QMap<QString, QByteArray> first = PlinthFilesBelow(folder.path());
    ASSERT_TRUE(exportInto(project, folder.path()));
    const QMap<QString, QByteArray> second = PlinthFilesBelow(folder.path());
    EXPECT_EQ(first.keys(), second.keys());
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        EXPECT_EQ(it.value(), second.value(it.key())) << it.key().toStdString();
}

// A watch folder that cannot be made fails the run with the error.
TEST_F(WatchKitExport, AnUnwritableWatchFolderFailsTheRun)
{
    WatchProject project;
    // A plain file takes the name the watch app folder needs, so making the folder fails.
    QFile blocker(folder.filePath(QStringLiteral("Zebra Shop WatchKit App")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder goes
    blocker.close();
    ZWError error;
    EXPECT_FALSE(exportInto(project, folder.path(), &error));
    // The run fails with the exporter's error domain and a description naming the watch app
    // folder.
    EXPECT_EQ(error.domain, kQBTAppExportErrorDomain);
    EXPECT_TRUE(error.description.contains(QStringLiteral("WatchKit App"))) << error.description.toStdString();
}

// A watch project template without sections fails the run instead of leaving the Xcode project out.
TEST_F(WatchKitExport, AWatchProjectTemplateWithoutSectionsFailsTheRun)
{
    WatchProject project;
    QTemporaryDir templates;
    // Copies every shipped iOS template into a temporary folder, then overwrites only the watch
    // project template, so all the other templates still work and the failure comes from that one
    // file.
    const QDir shipped(QBTAppExporter::applicationTemplatesFolder() + QStringLiteral("/ios"));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), templates.filePath(name)));
    QFile watchTemplate(templates.filePath(QStringLiteral("ios_project_pbxproj_watchkit.txt")));
    ASSERT_TRUE(watchTemplate.open(QIODevice::WriteOnly | QIODevice::Truncate));
    watchTemplate.write("no sections here\n");
    watchTemplate.close();

    QBTAppExporter_iOS7 exporter;
    exporter.setTemplatesFolder(templates.path());
    ZWError error;
    EXPECT_FALSE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, QString(), &error));
    // The exact message is checked, so a rewording breaks this test.
    EXPECT_EQ(error.description, QStringLiteral("The Xcode project's watch app template has no sections."));
}

// Without a watch node nothing of the watch is written.
TEST_F(WatchKitExport, NoWatchNodeNoWatchApp)
{
    ExportTestProject project;
    project.root->primeInput()->connectToOutput(project.addScreen(QStringLiteral("Start"))->primeOutput());
    QBTAppExporter_iOS7 exporter;
    // A project with only a phone screen and no watch node; the run must still succeed.
    ASSERT_TRUE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, QString(), nullptr));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Zebra Shop WatchKit App"))));
    const QString delegate = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("Zebra Shop/ZEBAppDelegate.m"))));
    // The phone's delegate has no watch session code, and the project file has none of the watch
    // object ids.
    EXPECT_FALSE(delegate.contains(QStringLiteral("WatchConnectivity")));
    EXPECT_FALSE(delegate.contains(QStringLiteral("WCSession")));
    const QString pbxproj = QString::fromUtf8(readAll(folder.filePath(QStringLiteral("Zebra Shop.xcodeproj/project.pbxproj"))));
    EXPECT_FALSE(pbxproj.contains(QStringLiteral("5A33FC")));
    EXPECT_FALSE(pbxproj.contains(QStringLiteral("976239")));
}

// --- the background picture

namespace {

// Notes which elements of the screen are hidden when it renders, and answers a picture whose row y is grey
// y (or nothing).
class RowsRenderer : public QBTFragmentPreviewRendering {
public:
    // Holds a reference to the caller's map, which must outlive every renderer the factory makes.
    explicit RowsRenderer(QMap<QString, bool>& hiddenAtRender, bool answers) : m_hidden(hiddenAtRender), m_answers(answers) {}
    // The size limit is ignored, as the picture is always 40 by 100.
    void setPixelBufferMaxSize(QSize) override {}
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat) override
    {
        // Records, per element name, whether its container hides it at the moment of the render;
        // the test then checks that only the background was shown.
        for (const VivuLayerPtr& layer : fragment->tiledPatch()->layers()) {
            if (const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(layer))
                m_hidden.insert(element->name(), element->hiddenInRenderByContainer());
        }
        // With `answers` false the render gives nothing, to check that elements are shown again
        // and no picture is written.
        if (!m_answers)
            return nullptr;
        // Row y is grey y, so a grey value in the written picture tells which rendered row it came
        // from.
        QImage picture(40, 100, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(y, y, y));
        return KMPixelBufferCreateFromNSBitmapImageRep(picture, nullptr);
    }

private:
    QMap<QString, bool>& m_hidden;
    bool m_answers;
};

// A watch screen whose status bar is one element of the given height.
class StatusBarWatchFace : public QBTAppleWatchWidgetFragment {
public:
    explicit StatusBarWatchFace(double statusBarHeight) : QBTAppleWatchWidgetFragment(QStringLiteral("Face"))
    {
        // With a height of 0 no track is made and the status bar container stays null, which is
        // the "no status bar" case.
        if (statusBarHeight > 0) {
            m_bar = QBTClipContainer::create<QBTTrack>(QStringLiteral("bar"));
            auto element = VivuLayer::create<QBTDeviceStatusBarClip>(QStringLiteral("bar element"));
            m_bar->addClip(element);
            // The bar's frame sets how many rows the writer cuts from the top of the render.
            element->applyLayoutFrame(QRectF(0, 0, 40, statusBarHeight));
        }
    }
    QBTClipContainerPtr deviceStatusBarClipContainer() const override { return m_bar; }

private:
    QBTTrackPtr m_bar;
};

} // namespace

// Only the background elements are shown for the render; the status bar's rows are cut off the top;
// every element is shown again afterwards, also when the render gives nothing.
TEST_F(WatchKitWriter, BackgroundPictureShowsOnlyTheBackground)
{
    // The factory is global to the document services; it is saved here and put back after the
    // loop.
    const QBTDocumentServices::PreviewRendererFactory saved = QBTDocumentServices::previewRendererFactory();
    // Worked numbers: the render is 100 rows, so a 12-row status bar leaves 88, no bar leaves 100,
    // and a render that gives nothing leaves no picture.
    const struct {
        const char* name;
        double statusBar;
        bool renders;
        int height; // of the written picture; 0: none
    } cases[] = {
        {"status bar of 12 rows", 12, true, 88},
        {"no status bar", 0, true, 100},
        {"nothing rendered", 12, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        exporter.setPath(out.path());
        auto face = std::make_shared<StatusBarWatchFace>(c.statusBar);
        // Default containers first, then one track per element; only Back is passed as background,
        // so Flow must be hidden for the render.
        face->makeDefaultClipContainers();
        auto flow = VivuLayer::create<QBTGraphicClip>(QStringLiteral("Flow"));
        auto back = VivuLayer::create<QBTGraphicClip>(QStringLiteral("Back"));
        for (const QBTClipBaseElementPtr element : {flow, back}) {
            auto track = QBTClipContainer::create<QBTTrack>(element->name());
            face->addClipContainer(track);
            track->addClip(element);
        }
        QMap<QString, bool> hiddenAtRender;
        // Each render gets a new renderer sharing this case's map and case flags.
        QBTDocumentServices::setPreviewRendererFactory(
            [&] { return std::make_unique<RowsRenderer>(hiddenAtRender, c.renders); });
        QBTFragmentWriter_AppleWatchKit watchWriter;
        watchWriter.setFragment(face.get());
        ZWError error;
        // The export of the flow clips succeeds even when nothing is rendered; only the picture is
        // missing.
        EXPECT_TRUE(watchWriter.exportFlowClips({}, {back}, QStringLiteral("Zebra"), exporter, &error))
            << error.description.toStdString();

        EXPECT_EQ(hiddenAtRender.value(QStringLiteral("Flow")), true);
        EXPECT_EQ(hiddenAtRender.value(QStringLiteral("Back")), false);
        // After the export every element of the screen is shown again, in each case.
        for (const VivuLayerPtr& layer : face->tiledPatch()->layers()) {
            if (const auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(layer)) {
                EXPECT_FALSE(element->hiddenInRenderByContainer()) << element->name().toStdString();
            }
        }
        const QString imageSet = out.filePath(QStringLiteral("Zebra WatchKit App/Images.xcassets/Zebra Watch Main Screen.imageset"));
        const QStringList pictures = QDir(imageSet).entryList({QStringLiteral("*.png")});
        if (!c.height) {
            EXPECT_TRUE(pictures.isEmpty());
            continue;
        }
        ASSERT_EQ(pictures.size(), 1);
        const QImage written(QDir(imageSet).filePath(pictures.first()));
        EXPECT_EQ(written.size(), QSize(40, c.height));
        // The first row written is the first row below the status bar.
        EXPECT_EQ(qGray(written.pixel(5, 0)), 100 - c.height);
        EXPECT_EQ(qGray(written.pixel(5, c.height - 1)), 99);
        const QString contents = QString::fromUtf8(readAll(imageSet + QStringLiteral("/Contents.json")));
        // Both JSON spacing forms are accepted, so only the 2x scale is checked, not the
        // formatting.
        EXPECT_TRUE(contents.contains(QStringLiteral("\"scale\" : \"2x\"")) || contents.contains(QStringLiteral("\"scale\": \"2x\"")))
            << contents.toStdString();
    }
    QBTDocumentServices::setPreviewRendererFactory(saved);
}

// The stubs know the session's calls of watchOS 4.2 and iOS only: the calls the older watch kit made do not
// compile, so generated code that used them would fail the checks above.
TEST(WatchKitStubs, OnlyTheSessionCallsCompile)
{
    // Shared head of each snippet: the three frameworks and a function taking an untyped delegate.
    const QString head = QStringLiteral("#import <UIKit/UIKit.h>\n#import <WatchKit/WatchKit.h>\n"
                                        "#import <WatchConnectivity/WatchConnectivity.h>\nvoid f(id delegate)\n{\n");
    // The session's send call, which the generated watch code uses, compiles against the stubs.
    EXPECT_TRUE(PlinthObjectiveCCompiles(
        head + QStringLiteral("    [[WCSession defaultSession] sendMessage:@{@\"type\": @\"go\"} replyHandler:nil "
                              "errorHandler:^(NSError *error) { NSLog(@\"%@\", error); }];\n}\n")));
    // The older watch kit's call to open the parent app must not compile, nor must the older
    // request handler of the phone app.
    EXPECT_FALSE(PlinthObjectiveCCompiles(
        head + QStringLiteral("    [WKInterfaceController openParentApplication:@{@\"type\": @\"go\"} reply:nil];\n}\n")));
    EXPECT_FALSE(PlinthObjectiveCCompiles(
        head + QStringLiteral("    [delegate application:[UIApplication sharedApplication] handleWatchKitExtensionRequest:@{} "
                              "reply:^(NSDictionary *reply) {}];\n}\n")));
}
