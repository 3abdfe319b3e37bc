// The iOS view controller writer: the run and the texts of the controller's header and implementation.

#include "QBTFragmentWriter_iOS7.h"

#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTMenuFragment.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTScreenExportSupport.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "TBNMutablePatch.h"
#include "VivuNumberFormatting.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QSet>
#include <cmath>
#include <set>

ZW_DEFINE_CLASS(QBTFragmentWriter_iOS7, QBTFragmentWriter)

namespace {

// --- view description keys read here
const QString kVarName = QStringLiteral("varName");
// A description with this flag gets an #import of its view class's header in the controller's
// header file, next to the imports of linked screens.
const QString kIsCustomClass = QStringLiteral("isCustomClass");
// A non-visual view is made with a plain alloc/init and is never added as a subview, so it has no
// frame and no parent.
const QString kIsNonVisual = QStringLiteral("isNonVisual");
// An invisible view is still created and added, but gets hidden = YES right after it is made.
const QString kInvisible = QStringLiteral("invisible");
// A non-empty type id makes the view a property of the class and counts toward
// dataCollectionCount, which brings in the tappable background class and the keyboard-hiding
// methods.
const QString kDataCollectionTypeId = QStringLiteral("dataCollectionTypeId");
// A rectangle in layout units; each side is multiplied by run.scale to make the CGRectMake of the
// view's starting frame.
const QString kViewFrameForBaseFormat = QStringLiteral("viewFrameForBaseFormat");
// The var name of the view to add this one to; when empty, the parent is chosen from the layout
// flow.
const QString kParentViewVarName = QStringLiteral("parentViewVarName");
// An element in the layout flow goes into layoutContentView and is handed to the scroll view; the
// flow exists only if at least one element is in it and at least one contributes.
const QString kIsInLayoutFlow = QStringLiteral("isInLayoutFlow");
const QString kContributesToLayoutFlow = QStringLiteral("contributesToLayoutFlow");
// An expression used in place of alloc/initWithFrame:; the frame is set on the next line of the
// generated code.
const QString kCustomViewInitializer = QStringLiteral("customViewInitializer");
// Holds the nested screen; its controller lives in a vc_<var> property instead of a local view.
const QString kNestedFragment = QStringLiteral("nestedFragment");
// Code that builds the nested stencil's layout descriptors; it is placed inside a block of
// repositionElements.
const QString kNestedFragmentLayoutDescsCode = QStringLiteral("nestedFragmentLayoutDescsCode");
const QString kNestedFragmentContentSize = QStringLiteral("nestedFragmentContentSize");
// Only the first description with this flag creates the location manager and gives its
// location-available code.
const QString kNeedsCLLocationManager = QStringLiteral("needsCLLocationManager");
const QString kCLLocationAvailableCode = QStringLiteral("CLLocationAvailableCode");
// When several descriptions set this, the last one is the view made first responder in
// viewDidAppear.
const QString kWantsFirstResponder = QStringLiteral("wantsFirstResponder");
const QString kHasPrivateDataSheet = QStringLiteral("hasPrivateDataSheet");
const QString kAvailableAsPropertyInClass = QStringLiteral("availableAsPropertyInClass");
// Adds an NSString property named <var>_dataSheetValue to the class extension.
const QString kTakesActionFromDataSheet = QStringLiteral("takesActionFromDataSheet");
const QString kAdditionalPrivateProps = QStringLiteral("additionalPrivateViewControllerProps");
const QString kRepositionCode = QStringLiteral("repositionCode");
const QString kMethods = QStringLiteral("methods");
// A list of maps, each with a propertyName and the elementId (a layer tag) of the element the
// property points to.
const QString kPropertyDescsForLinkedClips = QStringLiteral("propertyDescsForLinkedClips");
// Module names that become @import lines, deduplicated and sorted across all descriptions.
const QString kModuleImports = QStringLiteral("moduleImports");

// A missing key gives an invalid QVariant, which converts to false.
bool boolOf(const QVariantMap& d, const QString& key)
{
    return d.value(key).toBool();
}

// A missing key gives a null string, so isEmpty() checks treat it like an empty value.
QString textOf(const QVariantMap& d, const QString& key)
{
    return d.value(key).toString();
}

// Gives the Objective-C BOOL literals written into the generated code.
QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Callers pass 4 for a method body and 8 for code nested one block deeper.
QString indented(const QString& text, qint64 levels)
{
    return VivuIndentedString(text, levels);
}

// Replaces the first occurrence of the placeholder.
void replaceFirst(QString& text, const QString& placeholder, const QString& value)
{
    // If the placeholder is absent, indexOf gives -1 and the text stays unchanged. Later copies of
    // the same placeholder are never touched.
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
}

// A screen nested by a description ("nestedFragment"), or none.
std::shared_ptr<QBTFragment> nestedFragmentOf(const QVariantMap& d)
{
    return ZWObjectFromVariant<QBTFragment>(d.value(kNestedFragment));
}

// The last element of a container's entries, or none.
const QBTClipBaseElement* lastClipOf(const QBTClipContainerPtr& container)
{
    // A missing container or one with no entries gives nullptr. The pointer is used only to
    // compare identity with described elements.
    if (!container)
        return nullptr;
    const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
    return entries.isEmpty() ? nullptr : entries.last().get();
}

// Everything one run gathers while it visits the elements.
struct ControllerTexts {
    // Lines of the class extension; they fill {{IMPL_PRIVATE_PROPERTIES}} once the whole
    // implementation has been built.
    QString privateProperties;
    // The body of -loadView, built in the order the generated code runs: root view, content view,
    // each element, links, navigation items, scroll view.
    QString loadView;
    // The body of -repositionElements. Whether it is empty decides run.hasLayoutCode and whether
    // viewWillAppear: calls repositionElements.
    QString layout;
    QString willAppear;
    QString didAppear;
    QString didDisappear;
    // Code run on each change of the scroll bounds; when non-empty, it makes the controller the
    // scroll view's delegate and writes the contentBoundsDidChange method.
    QString onScroll;
    QString observeKeyValue;
    QString dataSlotUpdate;
    QString locationAvailable;
    // Code that puts nav-bar elements into self.navigationItem; it is appended to loadView after
    // the link properties.
    QString navigationItems;
    QString methods;
    // The expression ("self.<var>") sent becomeFirstResponder in viewDidAppear:, or empty.
    QString firstResponder;
    // Keeps the CLLocationManager from being created more than once in loadView.
    bool hasLocationManager = false;
    // Class names, each imported as "<name>.h" in the implementation; std::set keeps them sorted
    // and unique.
    std::set<QString> classImports;
};

// The fade-mask helper of fixed texts, written once per controller.
const char* const kFadeMaskMethod =
    "+ (void)applyFadeMaskToLabel:(UITextView *)label\n"
    "{\n"
    "    CGSize fitting = [label sizeThatFits:CGSizeMake(label.bounds.size.width, CGFLOAT_MAX)];\n"
    "    if (fitting.height > label.bounds.size.height) {\n"
    "        CAGradientLayer *mask = (id)label.layer.mask;\n"
    "        if ( ![mask isKindOfClass:[CAGradientLayer class]]) {\n"
    "            mask = [CAGradientLayer layer];\n"
    "            mask.colors = @[(__bridge id)[UIColor whiteColor].CGColor, (__bridge id)[UIColor clearColor].CGColor];\n"
    "            mask.startPoint = CGPointMake(0.5, 0.5);\n"
    "            mask.endPoint = CGPointMake(0.5, 1.0);\n"
    "            label.layer.mask = mask;\n"
    "        }\n"
    "        mask.frame = label.bounds;\n"
    "    } else {\n"
    "        label.layer.mask = nil;\n"
    "    }\n"
    "}\n\n";

} // namespace

// Takes ownership of the content writer, which may be null; every use tests m_content. Without
// one, no element is described and the controller has only its fixed parts.
QBTFragmentWriter_iOS7::QBTFragmentWriter_iOS7(std::unique_ptr<QBTIOSViewControllerContentWriting> content)
    : m_content(std::move(content))
{
}

QBTFragmentWriter_iOS7::~QBTFragmentWriter_iOS7() = default;

// Builds the whole controller as two strings and writes <className>.h and <className>.m. Elements
// are described only while the screen's context is open on the exporter. The text sections are
// then assembled, and templates fill the shared parts. The unnamed parameters are not read. A
// failing step sets error and returns before any file is written. An exception from the layout or
// description pass propagates only after the context has been closed.
bool QBTFragmentWriter_iOS7::exportClips(const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                                         const std::optional<QVariantMap>&, bool, QBTAppExporter* exporterBase,
                                         ZWError* error)
{
    // Both casts must succeed; with either missing, the error names the class and nothing is
    // built.
    auto* exporter = dynamic_cast<QBTAppExporter_iOS7*>(exporterBase);
    auto* screen = dynamic_cast<QBTFragment*>(fragment());
    if (!exporter || !screen)
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                            ZWFormat(QStringLiteral("The view controller %@ needs the iOS exporter and a screen."), className));

    // 1. What the screen is.
    QBTIOSViewControllerRun run;
    run.writer = this;
    run.exporter = exporter;
    run.fragment = screen;
    run.className = className;
    run.baseName = QBTIOSBaseClassName(className);
    // A stencil sizes its root from DEFAULT_CONTENT_SIZE and has no keyboard handling. It also
    // gets contentSize/sizeToFitContentHeight and finds its navigation controller through
    // containerViewController.
    run.isStencil = QBTFragmentIsStencil(screen);
    run.flowIsHorizontal = screen->layoutIsHorizontal();
    run.generatesDataSheetMethods = screen->generatesDataSheetMethods();
    const auto* menu = dynamic_cast<const QBTMenuFormatting*>(screen);
    // menuFormat 3 takes the custom-tab path: a tab container, its layout block and the
    // transitioning template.
    const bool isCustomTab = menu && menu->menuFormat() == 3;
    // menuFormat 1 takes the drawer path: a delegate protocol, a delegate property and a
    // dispatch_once shared instance.
    const bool isDrawer = menu && menu->menuFormat() == 1;
    const QString baseName = run.baseName;
    const QString classPrefix = exporter->classPrefix();

    // 2. Linked and nested screens.
    QSet<QBTFragment*> linked;
    // Gathers linked and nested screens into one set. Their class names become #import lines in
    // the header.
    screen->addLinkedFragmentsInSelfAndClips(clips, linked);
    linked.unite(screen->nestedFragments());
    QStringList linkedClassNames;
    // Screens without a class name are skipped and names are kept unique. Sorting gives a fixed
    // import order, since QSet iteration order is not fixed.
    for (QBTFragment* other : linked) {
        const QString name = exporter->classNameForFragment(other);
        if (!name.isEmpty() && !linkedClassNames.contains(name))
            linkedClassNames.append(name);
    }
    std::sort(linkedClassNames.begin(), linkedClassNames.end());

    // 3. Names and the screen's context.
    QList<ZWObjectPtr> objects(clips.begin(), clips.end());
    // The returned map has var names as keys and the elements as values; the link pass below
    // searches it by value.
    const std::shared_ptr<ZWOrderedMap> varNames = _assignVarNamesToClips(objects, screen, *exporter);
    run.clipsByVarName = varNames;
    const ZWObjectPtr contextObject = screen->shared_from_this();
    // From here until exitContentsExportForProjectObject, every path leaves the context. The catch
    // below closes it before rethrowing, and the normal path closes it right after the try.
    exporter->enterContentsExportForProjectObject(contextObject, varNames);
    exporter->setBaseScreenFormatForExport(6);

    // 4. The formats of the app.
    const auto root = std::dynamic_pointer_cast<QBTAppPatchRootNode>(exporter->rootNode());
    // With no root node, the app counts as portrait only, without landscape or tablet layouts.
    const bool appPortrait = root ? root->supportsPortraitLayouts() : true;
    const bool appLandscape = root ? root->supportsLandscapeLayouts() : false;
    run.formats = iosFormatsForLayouts(appPortrait, appLandscape, root && root->supportsTabletLayouts());

    // Filled by the layout pass; run.layout points at this local for the rest of the call.
    QBTIOSLayoutTables layout;
    QList<QVariantMap> descriptions;
    QList<QBTClipBaseElementPtr> describedClips;
    qint64 inFlowCount = 0;
    // Counts descriptions that contribute to the flow; with zero, in-flow elements go to rootView
    // instead of layoutContentView.
    qint64 contributorCount = 0;
    qint64 dataCollectionCount = 0;
    std::set<QString> classImports;
    std::shared_ptr<ZWOrderedMap> coalescedMethods;
    std::shared_ptr<ZWOrderedMap> coalescedImports;
    std::shared_ptr<ZWOrderedMap> coalescedDecls;
    // Any exception in the context is caught only to close the context, then rethrown.
    try {
        // 5. and 6. The layout pass, with the content writer's layout texts around it.
        if (m_content)
            m_content->willCollectLayoutFrames(run, clips);
        // didCollectLayoutFrames is called exactly once after willCollectLayoutFrames, whether the
        // pass returns or throws.
        try {
            layout = collectLayoutFramesForClips(clips, *varNames, run.formats, *screen, nullptr, nullptr, *exporter);
        } catch (...) {
            if (m_content)
                m_content->didCollectLayoutFrames(run, clips);
            throw;
        }
        if (m_content)
            m_content->didCollectLayoutFrames(run, clips);
        // Valid only for this call, since both run and layout are locals.
        run.layout = &layout;
        run.scale = exporter->fragmentPatchPixelsToDeviceUnitsScale();

        // 7. The descriptions, in element order.
        for (const QBTClipBaseElementPtr& clip : clips) {
            // Elements are skipped when there is no content writer or no var name. A null var name
            // (not merely empty) means the element got no name in step 3.
            if (!clip || !m_content)
                continue;
            const QString varName = exporter->varNameForWrittenClip(clip.get());
            if (varName.isNull())
                continue;
            std::set<QString> imports;
            // The content writer gets the element's frames, flow offsets and associated data for
            // every format in run.formats. It adds to imports any class names the description
            // needs.
            std::optional<QVariantMap> description = m_content->makeIOSViewDescForClip(
                run, clip, varName, baseName, layout.framesOfClip(clip.get()), layout.flowOffsetsOfClip(clip.get()),
                layout.associatedDatasOfClip(clip.get()), &imports);
            // A missing or empty description drops the element, so it gets no view, property or
            // code.
            if (!description || description->isEmpty())
                continue;
            // Makes every stored description carry its var name even when the content writer left
            // it out.
            if (!description->contains(kVarName))
                description->insert(kVarName, varName);
            // descriptions and describedClips are appended together and stay index-aligned; the
            // nav-bar and loadView loops pair them by index.
            descriptions.append(*description);
            describedClips.append(clip);
            if (boolOf(*description, kIsInLayoutFlow))
                ++inFlowCount;
            if (boolOf(*description, kContributesToLayoutFlow))
                ++contributorCount;
            if (!textOf(*description, kDataCollectionTypeId).isEmpty())
                ++dataCollectionCount;
            classImports.insert(imports.begin(), imports.end());
            m_content->didDescribeClip(run, clip, varName, *description);
        }

        // The screens nested by described elements join the imported screens (their controllers are
        // held in properties of this class).
        for (const QVariantMap& d : descriptions) {
            // Nested screens' controllers become properties of this class, so their headers must
            // be imported as well.
            if (const std::shared_ptr<QBTFragment> nested = nestedFragmentOf(d)) {
                const QString name = exporter->classNameForFragment(nested.get());
                if (!name.isEmpty() && !linkedClassNames.contains(name))
                    linkedClassNames.append(name);
            }
        }
        // Sorted again because the loop above may append after the first sort.
        std::sort(linkedClassNames.begin(), linkedClassNames.end());

        // 8. What element hooks handed over for the screen's class.
        coalescedMethods = exporter->_methodsWrittenInExportForProjectObject(screen);
        coalescedImports = exporter->_importsWrittenInExportForProjectObject(screen);
        coalescedDecls = exporter->_privateHeaderDeclsWrittenInExportForProjectObject(screen);
    } catch (...) {
        exporter->exitContentsExportForProjectObject(contextObject);
        throw;
    }
    exporter->exitContentsExportForProjectObject(contextObject);

    const double scale = run.scale;
    // A flow needs both kinds of element. For example, three in-flow elements with no contributor
    // give no flow, and no layoutContentView unless the screen scrolls.
    const bool hasLayoutFlow = inFlowCount > 0 && contributorCount > 0;
    const QString tappableClass = baseName + QStringLiteral("_TappableBackgroundView");

    // 9. Scrolling.
    const double extent4 = layout.extents.value(4, 0);
    // A missing extent for key 4 reads as 0, so it never counts as tall. A portrait-only vertical
    // screen with extent 1000 exceeds 960 and scrolls; a horizontal one scrolls beyond 640.
    const bool tallPortrait = screen->supportsPortraitLayouts() && !screen->supportsLandscapeLayouts() &&
                              extent4 > (run.flowIsHorizontal ? 640 : 960);
    const QList<QBTScreenGuidePtr> scrollGuides = screen->scrollTriggerGuides();
    // Scrolling comes from a layout flow, any scroll-trigger guide, or a tall portrait-only
    // screen.
    const bool scrolls = hasLayoutFlow || !scrollGuides.isEmpty() || tallPortrait;
    run.scrolls = scrolls;
    // Empty when not scrolling; it is only used in branches guarded by scrolls.
    const QString scrollClassName = scrolls ? baseName + QStringLiteral("ScrollView") : QString();
    const QString scrollVar = QStringLiteral("scrollView");

    // 10. The drawer protocol.
    QString drawerProtocol;
    // The protocol <baseName>Delegate goes in the header before @interface. The drawer's delegate
    // property is typed with it.
    if (isDrawer)
        drawerProtocol = ZWFormat(
            QStringLiteral("@protocol %@Delegate <NSObject>\n@optional\n- (void)drawer:(id)drawer "
                           "shouldPresentViewControllerOfClass:(Class)viewCtrlCls animated:(BOOL)animated "
                           "transitionStyle:(UIModalTransitionStyle)transitionStyle pageIndex:(NSInteger)pageIndex "
                           "addToNav:(BOOL)addToNav addOnTopOfNavStack:(BOOL)addOnTopOfNavStack;\n- (void)drawer:(id)drawer "
                           "shouldDismissViewControllerAnimated:(BOOL)animated;\n@end\n"),
            baseName);

    // 11. Navigation-bar items.
    auto* sequence = dynamic_cast<QBTSequenceFragment*>(screen);
    QSet<QString> navBarItemVarNames;
    const QBTClipBaseElement* backButton = nullptr;
    // Only a sequence screen has nav-bar items. The nav-bar button is the last entry of its track,
    // and a custom back button the last entry of the back-button track.
    if (sequence) {
        const QBTClipBaseElement* button = nullptr;
        if (sequence->hasNavBar() && sequence->hasNavBarButton())
            button = lastClipOf(sequence->navBarButtonTrack());
        if (sequence->allowsBackNavigationInNavBar() && sequence->useCustomNavBarBackButton())
            backButton = lastClipOf(sequence->navBarBackButtonTrack());
        // The matched descriptions become bar button items instead of subviews. Later loops check
        // navBarItemVarNames by var name.
        for (qsizetype i = 0; i < describedClips.size(); ++i) {
            const QBTClipBaseElement* clip = describedClips.at(i).get();
            if (clip && (clip == button || clip == backButton))
                navBarItemVarNames.insert(textOf(descriptions.at(i), kVarName));
        }
    }
    // On a multi-page screen, bar items are set on the parent controller's navigationItem in
    // viewWillAppear: instead of in loadView.
    const bool isMultiPageScreen = [&] {
        const auto* multi = dynamic_cast<const QBTMultiPageScreenExporting*>(screen);
        return multi && multi->exportsAsMultiPageScreen();
    }();

    // 12. The texts.
    ControllerTexts t;
    t.classImports = classImports;
    // The root is the tappable class only when there is no flow and some data collection. With a
    // flow, taps go to the content view instead.
    const QString rootClass = hasLayoutFlow || dataCollectionCount == 0 ? QStringLiteral("UIView") : tappableClass;
    // layoutContentView exists in the generated loadView only when scrolling or when there is a
    // flow.
    const bool hasContentView = scrolls || hasLayoutFlow;
    const QString contentClass = dataCollectionCount > 0 ? tappableClass : QStringLiteral("UIView");

    // loadView 1.–5.
    const QString sizeName = run.isStencil ? QStringLiteral("DEFAULT_CONTENT_SIZE") : QStringLiteral("screenSize");
    // Before iOS 8, the screen bounds do not follow landscape, so the generated code swaps width
    // and height when the status bar is in landscape.
    t.loadView = QStringLiteral("- (void)loadView\n{\n"
                                "    CGSize screenSize = [UIScreen mainScreen].bounds.size;\n"
                                "    if ([[[UIDevice currentDevice] systemVersion] compare:@\"8.0\" options:NSNumericSearch] "
                                "== NSOrderedAscending &&\n"
                                "        UIInterfaceOrientationIsLandscape([UIApplication sharedApplication].statusBarOrientation)) {\n"
                                "        screenSize = CGSizeMake(screenSize.height, screenSize.width);\n"
                                "    }\n");
    // A stencil sizes its root from DEFAULT_CONTENT_SIZE, leaving screenSize unused.
    if (run.isStencil)
        t.loadView += QStringLiteral("    #pragma unused(screenSize)\n");
    t.loadView += ZWFormat(QStringLiteral("    %@ *rootView = [[%@ alloc] initWithFrame:CGRectMake(0, 0, %@.width, %@.height)];\n    \n"),
                           rootClass, rootClass, sizeName, sizeName);
    // Only the tappable class has the viewController property used to forward background taps.
    if (rootClass != QLatin1String("UIView"))
        t.loadView += QStringLiteral("    rootView.viewController = self;\n");
    const auto screenHooks = (screen ? QBTExportWriterFor<QBTFragmentWriterHooks>(*screen, exporter) : nullptr);
    // The screen's own writer hooks may add set-up code for the root view, referred to as
    // "rootView".
    if (const QString custom = screenHooks
            ? screenHooks->customInitForIOSViewWithVarName(QStringLiteral("rootView"), exporter)
            : QString();
        !custom.isEmpty())
        t.loadView += indented(custom, 4);
    t.loadView += ZWFormat(QStringLiteral("    rootView.tintColor = [UIView appearanceWhenContainedIn:[%@ class], nil].tintColor;\n\n"),
                           className);
    t.loadView += QStringLiteral("    rootView.clipsToBounds = YES;\n\n");
    // The flow extent in points; for example, an extent of 1200 units at scale 0.5 gives 600.0 in
    // the CGRectMake.
    const double extentDefault = screen->computedLayoutExtent() * scale;
    if (hasContentView) {
        // A horizontal flow makes the content view as wide as the extent and as tall as the
        // screen. A vertical flow makes it as wide as the root and as tall as the extent.
        if (run.flowIsHorizontal)
            t.loadView += VivuCodeFormat(QStringLiteral("    %@ *layoutContentView = [[%@ alloc] initWithFrame:CGRectMake(0, 0, %.1f, "
                                                  "[UIScreen mainScreen].bounds.size.height)];\n\n"),
                                   contentClass, contentClass, extentDefault);
        else
            t.loadView += VivuCodeFormat(QStringLiteral("    %@ *layoutContentView = [[%@ alloc] initWithFrame:CGRectMake(0, 0, "
                                                  "rootView.bounds.size.width, %.1f)];\n\n"),
                                   contentClass, contentClass, extentDefault);
        if (contentClass != QLatin1String("UIView"))
            t.loadView += QStringLiteral("    layoutContentView.viewController = self;\n");
    }

    // loadView 6.: each description.
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        const QVariantMap& d = descriptions.at(i);
        const QBTClipBaseElement& clip = *describedClips.at(i);
        const QString var = textOf(d, kVarName);
        const QString viewClass = textOf(d, kQBTAppExportKey_ViewClassName);
        // Data-collection views and views asked for as properties are kept as self.<var>; all
        // others are locals of loadView.
        const bool isProperty = !textOf(d, kDataCollectionTypeId).isEmpty() || boolOf(d, kAvailableAsPropertyInClass);
        const std::shared_ptr<QBTFragment> nested = nestedFragmentOf(d);
        const bool hasNested = d.contains(kNestedFragment) && nested;

        // Creates the manager once, with the controller as delegate. Only this first description's
        // location-available code is kept.
        if (boolOf(d, kNeedsCLLocationManager) && !t.hasLocationManager) {
            t.hasLocationManager = true;
            t.loadView += QStringLiteral("    self.locationManager = [[CLLocationManager alloc] init];\n"
                                         "    self.locationManager.delegate = (id)self;\n");
            t.locationAvailable += textOf(d, kCLLocationAvailableCode);
            t.privateProperties += QStringLiteral("@property (nonatomic) CLLocationManager *locationManager;\n");
        }
        if (boolOf(d, kWantsFirstResponder))
            t.firstResponder = QStringLiteral("self.") + var;
        const QRectF baseFrame = d.value(kViewFrameForBaseFormat).toRectF();
        // Each side is scaled and printed with one decimal. For example, base frame (20, 40, 100,
        // 30) at scale 2 gives CGRectMake(40.0, 80.0, 200.0, 60.0).
        const QString frameText = VivuCodeFormat(QStringLiteral("CGRectMake(%.1f, %@, %.1f, %@)"), baseFrame.x() * scale,
                                           VivuCodeFormat(QStringLiteral("%.1f"), baseFrame.y() * scale),
                                           baseFrame.width() * scale, VivuCodeFormat(QStringLiteral("%.1f"), baseFrame.height() * scale));
        // Each such view gets a private <var>DataSheet property of the class <prefix>DataSheet,
        // whose header is imported.
        if (boolOf(d, kHasPrivateDataSheet)) {
            const QString sheetClass = classPrefix + QStringLiteral("DataSheet");
            t.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *%@DataSheet;\n"), sheetClass, var);
            t.classImports.insert(sheetClass);
        }
        // A nested screen's controller is held in vc_<var>. No local view is made for it, so no
        // self.<var> assignment follows.
        if (hasNested) {
            t.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *vc_%@;\n"),
                                            exporter->classNameForFragment(nested.get()), var);
        } else if (boolOf(d, kIsNonVisual)) {
            t.loadView += ZWFormat(QStringLiteral("    %@ *%@ = [[%@ alloc] init];\n"), viewClass, var, viewClass);
        } else if (d.contains(kCustomViewInitializer) && !textOf(d, kCustomViewInitializer).isEmpty()) {
            t.loadView += ZWFormat(QStringLiteral("    %@ *%@ = %@;\n    %@.frame = %@;\n"), viewClass, var,
                                   textOf(d, kCustomViewInitializer), var, frameText);
        } else {
            t.loadView += ZWFormat(QStringLiteral("    %@ *%@ = [[%@ alloc] initWithFrame:%@];\n"), viewClass, var, viewClass,
                                   frameText);
        }
        // Properties are declared in the class extension. Non-nested views are also stored there
        // right after being made.
        if (isProperty) {
            t.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *%@;\n"), viewClass, var);
            if (!hasNested)
                t.loadView += ZWFormat(QStringLiteral("    self.%@ = %@;\n\n"), var, var);
        }
        if (boolOf(d, kTakesActionFromDataSheet))
            t.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) NSString *%@_dataSheetValue;\n"), var);
        t.privateProperties += textOf(d, kAdditionalPrivateProps);
        // Extra set-up code for the view, indented into loadView after its creation.
        if (d.contains(kQBTAppExportKey_ViewInitString))
            t.loadView += indented(textOf(d, kQBTAppExportKey_ViewInitString), 4) + QStringLiteral("\n");

        const QString viewExpression = isProperty ? QStringLiteral("self.") + var : var;
        // Nav-bar items are wrapped in UIBarButtonItems instead of being added as subviews. The
        // custom back button goes left and the nav-bar button goes right.
        if (navBarItemVarNames.contains(var)) {
            const QString item = &clip == backButton ? QStringLiteral("leftBarButtonItem") : QStringLiteral("rightBarButtonItem");
            if (isMultiPageScreen)
                t.willAppear += ZWFormat(QStringLiteral("self.parentViewController.navigationItem.%@ = [[UIBarButtonItem alloc] "
                                                        "initWithCustomView:self.%@];\n"),
                                         item, var);
            else
                t.navigationItems += ZWFormat(QStringLiteral("self.navigationItem.%@ = [[UIBarButtonItem alloc] "
                                                             "initWithCustomView:%@];\n"),
                                              item, viewExpression);
        } else {
            if (!boolOf(d, kIsNonVisual)) {
                if (boolOf(d, kInvisible))
                    t.loadView += ZWFormat(QStringLiteral("    %@.hidden = YES;\n"), viewExpression);
                QString parent = textOf(d, kParentViewVarName);
                // An explicit parent wins. Otherwise an element goes to layoutContentView only if
                // it is in the flow and the screen has a contributor. For example, with two
                // contributors, an in-flow element goes to layoutContentView and a fixed one to
                // rootView.
                if (parent.isEmpty())
                    parent = contributorCount == 0 || !boolOf(d, kIsInLayoutFlow) ? QStringLiteral("rootView")
                                                                                   : QStringLiteral("layoutContentView");
                t.loadView += ZWFormat(QStringLiteral("    [%@ addSubview:%@];\n    \n"), parent, viewExpression);
            }
            // Element repositioning code is collected into repositionElements in element order.
            if (d.contains(kRepositionCode))
                t.layout += textOf(d, kRepositionCode) + QStringLiteral("\n");
            if (hasNested) {
                // A nested stencil gets a layout block that passes its override descriptors. These
                // are taken from _overrideElementLayoutDescriptors under "<element
                // name>_contentOverrides", or from overrides when that key is absent.
                if (QBTFragmentIsStencil(nested.get())) {
                    if (d.contains(kNestedFragmentLayoutDescsCode)) {
                        // A maximum display height is sent only when the nested content has a
                        // positive height. It uses the element's scaled frame height.
                        const QString maxHeight =
                            d.value(kNestedFragmentContentSize).toSizeF().height() > 0
                                ? ZWFormat(QStringLiteral("    [self.vc_%@ setMaxDisplayHeight:%@];\n"), var,
                                           VivuStringFromKMFloatDisplayCoord(baseFrame.height() * scale))
                                : QString();
                        t.layout += ZWFormat(QStringLiteral("// update layout for nested block '%@'\n{\n%@%@    [self.vc_%@ "
                                                            "setOverrideElementLayoutDescriptors:[_overrideElementLayoutDescriptors "
                                                            "objectForKey:@\"%@_contentOverrides\"] ?: overrides];\n}\n\n"),
                                             QBTCommentSafeString(nested->name()),
                                             indented(textOf(d, kNestedFragmentLayoutDescsCode), 4), maxHeight, var,
                                             QBTAppExporter::escapeStringForSourceCode(clip.name()));
                    }
                } else {
                    // A nested screen that is not a stencil is asked to reposition only if its
                    // controller answers repositionElements.
                    t.layout += ZWFormat(QStringLiteral("if ([self.vc_%@ respondsToSelector:@selector(repositionElements)])\n"
                                                        "    [(id)self.vc_%@ repositionElements];\n"),
                                         var, var);
                }
            }
        }
        // Each key present adds its code and a newline to the matching section, in element order.
        const QList<std::pair<QString, QString*>> codeKeys = {
            {QStringLiteral("willAppearCode"), &t.willAppear},       {QStringLiteral("didAppearCode"), &t.didAppear},
            {QStringLiteral("didDisappearCode"), &t.didDisappear},   {QStringLiteral("onScrollCode"), &t.onScroll},
            {QStringLiteral("observeKeyValueCode"), &t.observeKeyValue},
            {QStringLiteral("dataSlotUpdateCode"), &t.dataSlotUpdate},
        };
        for (const auto& [key, collector] : codeKeys) {
            if (d.contains(key))
                *collector += textOf(d, key) + QStringLiteral("\n");
        }
        if (d.contains(kMethods))
            t.methods += textOf(d, kMethods) + QStringLiteral("\n");
    }

    // loadView 7.: properties that link elements.
    for (const QVariantMap& d : descriptions) {
        // For each link, finds the layer of the screen's tiled patch whose tag equals elementId.
        // It then finds that layer's var name and writes self.<var>.<property> = self.<linkedVar>.
        // With no patch, no matching tag or no var name, nothing is written.
        for (const QVariant& entry : d.value(kPropertyDescsForLinkedClips).toList()) {
            const QVariantMap link = entry.toMap();
            const QString property = link.value(QStringLiteral("propertyName")).toString();
            if (property.isEmpty())
                continue;
            const qint64 tag = link.value(QStringLiteral("elementId")).toLongLong();
            QString linkedVar;
            if (const std::shared_ptr<VivuTiledPatch> patch = screen->tiledPatch()) {
                for (const auto& layer : patch->layers()) {
                    if (layer && layer->tag() == tag) {
                        // The scan goes through all keys, so if two keys point to the same layer,
                        // the last one is used.
                        for (const QString& key : varNames->allKeys()) {
                            if (ZWObjectFromVariant(varNames->valueForKey(key)).get() == layer.get())
                                linkedVar = key;
                        }
                        break;
                    }
                }
            }
            if (!linkedVar.isEmpty())
                t.loadView += ZWFormat(QStringLiteral("    self.%@.%@ = self.%@;\n"), textOf(d, kVarName), property, linkedVar);
        }
    }
    // 8. The controller's own navigation items.
    t.loadView += indented(t.navigationItems, 4);

    // 9. The scroll view.
    if (scrolls) {
        // The scroll subclass file is written first, from the same descriptions; if it fails, its
        // error is returned and no controller file is written.
        if (!_writeScrollViewSubclassNamed(scrollClassName, descriptions, !t.onScroll.isEmpty(), *exporter, error))
            return false;
        // The scroll view fills the root and resizes with it. It takes layoutContentView's size as
        // its content size, and iOS 11 inset adjustment is turned off.
        t.loadView += ZWFormat(QStringLiteral("     %@ *%@ = [[%@ alloc] initWithFrame:rootView.bounds];\n"
                                              "     %@.autoresizingMask = UIViewAutoresizingFlexibleWidth | "
                                              "UIViewAutoresizingFlexibleHeight;\n"
                                              "     %@.contentSize = layoutContentView.frame.size;\n"
                                              "     if (@available(iOS 11.0, *)) {\n"
                                              "         %@.contentInsetAdjustmentBehavior = "
                                              "UIScrollViewContentInsetAdjustmentNever;\n     }\n"
                                              "     [%@ addSubview:layoutContentView];\n\n"),
                               scrollClassName, scrollVar, scrollClassName, scrollVar, scrollVar, scrollVar, scrollVar);
        // Hands each in-flow view to the scroll view under the same name, using self.<var> for
        // views held as properties.
        for (const QVariantMap& d : descriptions) {
            if (!boolOf(d, kIsInLayoutFlow))
                continue;
            const QString var = textOf(d, kVarName);
            const bool isProperty = !textOf(d, kDataCollectionTypeId).isEmpty() || boolOf(d, kAvailableAsPropertyInClass);
            t.loadView += ZWFormat(QStringLiteral("     %@.%@ = %@;\n"), scrollVar, var,
                                   isProperty ? QStringLiteral("self.") + var : var);
        }
        // The controller becomes the scroll view's delegate on appearing only when some element
        // has on-scroll code.
        if (!t.onScroll.isEmpty())
            t.willAppear += ZWFormat(QStringLiteral("self.%@.delegate = (id)self;\n"), scrollVar);
        t.privateProperties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *scrollView;\n"), scrollClassName);
    }
    // Counts the descriptions before the first in-flow one, leaving out nav-bar items. For
    // example, [background, navButton, title in flow] gives 1, so the scroll or content view is
    // inserted just above the background.
    qint64 firstFlowIndex = 0;
    for (const QVariantMap& d : descriptions) {
        if (boolOf(d, kIsInLayoutFlow))
            break;
        if (!navBarItemVarNames.contains(textOf(d, kVarName)))
            ++firstFlowIndex;
    }
    if (scrolls)
        t.loadView += ZWFormat(QStringLiteral("    [rootView insertSubview:scrollView atIndex:%ld];\n    self.scrollView = scrollView;\n\n"),
                               firstFlowIndex);
    else if (hasLayoutFlow)
        t.loadView += ZWFormat(QStringLiteral("    [rootView insertSubview:layoutContentView atIndex:%ld];\n"), firstFlowIndex);

    // 10. Keyboard observers.
    if (!run.isStencil) {
        // Keyboard observers are added on appearing. viewDidDisappear: removes every observer for
        // self. The two properties hold the keyboard size and the scroll offset used by the
        // keyboard template.
        t.didAppear += indented(QStringLiteral("[[NSNotificationCenter defaultCenter] addObserver:self "
                                               "selector:@selector(keyboardDidShow:) name:UIKeyboardDidShowNotification "
                                               "object:nil];\n[[NSNotificationCenter defaultCenter] addObserver:self "
                                               "selector:@selector(keyboardWillHide:) name:UIKeyboardWillHideNotification "
                                               "object:nil];\n"),
                                4);
        t.privateProperties += QStringLiteral("@property (nonatomic) CGSize visibleKeyboardSize;\n"
                                              "@property (nonatomic) CGPoint originalScrollContentOffset;\n");
    }
    if (!t.firstResponder.isEmpty())
        t.didAppear += ZWFormat(QStringLiteral("\n    [%@ becomeFirstResponder];\n"), t.firstResponder);

    // The data-bound sections (the screen's context is closed).
    QBTIOSViewControllerDataSections sections;
    // 13. Drawers of the project (before the sections learn whether there is layout code).
    bool drawerDeclared = false;
    // Every other drawer-format menu screen in the same graph gets a repositioning block. The
    // block runs only when that drawer's view is inside this view's superview. "id drawer" is
    // declared once before the first block.
    if (const TBNMutablePatch* graph = screen->owner()) {
        for (const TBNNodePtr& node : graph->allNodes()) {
            const auto* drawer = dynamic_cast<const QBTMenuFragment*>(node.get());
            if (!drawer || drawer == screen || drawer->menuFormat() != 1)
                continue;
            const QString drawerClass = exporter->classNameForFragment(drawer);
            if (drawerClass.isEmpty())
                continue;
            if (!drawerDeclared)
                t.layout += QStringLiteral("id drawer;\n");
            drawerDeclared = true;
            t.layout += ZWFormat(QStringLiteral("drawer = [%@ sharedViewController];\nif ([[drawer view] superview] && "
                                                "[[drawer view] isDescendantOfView:self.view.superview]) {\n"
                                                "    [drawer repositionElements];\n}\n"),
                                 drawerClass);
            t.classImports.insert(drawerClass);
        }
    }
    // 12. A custom tab's container (its layout block joins the layout text).
    QString customTabLoadView;
    if (isCustomTab) {
        // The tab container fills the root and resizes with it. It is appended to loadView after
        // the data sections' content code.
        customTabLoadView = QStringLiteral("    UIView *tabContainer = [[UIView alloc] initWithFrame:rootView.bounds];\n"
                                           "    tabContainer.autoresizingMask = UIViewAutoresizingFlexibleWidth | "
                                           "UIViewAutoresizingFlexibleHeight;\n    [rootView addSubview:tabContainer];\n"
                                           "    self.tabContainer = tabContainer;\n    \n");
        t.privateProperties += QStringLiteral("@property (nonatomic) UIView *tabContainer;\n@property (nonatomic) BOOL "
                                              "transitioningIn;\n@property (nonatomic) UIView *containerView;\n");
        const double contentHeight = menu ? static_cast<const QBTMenuFragment*>(screen)->contentSizeInPoints().height() : 0;
        // The container starts below the tab bar height, which is rounded to whole pixels and
        // halved. For example, a product of 97.6 becomes 98, giving 49.0.
        t.layout += VivuCodeFormat(QStringLiteral("{\n    const CGFloat tabBarH = %.1f;\n    CGRect frame;\n    frame = self.view.bounds;\n"
                                            "    frame.origin.y += tabBarH;\n    frame.size.height -= tabBarH;\n"
                                            "    self.tabContainer.frame = frame;\n}\n\n"),
                             std::round(QBTMobileScreenFormatPixelsPerPoint(5) * contentHeight) * 0.5);
    }
    // Set after the drawer and custom-tab blocks have been added to the layout text. Layout text
    // added after this line is not seen by the data sections.
    run.hasLayoutCode = !t.layout.isEmpty();
    if (m_content) {
        ZWError cause;
        // A failure is recorded as the exporter's run error and copied into error, and the export
        // stops before any file is written.
        if (!m_content->writeDataSections(run, descriptions, &sections, &cause)) {
            exporter->recordRunError(cause);
            return ZWError::set(error, cause);
        }
    }
    t.privateProperties += sections.privateProperties;
    t.classImports.insert(sections.implementationClassImports.begin(), sections.implementationClassImports.end());
    t.didDisappear += sections.didDisappearCode;

    // 11. and 12. in loadView.
    if (!sections.loadViewContentCode.isEmpty())
        t.loadView += indented(QStringLiteral("\n") + sections.loadViewContentCode + QStringLiteral("\n"), 4);
    // Added after the data content so the tab container is added to the root after the data views.
    t.loadView += customTabLoadView;

    // 14. Layout on appearing.
    QString willAppear = t.willAppear + sections.willAppearCode;
    // With layout code, the prefix and a repositionElements call come first, then a blank line and
    // the collected appear code. For example, "a;" becomes prefix + "[self
    // repositionElements];\n\na;".
    if (!t.layout.isEmpty())
        willAppear = sections.willAppearPrefixCode + QStringLiteral("[self repositionElements];\n") +
                     (willAppear.isEmpty() ? QString() : QStringLiteral("\n")) + willAppear;
    // 15. The navigation bar.
    const bool isGate = screen->classInfo().isSubclassOf(QStringLiteral("QBTGateFragment"));
    // A gate always hides the navigation bar. A sequence hides it only when the screen has no nav
    // bar.
    if (isGate || sequence)
        willAppear += ZWFormat(QStringLiteral("\nUINavigationController *nav = [self parentNavigationController];\n"
                                              "nav.navigationBarHidden = %@;\n"),
                               yesNo(isGate || !screen->hasNavBar()));
    // 16. The title.
    if (sequence && sequence->hasTitleInNavBar())
        t.loadView += ZWFormat(QStringLiteral("    \n    self.navigationItem.title = @\"%@\";\n    \n"),
                               QBTAppExporter::escapeStringForSourceCode(screen->name()));
    // 17. and 18.
    t.loadView += QStringLiteral("    \n    self.dataSheetUpdatedElems = [NSMutableSet set];\n");
    // The data code runs after dataSheetUpdatedElems is created.
    t.loadView += sections.loadViewDataCode;
    t.loadView += QStringLiteral("    \n    self.automaticallyAdjustsScrollViewInsets = NO;\n");
    // loadView calls viewDidLoad itself after setting self.view.
    t.loadView += QStringLiteral("    \n    self.view = rootView;\n    [self viewDidLoad];\n");
    // Screens that generate data-sheet methods lay themselves out once before first showing.
    if (run.generatesDataSheetMethods)
        t.loadView += QStringLiteral("    \n    // precalculate layout\n    [self repositionElements];\n");
    t.loadView += QStringLiteral("}\n\n");

    // --- templates
    const QString utilTemplate = exporter->readCodeTemplate(QStringLiteral("ios_viewcontroller_util_methods"));
    // Templates that are not needed are empty strings, not null, so the null checks below flag
    // only templates that could not be read.
    const QString keyboardTemplate = run.isStencil ? QString(QLatin1String(""))
                                                   : exporter->readCodeTemplate(QStringLiteral("ios_keyboardnotifs_in_scroll"));
    const QString repositionHeader = exporter->readCodeTemplate(QStringLiteral("ios_repositionelements_header"));
    const QString repositionTemplate = exporter->readCodeTemplate(QStringLiteral("ios_repositionelements_in_viewctrl"));
    const QString customTabsTemplate = isCustomTab ? exporter->readCodeTemplate(QStringLiteral("ios_customtabs_transitioning"))
                                                   : QString(QLatin1String(""));
    if (utilTemplate.isNull() || keyboardTemplate.isNull() || repositionHeader.isNull() || repositionTemplate.isNull() ||
        customTabsTemplate.isNull()) {
        // The exporter's own run error is used when there is one; otherwise a generic template
        // error is used.
        const ZWError cause = exporter->hasRunError()
                                  ? exporter->runError()
                                  : ZWError(kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                                            QStringLiteral("A template of the view controller could not be read."));
        return ZWError::set(error, cause);
    }

    const QString headerComment = ZWFormat(QStringLiteral("/*\n%@*/\n\n"), exporter->_headerCommentText());

    // --- the header
    QString header = headerComment;
    // UIKit is always imported. std::set sorts the view imports and removes duplicates.
    std::set<QString> headImports = {QStringLiteral("<UIKit/UIKit.h>")};
    for (const QVariantMap& d : descriptions) {
        for (const QString& import : d.value(kQBTAppExportKey_ViewObjCImports).toStringList())
            headImports.insert(import);
    }
    for (const QString& import : headImports)
        header += ZWFormat(QStringLiteral("#import %@\n"), import);
    // Filled at the end of the header with the data-sheet class imports, which are known only
    // after the data sections are written.
    header += QStringLiteral("{{HEAD_IMPORTS}}\n");
    for (const QString& name : linkedClassNames)
        header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), name);
    for (const QVariantMap& d : descriptions) {
        if (boolOf(d, kIsCustomClass))
            header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), textOf(d, kQBTAppExportKey_ViewClassName));
    }
    if (scrolls)
        header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), scrollClassName);
    if (isDrawer)
        header += ZWFormat(QStringLiteral("\n%@\n\n"), drawerProtocol);
    header += ZWFormat(QStringLiteral("\n@interface %@ : UIViewController\n\n"), className);
    if (isDrawer) {
        header += ZWFormat(QStringLiteral("+ (%@ *)sharedViewController;\n\n"), className);
        header += ZWFormat(QStringLiteral("@property (nonatomic) id <%@Delegate> delegate;\n\n"), baseName);
    }
    header += QStringLiteral("@property (nonatomic) NSDictionary *overrideElementLayoutDescriptors;\n"
                             "@property (nonatomic) CGFloat maxDisplayHeight;\n@property (nonatomic) CGFloat layoutYOffset;\n\n");
    if (run.isStencil)
        header += QStringLiteral("@property (nonatomic, readonly) CGSize contentSize;\n\n- (void)sizeToFitContentHeight;\n\n");
    // The public declarations of the data sections come first, then the weak
    // containerViewController property that a stencil's navigation lookup walks.
    header += ZWFormat(QStringLiteral("%@\n@end\n"),
                       sections.publicDeclarations +
                           QStringLiteral("\n@property (nonatomic, weak) UIViewController *containerViewController;\n"));
    // Cell class interfaces follow the controller's @end.
    header += sections.cellClassInterfaces;
    QStringList sheetImports = sections.headerDataSheetClassImports;
    // Sorted, then duplicates removed, so each sheet header is imported once in a fixed order.
    sheetImports.sort();
    sheetImports.removeDuplicates();
    QString headImportsText;
    for (const QString& name : sheetImports)
        headImportsText += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), name);
    replaceFirst(header, QStringLiteral("{{HEAD_IMPORTS}}"), headImportsText);

    // --- the implementation
    QString impl = headerComment + ZWFormat(QStringLiteral("#import \"%@.h\"\n{{IMPL_IMPORTS}}\n"), className);
    // A stencil's default size is its content size in points converted to pixels, rounded to whole
    // pixels, then multiplied by the scale.
    if (run.isStencil) {
        const auto* sized = dynamic_cast<const QBTStencilContentSizing*>(screen);
        const QSizeF points = sized ? sized->contentSizeInPoints() : QSizeF();
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(5);
        impl += VivuCodeFormat(QStringLiteral("static const CGSize DEFAULT_CONTENT_SIZE = {%.1f, %.1f};\n\n"),
                         std::round(points.width() * ppp) * scale, std::round(points.height() * ppp) * scale);
    }
    impl += ZWFormat(QStringLiteral("@interface %@ ()\n{{IMPL_PRIVATE_PROPERTIES}}@end\n\n"), className);
    // The tappable view forwards any touch to backgroundClicked:. Its declaration goes into the
    // private section, which is still inserted into the placeholder after this point.
    if (dataCollectionCount > 0) {
        impl += ZWFormat(QStringLiteral("@interface %@ : UIView\n@property (nonatomic, weak) %@ *viewController;\n@end\n\n"
                                        "@implementation %@\n\n- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event\n"
                                        "{\n    [self.viewController backgroundClicked:self];\n}\n\n@end\n\n"),
                         tappableClass, className, tappableClass);
        t.privateProperties += QStringLiteral("- (void)backgroundClicked:(id)sender;\n");
    }
    impl += ZWFormat(QStringLiteral("@implementation %@\n\n"), className);
    // A drawer is a single instance made once with dispatch_once.
    if (isDrawer)
        impl += ZWFormat(QStringLiteral("+ (%@ *)sharedViewController\n{\n    static id s_ctrl = nil;\n    static dispatch_once_t "
                                        "onceToken;\n    dispatch_once(&onceToken, ^{\n        s_ctrl = [[[self class] alloc] "
                                        "initWithNibName:nil bundle:nil];\n    });\n    return s_ctrl;\n}\n"),
                         className);
    impl += QStringLiteral("- (id)initWithNibName:(NSString *)nibNameOrNil bundle:(NSBundle *)nibBundleOrNil\n{\n"
                           "    self = [super initWithNibName:nibNameOrNil bundle:nibBundleOrNil];\n    if (self) {\n    }\n"
                           "    return self;\n}\n\n");
    impl += t.loadView;
    impl += sections.deallocAndNotificationMethods;
    // Without a root node, the default (dark) status bar text is used.
    const bool whiteStatusBar = root && root->useWhiteTextInStatusBar();
    impl += ZWFormat(QStringLiteral("- (UIStatusBarStyle)preferredStatusBarStyle\n{\n    return %@;\n}\n\n"),
                     whiteStatusBar ? QStringLiteral("UIStatusBarStyleLightContent") : QStringLiteral("UIStatusBarStyleDefault"));
    impl += ZWFormat(QStringLiteral("- (BOOL)prefersStatusBarHidden\n{\n    return %@;\n}\n\n"), yesNo(screen->disablesStatusBar()));
    // Both orientations give All, portrait only gives Portrait, and any other case gives
    // Landscape.
    const QString mask = screen->supportsPortraitLayouts() && screen->supportsLandscapeLayouts()
                             ? QStringLiteral("UIInterfaceOrientationMaskAll")
                         : screen->supportsPortraitLayouts() ? QStringLiteral("UIInterfaceOrientationMaskPortrait")
                                                             : QStringLiteral("UIInterfaceOrientationMaskLandscape");
    impl += ZWFormat(QStringLiteral("- (BOOL)shouldAutorotate\n{\n    return YES;\n}\n\n#ifdef __IPHONE_9_0\n"
                                    "- (UIInterfaceOrientationMask)supportedInterfaceOrientations\n#else\n"
                                    "- (NSUInteger)supportedInterfaceOrientations\n#endif\n{\n    return %@;\n}\n\n"),
                     mask);
    impl += sections.observingMethods;
    // A stencil climbs the containerViewController chain to the topmost container and takes that
    // container's parent. Other controllers take their own parent.
    const QString getNav = run.isStencil
                               ? QStringLiteral("id vc = self;\nwhile ([vc respondsToSelector:@selector(containerViewController)]) {\n"
                                                "    id container = [vc containerViewController];\n    if (!container) break;\n"
                                                "    vc = container;\n}\nUINavigationController *nav = (id)[vc parentViewController];\n")
                               : QStringLiteral("UINavigationController *nav = (id)self.parentViewController;\n");
    impl += QBTAppExporter::fillCodeTemplate(utilTemplate, {{QStringLiteral("{{GETNAV}}"), indented(getNav, 4)}});

    // 15. viewWillAppear:, viewDidDisappear:, viewDidAppear:
    impl += ZWFormat(QStringLiteral("\n- (void)viewWillAppear:(BOOL)animated\n{\n%@}\n\n"), indented(willAppear, 4));
    // The data sections' disappear code runs first. All notification observers are then removed,
    // and any direct subview whose delegate is this controller has it cleared.
    impl += QStringLiteral("- (void)viewDidDisappear:(BOOL)animated\n{\n") + indented(t.didDisappear, 4) +
            QStringLiteral("    [[NSNotificationCenter defaultCenter] removeObserver:self];\n    \n"
                           "    for (id view in [self.view subviews]) {\n"
                           "        if ([view respondsToSelector:@selector(setDelegate:)] && [view "
                           "respondsToSelector:@selector(delegate)] && [view delegate] == (id)self)\n"
                           "            [view setDelegate:nil];\n    }\n}\n\n");
    const QString screenDidAppear =
        screenHooks ? screenHooks->writeIOSViewDidAppearCodeWithExporter(exporter) : QString();
    // viewDidAppear: is written only when the elements or the screen hooks give code for it.
    if (!t.didAppear.isEmpty() || !screenDidAppear.isEmpty())
        impl += QStringLiteral("- (void)viewDidAppear:(BOOL)animated\n{\n") + t.didAppear + indented(screenDidAppear, 4) +
                QStringLiteral("}\n\n");

    // 16. The on-scroll method.
    if (!t.onScroll.isEmpty()) {
        // scrollMaxPos is the scaled flow extent minus the view height. For example, 600.0 with a
        // 480-point view gives 120.
        QString body = VivuCodeFormat(QStringLiteral("    CGFloat scrollMaxPos = %.1f - self.view.frame.size.height;\n\n"), extentDefault);
        const QStringList guideNames = QBTScrollTriggerGuideCodeNames(*screen);
        // Each scroll-trigger guide gets a <name>Pos variable with its scaled position in the
        // screen's default format, for the on-scroll code to compare against.
        for (qsizetype i = 0; i < scrollGuides.size(); ++i)
            body += ZWFormat(QStringLiteral("    CGFloat %@Pos = %@;\n\n"), guideNames.value(i),
                             VivuStringFromKMFloat(scrollGuides.at(i)->computedPositionForScreenFormat(screen->defaultScreenFormat()) *
                                                   scale));
        impl += QStringLiteral("- (void)scrollView:(UIScrollView *)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds "
                               "to:(CGRect)newBounds\n{\n") +
                body + t.onScroll + QStringLiteral("}\n\n");
    }
    // 17. Data collection.
    if (dataCollectionCount > 0)
        impl += QStringLiteral("- (void)backgroundClicked:(id)sender\n{\n    [self.view endEditing:NO];\n}\n\n"
                               "- (void)hideKeyboard:(id)sender\n{\n    [self.view endEditing:NO];\n}\n\n"
                               "- (BOOL)textView:(UITextView *)textView shouldChangeTextInRange:(NSRange)range "
                               "replacementText:(NSString *)text\n{\n    return YES;\n}\n");
    // 18. Keyboard handling.
    if (!run.isStencil)
        impl += QBTAppExporter::fillCodeTemplate(
            keyboardTemplate,
            {{QStringLiteral("{{SCROLLVIEW_SETUP}}"),
              scrolls ? indented(ZWFormat(QStringLiteral("scroll = (id)self.%@;\nrootView = [scroll.subviews objectAtIndex:0];\n"),
                                          scrollVar),
                                 4)
                      : QString(QLatin1String(""))}});
    // 19. Location.
    if (t.hasLocationManager)
        impl += ZWFormat(QStringLiteral("- (void)locationManager:(CLLocationManager *)manager "
                                        "didChangeAuthorizationStatus:(CLAuthorizationStatus)status\n{\n"
                                        "    if (status >= kCLAuthorizationStatusAuthorized) {\n"
                                        "        [self.locationManager startUpdatingLocation];\n%@    }\n}\n\n"),
                         indented(t.locationAvailable, 8));
    // 20. The elements' methods.
    impl += t.methods;
    // 21. Rotation and overrides.
    impl += QStringLiteral("- (void)didRotateFromInterfaceOrientation:(UIInterfaceOrientation)fromInterfaceOrientation\n{\n"
                           "    [self repositionElements];\n}\n\n"
                           "- (void)willRotateToInterfaceOrientation:(UIInterfaceOrientation)toInterfaceOrientation "
                           "duration:(NSTimeInterval)duration\n{\n"
                           "    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, (int64_t)(duration*0.1 * NSEC_PER_SEC)), "
                           "dispatch_get_main_queue(), ^{\n        [self repositionElements];\n    });\n}\n\n"
                           "- (void)setOverrideElementLayoutDescriptors:(NSDictionary *)d\n{\n"
                           "    _overrideElementLayoutDescriptors = d;\n    [self repositionElements];\n}\n\n");
    // 22. repositionElements.
    bool statusBarInFlow = false;
    // The flow starts below the status bar only when the first entry of the status bar's container
    // contributes to the flow.
    if (const QBTClipContainerPtr bar = screen->deviceStatusBarClipContainer()) {
        const QList<QBTClipBaseElementPtr> entries = bar->clipsAndGaps();
        statusBarInFlow = !entries.isEmpty() && entries.first() && entries.first()->contributesToLayoutFlow();
    }
    // repositionElements does nothing before the view is loaded. Layout code reads yOff and
    // flowIsHoriz from these two lines.
    QString reposition = ZWFormat(QStringLiteral("- (void)repositionElements\n{\n    if ( !self.isViewLoaded) {\n        return;\n    }\n"
                                                 "    \n    const double yOff = self.layoutYOffset;\n    const BOOL flowIsHoriz = %@;\n"),
                                  yesNo(run.flowIsHorizontal));
    reposition += statusBarInFlow ? QStringLiteral("    CGFloat flowPos = [UIApplication sharedApplication].statusBarFrame.size.height;"
                                                   "  // start right below the status bar.\n")
                                  : QStringLiteral("    CGFloat flowPos = 0.0;\n");
    reposition += repositionHeader;
    // After the layout code has moved flowPos, the content view is resized to flowPos along the
    // flow axis and the scroll view's content size follows it.
    const QString resize = scrolls ? indented(QStringLiteral("// Resize scroll view to match container + flow content size\n"
                                                             "if (self.scrollView.subviews.count > 0) {\n"
                                                             "    UIView *layoutContentView = self.scrollView.subviews[0];\n"
                                                             "    CGRect frame = layoutContentView.frame;\n    if (flowIsHoriz) {\n"
                                                             "        frame.size = CGSizeMake(flowPos, self.scrollView.bounds.size.height);\n"
                                                             "    } else {\n"
                                                             "        frame.size = CGSizeMake(self.scrollView.bounds.size.width, flowPos);\n"
                                                             "    }\n    layoutContentView.frame = frame;\n"
                                                             "    self.scrollView.contentSize = layoutContentView.frame.size;\n}\n"),
                                              4)
                                   : QString();
    // The collected layout code runs before the resize, so flowPos already holds the end of the
    // flow.
    reposition += ZWFormat(QStringLiteral("%@\n%@}\n\n"), indented(t.layout, 4), resize);
    impl += reposition;
    // 23. applyLayout:…
    impl += QBTAppExporter::fillCodeTemplate(
        repositionTemplate,
        {{QStringLiteral("{{DYNAMIC_LAYOUT_INIT}}"),
          indented(QStringLiteral("\nconst BOOL attachedToTop = !isnan(frame.origin.y);\n"
                                  "const BOOL attachedToBottom = [props objectForKey:@\"bottomEdgeOffset\"] != nil;\n"
                                  "CGFloat bottomEdgeOffset = [[props objectForKey:@\"bottomEdgeOffset\"] doubleValue];\n"
                                  "\nif (attachedToTop && attachedToBottom) {\n"
                                  "    // Determine height dynamically if the view is aligned from top and bottom.\n"
                                  "    frame.size.height = self.view.frame.size.height - bottomEdgeOffset - frame.origin.y;\n}\n"
                                  "if ( !attachedToTop && attachedToBottom) {\n"
                                  "    // Aligned from bottom, calculate y-coordinate using the bottom offset.\n"
                                  "    frame.origin.y = self.view.frame.size.height - bottomEdgeOffset - frame.size.height;\n}\n"),
                   4)}});
    // 24. Coalesced methods.
    if (coalescedMethods) {
        // Each method handed over by element hooks is appended in the map's key order.
        for (const QString& key : coalescedMethods->allKeys())
            impl += coalescedMethods->valueForKey(key).toString() + QStringLiteral("\n");
    }
    // 25. and 26.
    impl += customTabsTemplate;
    // List data-source methods come after the custom-tab methods and before the stencil's content
    // size.
    impl += sections.listDataSourceMethods;
    // 27. The stencil's content size.
    if (run.isStencil) {
        impl += QStringLiteral("- (CGSize)contentSize\n{\n    CGSize size = DEFAULT_CONTENT_SIZE;\n");
        // A scrolling stencil reports the larger of its default size and the scroll content size
        // along each axis.
        if (scrolls)
            impl += QStringLiteral("    size.width = MAX(size.width, self.scrollView.contentSize.width);\n"
                                   "    size.height = MAX(size.height, self.scrollView.contentSize.height);\n");
        // sizeToFitContentHeight sets the view's height to contentSize and lays out again.
        impl += QStringLiteral("    return size;\n}\n\n- (void)sizeToFitContentHeight\n{\n    CGRect frame = self.view.frame;\n"
                               "    frame.size.height = self.contentSize.height;\n    self.view.frame = frame;\n"
                               "    [self repositionElements];\n}\n\n");
    }
    // 28. Data-sheet methods.
    impl += sections.dataSheetMethods;
    // 29. The fade mask of fixed texts, once.
    bool hasFixedText = false;
    // The fade-mask method is appended once if any described element is a fixed-text element;
    // QuartzCore is then imported for CAGradientLayer.
    for (const QBTClipBaseElementPtr& clip : describedClips)
        hasFixedText = hasFixedText || clip->classInfo().isSubclassOf(QStringLiteral("QBTFixedTextClip"));
    if (hasFixedText)
        impl += QString::fromUtf8(kFadeMaskMethod);
    // 30.
    impl += QStringLiteral("@end\n");
    // Cell class implementations follow the controller's @end.
    impl += sections.cellClassImplementations;

    // Placeholders.
    QString privateProperties = t.privateProperties + QStringLiteral("@property (nonatomic) NSMutableSet *dataSheetUpdatedElems;\n");
    // Private declarations handed over by element hooks follow the collected properties, in the
    // map's key order.
    if (coalescedDecls) {
        for (const QString& key : coalescedDecls->allKeys())
            privateProperties += coalescedDecls->valueForKey(key).toString() + QStringLiteral("\n");
    }
    // The data-slot access imports come first, then the class headers, QuartzCore, the hook
    // imports sorted by key, and finally the @import modules.
    QString implImports = exporter->_writeImportsForDataSlotAccess();
    for (const QString& name : t.classImports)
        implImports += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), name);
    if (hasFixedText)
        implImports += QStringLiteral("#import <QuartzCore/QuartzCore.h>\n");
    if (coalescedImports) {
        QStringList ids = coalescedImports->allKeys();
        // Sorting the keys gives the hook imports a fixed order.
        std::sort(ids.begin(), ids.end());
        for (const QString& id : ids)
            implImports += coalescedImports->valueForKey(id).toString() + QStringLiteral("\n");
    }
    // std::set removes duplicates and sorts the modules named by all descriptions.
    std::set<QString> modules;
    for (const QVariantMap& d : descriptions) {
        for (const QString& module : d.value(kModuleImports).toStringList())
            modules.insert(module);
    }
    for (const QString& module : modules)
        implImports += ZWFormat(QStringLiteral("@import %@;\n"), module);
    // The placeholders stand before any text of elements, so the first of each is the one to fill.
    replaceFirst(impl, QStringLiteral("{{IMPL_PRIVATE_PROPERTIES}}"), privateProperties);
    // Both placeholders appear near the top of the implementation, before any element text.
    // Filling the first occurrence therefore never changes element code that happens to contain
    // the same text.
    replaceFirst(impl, QStringLiteral("{{IMPL_IMPORTS}}"), implImports);

    // The header is written first; because of &&, the implementation is not written if the header
    // fails.
    return _writeGeneratedFile(*exporter, header, className + QStringLiteral(".h"), screen, error) &&
           _writeGeneratedFile(*exporter, impl, className + QStringLiteral(".m"), screen, error);
}
