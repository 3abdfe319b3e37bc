/*
 * Tests the writer that turns one element into the description a view controller uses: its class
 * name, init code, layout, and data and touch code. The fixture exports a small project once and
 * keeps the exporter inside the contents export of the screen "Home". Each describe call builds a
 * request for that screen and runs a new QBTIOSViewDescriptionWriter over a shared layout
 * recorder, so recorded layout calls add up within a test. Recording elements answer hooks with
 * values the test sets and log each call with its arguments. This lets the tests check the order
 * of the questions, the arguments passed and what the description makes of the answers.
 */
#include "IOSViewDescriptionTestDoubles.h"
#include "QBTDataSlotNode.h"
#include "QBTExpandingBoxClip.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTProjectTypes.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTScreenTypes.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <gtest/gtest.h>

ZW_DEFINE_CLASS(WrittenPatternClip, QBTPatternClip)

void RegisterViewDescriptionTestWriters()
{
    // Registers the recording writers, the iOS test writers and the export writer of
    // WrittenPatternClip, which the pattern test describes.
    PlinthRegisterRecordingWriters();
    RegisterIOSExportTestWriters();
    QBTExportWriterRegistry::shared().registerWriter<WrittenPatternClipExport>();
}

namespace {

// A project exported once (prefix ZEB, the slot "city", the sheet "Products", a stencil "Card"), then
// elements described as the view controller of the screen "Home" asks for them.
class IOSViewDescriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        RegisterViewDescriptionTestWriters();
        home = project.addScreen(QStringLiteral("Home"));
        stencil = project.add(std::make_shared<TestStencilScreen>(QStringLiteral("Card")));
        city = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("city")));
        products = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
        // One app patch export gives the exporter its state before any element is described; a
        // failure stops the test here.
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, {}, nullptr));
        // Entered here and exited in TearDown, so every describe call runs inside the contents
        // export of "Home".
        exporter.enterContentsExportForProjectObject(home);
    }
    void TearDown() override { exporter.exitContentsExportForProjectObject(home); }

    template <class T> std::shared_ptr<T> element(const QString& name)
    {
        auto clip = VivuLayer::create<T>(name);
        return clip;
    }

    // The default frames give formats 18 and 20 a frame each; a test that needs another set, such
    // as one without format 18, passes its own.
    std::optional<QVariantMap> describe(const std::shared_ptr<QBTClipBaseElement>& clip, const QString& varName,
                                        QBTLayoutFramesByScreenFormat frames = {{18, QRectF(0, 0, 750, 100)},
                                                                                {20, QRectF(0, 0, 1242, 150)}})
    {
        QBTIOSViewDescRequest request;
        request.clip = clip.get();
        request.varName = varName;
        // Class names join this base, the element name and "View", so "Title" gives
        // "COOHomeTitleView"; the prefix handed to the coalescing hook is "COO".
        request.classNameBase = QStringLiteral("COOHome");
        request.fragment = home.get();
        request.layoutFrames = frames;
        request.exporter = &exporter;
        request.imports = &imports;
        // A new writer on each call, all sharing layout, so layout.calls grows across the describe
        // calls of one test.
        QBTIOSViewDescriptionWriter writer(layout);
        return writer.makeIOSViewDescForClip(request);
    }

    ExportTestProject project;
    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;
    std::shared_ptr<ExportTestScreen> home;
    std::shared_ptr<TestStencilScreen> stencil;
    std::shared_ptr<QBTDataSlotNode> city;
    std::shared_ptr<QBTDataSheetNode> products;
    RecordingLayoutDescriptors layout;
    std::set<QString> imports;
};

// Makes a rule for one edge, held by the given constrainer at a point offset that is 0 unless
// given.
QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double offset = 0)
{
    QBTLayoutRulePtr made = QBTLayoutRule::layoutRuleForEdge(edge);
    made->setConstrainer(constrainer);
    made->setPointOffsetFromConstrainer(offset);
    return made;
}

TEST_F(IOSViewDescriptions, HooksAreAskedInContractOrder)
{
    // Title answers yes to data collection, standard control, class writing, slot content updates
    // and saving, so the writer reaches most of its hooks.
    auto title = element<PlinthRecordingElement>(QStringLiteral("Title"));
    title->setAnswer(QStringLiteral("isDataCollectionSource"), true);
    title->setAnswer(QStringLiteral("dataCollectionTypeId"), QStringLiteral("text"));
    title->setAnswer(QStringLiteral("isExportableAsStandardIOS7Control"), true);
    title->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    title->setAnswer(QStringLiteral("updatesContentFromDataSlot"), true);
    title->setAnswer(QStringLiteral("contentUpdateSourceDataSlotName"), QStringLiteral("city"));
    title->setAnswer(QStringLiteral("writeIOSContentUpdateCodeWithExporter"), QStringLiteral("self.elemTitle.text = x;\n"));
    title->setAnswer(QStringLiteral("savesContentToDataSlot"), true);
    title->setAnswer(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter"), QStringLiteral("self.elemTitle.text = value;\n"));
    const std::optional<QVariantMap> desc = describe(title, QStringLiteral("elemTitle"));
    ASSERT_TRUE(desc);

    // The full sequence of hooks, repeats included, with
    // writeIOSViewControllerMethodCodeForMethodName asked three times; any change in the writer's
    // order of questions breaks this list.
    EXPECT_EQ(title->calledHooks(),
              QStringList({"isNonVisualElement", "isDataCollectionSource", "dataCollectionTypeId",
                           "coalescedExportIOSClassNameWithPrefix", "preflightIOSExportWithLayoutFrames",
                           "isExportableAsStandardIOS7Control", "exportAsStandardIOS7ControlWithExporter",
                           "exportAsIOSClassNamed", "writeCustomIOSViewInitWithExporter",
                           "propertyDescriptionsForLinkedClips", "fitHeightToContentInExportedApp",
                           "writeIOSTouchInteractionMethodsPtr", "implementsCustomTouchInteractions",
                           "writeIOSTakeValuesFromDataSheetCodeWithExporter", "updatesContentFromDataSlot",
                           "contentUpdateSourceDataSlotName", "writeIOSContentUpdateCodeWithExporter",
                           "writeIOSDataSlotUpdateCodeWithExporter", "savesContentToDataSlot", "writeIOSSaveContentMethodPtr",
                           "getIOSModuleImportsWithExporter", "writeIOSTriggersWithDidAppearPtr",
                           "writeIOSViewControllerMethodCodeForMethodName", "writeIOSViewControllerMethodCodeForMethodName",
                           "writeIOSViewControllerMethodCodeForMethodName"}));
    // The prefix of a coalesced name, the forms of the variable, and the slot's read expression.
    EXPECT_EQ(title->callsOf(QStringLiteral("coalescedExportIOSClassNameWithPrefix")).first().arguments, QVariantList{"COO"});
    // The content update gets the property form of the variable and the exporter's read expression
    // for "city".
    EXPECT_EQ(title->callsOf(QStringLiteral("writeIOSContentUpdateCodeWithExporter")).first().arguments,
              QVariantList({"self.elemTitle", exporter._writeDataAccessForDataSlotNamed(QStringLiteral("city"))}));
    // Take-values gets the property form, the names "value" and "type" used by the row
    // boilerplate, and the element's name.
    EXPECT_EQ(title->callsOf(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter")).first().arguments,
              QVariantList({"self.elemTitle", "value", "type", "Title"}));

    EXPECT_EQ(desc->value("className").toString(), QStringLiteral("COOHomeTitleView"));
    EXPECT_TRUE(desc->value("isCustomClass").toBool());
    EXPECT_EQ(desc->value("dataCollectionTypeId").toString(), QStringLiteral("text"));
    EXPECT_EQ(desc->value("dataSlotNames").toStringList(), QStringList{"city"});
    EXPECT_TRUE(desc->value("availableAsPropertyInClass").toBool());
    // Slot updates are keyed by "dataSlot_" plus the slot name and labelled with the element.
    EXPECT_TRUE(desc->value("dataSlotUpdateCode").toString().startsWith(
        QStringLiteral("if ([name isEqualToString:@\"dataSlot_city\"]) {  // content update for element 'Title'\n")));
    // With no touch answers, the init code turns user interaction off.
    EXPECT_TRUE(desc->value("initString").toString().contains(QStringLiteral("elemTitle.userInteractionEnabled = NO;\n")));
    // Describing the element records its custom class as written.
    EXPECT_TRUE(exporter.writtenClipClasses().count(QStringLiteral("COOHomeTitleView")));
}

TEST_F(IOSViewDescriptions, OneCoalescedClassIsWrittenOnceForTwoElements)
{
    auto first = element<PlinthPlainRecordingElement>(QStringLiteral("Map A"));
    auto second = element<PlinthPlainRecordingElement>(QStringLiteral("Map B"));
    for (const auto& clip : {first, second}) {
        // Both elements answer the same coalesced class name.
        clip->setAnswer(QStringLiteral("coalescedExportIOSClassNameWithPrefix"), QStringLiteral("COOMapPluginView"));
        clip->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    }
    ZWLogCapture log;
    ASSERT_TRUE(describe(first, QStringLiteral("elemMapA")));
    const std::optional<QVariantMap> desc = describe(second, QStringLiteral("elemMapB"));
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->value("className").toString(), QStringLiteral("COOMapPluginView"));
    // Only the first element writes the class; the second finds it already written and takes its
    // name, as the log shows.
    EXPECT_EQ(first->callsOf(QStringLiteral("exportAsIOSClassNamed")).size(), 1);
    EXPECT_TRUE(second->callsOf(QStringLiteral("exportAsIOSClassNamed")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("clip 'Map B': class was already written: COOMapPluginView")));
    EXPECT_TRUE(log.contains(QStringLiteral("exporting clip 'Map A' with coalescing: classname 'COOMapPluginView'")));
}

TEST_F(IOSViewDescriptions, AnElementWhoseClassCannotBeWrittenIsLeftOutWithAWarning)
{
    auto clip = element<PlinthPlainRecordingElement>(QStringLiteral("Broken"));
    clip->setAnswer(QStringLiteral("exportAsIOSClassNamed"), false);
    // When class writing fails, the description is absent, the exporter warns with the element's
    // name, and the class is not recorded as written.
    EXPECT_FALSE(describe(clip, QStringLiteral("elemBroken")));
    ASSERT_FALSE(exporter.warningsDuringWrite().isEmpty());
    EXPECT_TRUE(exporter.warningsDuringWrite().last().contains(QStringLiteral("'Broken'")));
    EXPECT_FALSE(exporter.writtenClipClasses().count(QStringLiteral("COOHomeBrokenView")));
}

TEST_F(IOSViewDescriptions, TheParentBoxAndTheFrameOfTheDefaultFormat)
{
    auto box = element<PlinthPlainRecordingElement>(QStringLiteral("Box"));
    auto icon = element<PlinthPlainRecordingElement>(QStringLiteral("Icon"));
    icon->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    // The icon sits in the box, and the names map below gives both of them their variables.
    icon->setLayoutBoxContainerParents({box});
    auto names = std::make_shared<ZWOrderedMap>();
    names->setValue(ZWVariant(box), QStringLiteral("elemBox"));
    names->setValue(ZWVariant(icon), QStringLiteral("elemIcon"));
    // Entered a second time inside SetUp's export, now with the names map, and exited before the
    // checks.
    exporter.enterContentsExportForProjectObject(home, names);
    ZWLogCapture log;
    std::optional<QVariantMap> desc =
        describe(icon, QStringLiteral("elemIcon"), {{4, QRectF(1, 2, 3, 4)}, {20, QRectF(5, 6, 7, 8)}});
    exporter.exitContentsExportForProjectObject(home);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->value("parentViewVarName").toString(), QStringLiteral("elemBox"));
    // No frame in the screen's default format (18): the frame of the highest format present.
    EXPECT_EQ(desc->value("viewFrameForBaseFormat").toRectF(), QRectF(5, 6, 7, 8));
    EXPECT_TRUE(log.contains(QStringLiteral("clip 'Icon': no layout frame for default format 18")));

    // A box without a variable: logged, no parent.
    desc = describe(icon, QStringLiteral("elemIcon"));
    ASSERT_TRUE(desc);
    EXPECT_FALSE(desc->contains("parentViewVarName"));
    EXPECT_TRUE(log.contains(QStringLiteral("clip 'Icon': missing varname for parent")));
}

TEST_F(IOSViewDescriptions, DataLinkageBoilerplate)
{
    // A one-part path such as "Name" looks up the key, then its lowercase form, and reads "value"
    // and "type" from the entry it finds.
    const QString name = QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(QStringLiteral("Name"));
    EXPECT_EQ(name, QStringLiteral("val = [rowDesc objectForKey:@\"Name\"];\n"
                                   "if ( !val) val = [rowDesc objectForKey:@\"name\"];  // check lowercase version too\n"
                                   "id value = [val objectForKey:@\"value\"];\nNSString *type = [val objectForKey:@\"type\"];\n"));
    // A name that is already lowercase gets a single lookup, and a name without dots gets no path
    // walk.
    const QString lower = QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(QStringLiteral("name"));
    EXPECT_EQ(lower.count(QStringLiteral("objectForKey:@\"name\"")), 1);
    EXPECT_FALSE(lower.contains(QStringLiteral("pathComps")));

    // For "Address.city.name" only "Address" is looked up in the row; "city" and "name" become
    // pathComps, walked from there, and the result is text.
    const QString path = QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(QStringLiteral("Address.city.name"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("val = [rowDesc objectForKey:@\"Address\"];\n"
                                               "if ( !val) val = [rowDesc objectForKey:@\"address\"];")));
    EXPECT_TRUE(path.contains(QStringLiteral("    NSArray *pathComps = @[ @\"city\", @\"name\" ];\n")));
    EXPECT_TRUE(path.contains(QStringLiteral("    value = (value) ? [value description] : @\"\";\n    type = @\"text\";\n")));

    // Names go into the literals escaped.
    const QString quoted = QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(QStringLiteral("say \"hi\".a\\b"));
    // The dot splits the name after the quote, so say "hi" is the row key and a\b the only path
    // component.
    EXPECT_TRUE(quoted.contains(QStringLiteral("@\"say \\\"hi\\\"\"")));
    EXPECT_TRUE(quoted.contains(QStringLiteral("@[ @\"a\\\\b\" ]")));
}

TEST_F(IOSViewDescriptions, APatternPinnedToTheScreenFillsTheRootView)
{
    auto pattern = element<WrittenPatternClip>(QStringLiteral("Background"));
    // Rules on edges 1 to 4, all against the screen.
    for (quint64 edge : {1, 2, 3, 4})
        pattern->addLayoutRule(rule(edge, QBTLayoutConstrainerScreen));
    std::optional<QVariantMap> desc = describe(pattern, QStringLiteral("elemBackground"));
    ASSERT_TRUE(desc);
    // Pinned to the screen on every edge, the pattern takes the root view's bounds and resizes
    // with it, with no layout descriptor.
    EXPECT_TRUE(desc->value("initString").toString().startsWith(
        QStringLiteral("elemBackground.frame = rootView.bounds;\nelemBackground.autoresizingMask = "
                       "UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;\n")));
    EXPECT_EQ(desc->value("repositionCode").toString(), QStringLiteral("self.elemBackground.frame = self.view.bounds;\n"));
    EXPECT_TRUE(layout.calls.isEmpty());

    // One format of its own on a pinned edge: placed by a descriptor, attached to top and bottom.
    auto override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("pointOffsetFromConstrainer"));
    // Gives format 20 an offset of 12 on edge 2, so the pattern no longer fills the screen alike
    // in every format.
    override->setDouble(12, 20);
    pattern->priorityRuleForEdge(2)->setPointOffsetFromConstrainerOverride(override);
    desc = describe(pattern, QStringLiteral("elemBackground"));
    ASSERT_TRUE(desc);
    // The second describe makes the first descriptor call.
    ASSERT_EQ(layout.calls.size(), 1);
    EXPECT_TRUE(layout.calls[0].addYOff && layout.calls[0].attachedToTop && layout.calls[0].attachedToBottom);
    const QString code = desc->value("repositionCode").toString();
    // The reposition code starts from an empty descriptor list and the element's override entry,
    // and it ends by applying the layout to the view.
    EXPECT_TRUE(code.startsWith(QStringLiteral("NSArray *layoutDescs_elemBackground = @[];\n"
                                               "NSDictionary *override_elemBackground = [_overrideElementLayoutDescriptors objectForKey:@\"Background\"];\n")));
    EXPECT_TRUE(code.endsWith(QStringLiteral("[self applyLayout:layoutDescs_elemBackground toView:self.elemBackground format:format "
                                             "associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];\n")));
}

TEST_F(IOSViewDescriptions, ANonVisualElementHasNoLayoutButItsShadowAndDataCode)
{
    auto clip = element<ShadowedRecordingElement>(QStringLiteral("Sensor"));
    // Being non-visual skips the frame code and the fit-height question, but the shadow and data
    // code are still written.
    clip->setAnswer(QStringLiteral("isNonVisualElement"), true);
    clip->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    clip->setAnswer(QStringLiteral("writeIOSTakeValuesFromDataSheetCodeWithExporter"), QStringLiteral("[self.elemSensor take:value];\n"));
    const std::optional<QVariantMap> desc = describe(clip, QStringLiteral("elemSensor"));
    ASSERT_TRUE(desc);
    EXPECT_FALSE(desc->contains("repositionCode"));
    const QString init = desc->value("initString").toString();
    EXPECT_FALSE(init.contains(QStringLiteral("userInteractionEnabled")));
    EXPECT_TRUE(init.contains(QStringLiteral("elemSensor.layer.shadowOpacity = 1.0;\n")));
    EXPECT_TRUE(init.contains(QStringLiteral("elemSensor.clipsToBounds = NO;  // We don't want shadow to be clipped\n")));
    EXPECT_TRUE(desc->value("takeValuesFromDataSheetCode").toString().contains(QStringLiteral("[self.elemSensor take:value];")));
    EXPECT_TRUE(clip->callsOf(QStringLiteral("fitHeightToContentInExportedApp")).isEmpty());
}

// The box and the progress indicator are standard views: the box's background and the shadow it answers,
// the indicator's style and colour.
TEST_F(IOSViewDescriptions, BoxAndProgressIndicatorAreStandardViews)
{
    auto box = element<QBTExpandingBoxClip>(QStringLiteral("Panel"));
    // Shadow type 1 adds shadow code to the box's init.
    box->setElementShadowType(1);
    std::optional<QVariantMap> desc = describe(box, QStringLiteral("elemPanel"));
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->value("className").toString(), QStringLiteral("UIView"));
    QString init = desc->value("initString").toString();
    EXPECT_TRUE(init.contains(QStringLiteral(".layer.backgroundColor = [UIColor colorWithRed:1.0 green:1.0 blue:1.0 alpha:1.0].CGColor;\n")))
        << init.toStdString();
    EXPECT_TRUE(init.contains(QStringLiteral("elemPanel.layer.shadowOpacity = 1.0;\n"))) << init.toStdString();

    auto spinner = element<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
    desc = describe(spinner, QStringLiteral("elemSpinner"));
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->value("className").toString(), QStringLiteral("UIActivityIndicatorView"));
    init = desc->value("initString").toString();
    EXPECT_TRUE(init.contains(QStringLiteral(".activityIndicatorViewStyle = ("))) << init.toStdString();
}

TEST_F(IOSViewDescriptions, KeylineOffsetsOnlyOutsideTheFlow)
{
    auto guided = element<PlinthPlainRecordingElement>(QStringLiteral("Badge"));
    guided->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    // Edge 3 against a custom constrainer at offset 10, with format 20 overridden to 4.
    QBTLayoutRulePtr top = rule(3, QBTLayoutConstrainerCustom, 10);
    auto override = QBTScreenFormatPropertyOverride::overrideWithPropertyName(QStringLiteral("pointOffsetFromConstrainer"));
    override->setDouble(4, 20);
    top->setPointOffsetFromConstrainerOverride(override);
    guided->addLayoutRule(top);
    ASSERT_TRUE(describe(guided, QStringLiteral("elemBadge")));
    ASSERT_EQ(layout.calls.size(), 1);
    // Keyline offsets are per format, negated and scaled to pixels. Format 18 keeps 10 and gives
    // -10 × the pixels per point of 18. Format 20 takes its override of 4 and gives -4 × the
    // pixels per point of 20. Only the T keyline is written, matching the single rule.
    const QVariantMap keylines = layout.calls[0].properties.value("offsetToHorizontalKeylineT").toMap();
    ASSERT_EQ(keylines.size(), 2);
    EXPECT_FLOAT_EQ(keylines.value("18").toFloat(), float(-10 * QBTMobileScreenFormatPixelsPerPoint(18)));
    EXPECT_FLOAT_EQ(keylines.value("20").toFloat(), float(-4 * QBTMobileScreenFormatPixelsPerPoint(20)));
    EXPECT_FALSE(layout.calls[0].properties.contains("offsetToHorizontalKeylineB"));

    // Following the flow drops the keyline offsets; the descriptor then gets only the flow flags.
    guided->setFollowsLayoutFlow(true);
    ASSERT_TRUE(describe(guided, QStringLiteral("elemBadge")));
    ASSERT_EQ(layout.calls.size(), 2);
    EXPECT_EQ(layout.calls[1].properties,
              QVariantMap({{"inFlow", true}, {"floats", true}}));
}

TEST_F(IOSViewDescriptions, AnUnresolvedDataSlotIsLoggedAndTheRestWritten)
{
    auto clip = element<ColoredRecordingElement>(QStringLiteral("Price"));
    // The project has no slot by this name, so it cannot be resolved.
    clip->slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("nowhere"));
    clip->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    clip->setAnswer(QStringLiteral("writeIOSColorUpdateCodeWithExporter"), QStringLiteral("elemPrice.tint = color;\n"));
    clip->setAnswer(QStringLiteral("writeIOSTriggersWithDidAppearPtr"),
                    QVariantMap{{"answer", true}, {"initializer", "elemPrice.alpha = 0;\n"}});
    ZWLogCapture log;
    std::optional<QVariantMap> desc = describe(clip, QStringLiteral("elemPrice"));
    ASSERT_TRUE(desc);
    EXPECT_TRUE(log.contains(QStringLiteral("** can't find data slot 'nowhere' referenced by clip 'Price'")));
    // Without a resolved slot the colour hook is never asked and no slot update code is written,
    // but the trigger and layout code still are.
    EXPECT_TRUE(clip->callsOf(QStringLiteral("writeIOSColorUpdateCodeWithExporter")).isEmpty());
    EXPECT_FALSE(desc->contains("dataSlotUpdateCode"));
    EXPECT_EQ(desc->value("willAppearCode").toString(), QStringLiteral("elemPrice.alpha = 0;\n"));
    EXPECT_TRUE(desc->contains("repositionCode"));

    // The same element with a slot that resolves: the colour branch around the element's code.
    clip->slot = city;
    desc = describe(clip, QStringLiteral("elemPrice"));
    ASSERT_TRUE(desc);
    const QString update = desc->value("dataSlotUpdateCode").toString();
    EXPECT_TRUE(update.startsWith(QStringLiteral("if ([name isEqualToString:@\"dataSlot_city\"]) {  // color update for element 'Price'\n")));
    EXPECT_TRUE(update.contains(QStringLiteral("elemPrice.tint = color;")));
    // The colour hook gets the bare variable and "color", not the property form used for content
    // updates.
    EXPECT_EQ(clip->callsOf(QStringLiteral("writeIOSColorUpdateCodeWithExporter")).first().arguments,
              QVariantList({"elemPrice", "color"}));
}

TEST_F(IOSViewDescriptions, TouchActionsReadingTheSheetKeepTheirValue)
{
    auto button = element<PlinthPlainRecordingElement>(QStringLiteral("Buy"));
    button->setAnswer(QStringLiteral("exportAsIOSClassNamed"), true);
    button->setAnswer(QStringLiteral("writeIOSTouchInteractionMethodsPtr"),
                      QVariantMap{{"answer", true}, {"methods", "- (void)buyTapAction:(id)sender {}\n"}});
    auto action = std::make_shared<QBTInteractEventDescriptor>();
    // An action reading the column "Price" makes the element keep that column's value.
    action->setDataSourceColumnName(QStringLiteral("Price"));
    auto sequence = std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{action});
    button->setInteractEvents(sequence, 1);
    button->setEnabledInteractions(1);
    const std::optional<QVariantMap> desc = describe(button, QStringLiteral("elemBuy"));
    ASSERT_TRUE(desc);
    EXPECT_TRUE(desc->value("takesActionFromDataSheet").toBool());
    // The value is stored as its description in elemBuy_dataSheetValue and read with the same
    // lowercase fallback as the boilerplate.
    EXPECT_EQ(desc->value("takeValuesFromDataSheetCode").toString(),
              QStringLiteral("{\n    val = [rowDesc objectForKey:@\"Price\"];\n"
                             "    if ( !val) val = [rowDesc objectForKey:@\"price\"];  // check lowercase version too\n"
                             "    id value = [val objectForKey:@\"value\"];\n    self.elemBuy_dataSheetValue = [value description];\n}\n"));
    EXPECT_EQ(desc->value("methods").toString(), QStringLiteral("- (void)buyTapAction:(id)sender {}\n"));
    // With touch methods, the init code leaves user interaction alone.
    EXPECT_FALSE(desc->value("initString").toString().contains(QStringLiteral("userInteractionEnabled")));
}

TEST_F(IOSViewDescriptions, AReversedFocusingListCountsRowsFromTheEndOfItsSheet)
{
    auto list = element<TestListGridElement>(QStringLiteral("Orders"));
    list->nested = stencil;
    list->sheet = products;
    list->displayType = 1;
    // Focusing and reversed, and it saves right after an edit.
    list->focuses = true;
    list->reversed = true;
    list->setContentsDataLinkageSavesImmediatelyOnEdit(true);
    list->setAnswer(QStringLiteral("writeIOSSaveValuesToDataSheetCodeWithExporter"), QStringLiteral("rowDesc[@\"orders\"] = @1;\n"));
    list->setAnswer(QStringLiteral("writeIOSInitWithVarName"),
                    QVariantMap{{"answer", "// list init\n"},
                                {"viewClassName", "UICollectionView"},
                                {"collectionViewDataSourceDesc", QVariantMap{{"type", "collection"}, {"clipVarName", "elemOrders"}}}});
    const std::optional<QVariantMap> desc = describe(list, QStringLiteral("elemOrders"));
    ASSERT_TRUE(desc);
    // The list gets a data sheet of its own, which the reload code reads as
    // self.elemOrdersDataSheet.
    EXPECT_TRUE(desc->value("hasPrivateDataSheet").toBool());
    EXPECT_EQ(desc->value("className").toString(), QStringLiteral("UICollectionView"));
    const QString updated = desc->value("dataSheetUpdatedCode").toString();
    EXPECT_TRUE(updated.startsWith(QStringLiteral("[self.elemOrders reloadData];\n")));
    // A reversed list counts rows from the end: with 5 rows and rowIdx 1 the row is (5-1) - 1 = 3,
    // and a missing rowIdx counts as 0.
    EXPECT_TRUE(updated.contains(QStringLiteral("indexPathForRow:(self.elemOrdersDataSheet.rows.count-1) - (rowIdx ? rowIdx.integerValue : 0) inSection:1]")));
    // Saving runs only for a row index in range; it copies that row mutably, adds the element's
    // code and writes the row back.
    EXPECT_EQ(desc->value("saveValuesToDataSheetCode").toString(),
              QStringLiteral("if (_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)_dataSheet.rows.count) {\n"
                             "    NSMutableDictionary *rowDesc = [_dataSheet.rows[_dataSheetRowIndex] mutableCopy];\n"
                             "    rowDesc[@\"orders\"] = @1;\n\n    [_dataSheet replaceRow:_dataSheetRowIndex with:rowDesc];\n}\n"));
    EXPECT_EQ(list->callsOf(QStringLiteral("writeIOSSaveValuesToDataSheetCodeWithExporter")).first().arguments,
              QVariantList({"self.elemOrders", "rowDesc", "orders"}));
    // The list's data source gets the stencil's overrides and content size; the description keeps neither.
    const QVariantMap dataSource = desc->value("collectionViewDataSourceDesc").toMap();
    EXPECT_EQ(layout.nestedScreens, QStringList{"Card"});
    EXPECT_TRUE(dataSource.contains("nestedFragmentLayoutDescsCode"));
    // The content size is 320 × 88 scaled by the pixels per point of format 5 and by the
    // exporter's pixel-to-device scale.
    EXPECT_EQ(dataSource.value("nestedFragmentContentSize").toSizeF(),
              QSizeF(320, 88) * QBTMobileScreenFormatPixelsPerPoint(5) * exporter.fragmentPatchPixelsToDeviceUnitsScale());
    EXPECT_FALSE(desc->contains("nestedFragmentLayoutDescsCode"));
    EXPECT_TRUE(desc->value("availableAsPropertyInClass").toBool());
    EXPECT_EQ(ZWObjectFromVariant(desc->value("nestedFragment")), stencil);
}

} // namespace
