/*
 * Exports a sequence screen either as a single page or as a paging container over page classes it
 * writes first. On iOS, each page becomes its own view controller through the shared view
 * controller writer. A UIPageViewController subclass is then assembled here as Objective-C text,
 * with a page indicator from pageIndicatorCode, and written as a .h/.m pair. On Android, the
 * hosting activity is written first, then each page as a fragment, then a tabbed paging fragment
 * listing the page classes. Every page goes through clipsOfPageForExport, which moves the screen
 * to that page and lays it out, so pages are collected and written one at a time.
 */
#include "QBTSequenceFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTLayoutRule.h"
#include "QBTScreenElements.h"
#include "QBTScreenExportSupport.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "VivuNumberFormatting.h"
#include "ZWStringFormat.h"

namespace {

// Edge keys passed to the page marker's priorityRuleForEdge when placing the page indicator.
enum : quint64 { EdgeLeft = 1, EdgeRight = 2, EdgeTop = 3, EdgeBottom = 4 };

// Android counterpart of QBTIOSBaseClassName: it cuts at the first "Fragment", so "HomeFragment"
// and "HomeFragmentTwo" both give "Home", and a name without "Fragment" is kept whole.
QString androidBaseClassName(const QString& className)
{
    const qsizetype at = className.indexOf(QLatin1String("Fragment"));
    return at < 0 ? className : className.left(at);
}

// The page indicator's texts: header properties, view-loading lines, page-change lines, methods.
struct PageIndicatorCode {
    // Replaces the {{NAVCONTROLPROPERTIES}} placeholder in the generated header.
    QString properties;
    // Becomes the whole body of the generated viewDidLoad.
    QString viewLoading;
    // Opens the body of the generated _currentPageChanged:, which runs on every page switch.
    QString pageChange;
    // Appended to the implementation as complete method definitions.
    QString methods;
};

// Declared ahead so exportAsIOSClassNamed can call it. All four texts stay empty for nav types
// other than dots and page number.
PageIndicatorCode pageIndicatorCode(const QBTSequenceFragment& screen, QBTAppExporter* exporter, bool fromSheet, qint64 pages,
                                    const QString& textIndicatorTemplate);

} // namespace

QBTSequenceFragmentExport::QBTSequenceFragmentExport(QBTSequenceFragment& screen)
    : QBTFragmentExport(screen), m_screen(screen)
{
}

// Page view controller names come from the container's base name: "HomeViewController" with page 2
// gives "HomePage2ViewController", and with no page (the single data sheet page)
// "HomePageViewController".
QString QBTSequenceFragmentExport::iosPageClassName(const QString& className, std::optional<qint64> page)
{
    const QString base = QBTIOSBaseClassName(className);
    return page ? ZWFormat(QStringLiteral("%@Page%ldViewController"), base, *page)
                : ZWFormat(QStringLiteral("%@PageViewController"), base);
}

// E.g. "HomeFragment" with page 2 gives "HomePage2Fragment", and with no page "HomePageFragment".
QString QBTSequenceFragmentExport::androidPageClassName(const QString& className, std::optional<qint64> page)
{
    const QString base = androidBaseClassName(className);
    return page ? ZWFormat(QStringLiteral("%@Page%ldFragment"), base, *page) : ZWFormat(QStringLiteral("%@PageFragment"), base);
}

QList<QBTClipBaseElementPtr> QBTSequenceFragmentExport::clipsOfPageForExport(qint64 page, QBTAppExporter* exporter)
{
    // The screen is moved to the page before it is laid out, and both change the screen's state,
    // so each page's clips must be collected right before that page is written. Layout uses the
    // editing format, not the default one.
    m_screen.applyCurrentSequencePositionToSublayers(page);
    m_screen.performClipLayoutForFormat(m_screen.screenFormatInEditing());
    QList<QBTClipBaseElementPtr> clips;
    // Keeps the non-null elements whose own export writer agrees to be exported, in the order
    // exportOrderedClipsForAllTracksAtPosition returns them.
    for (const QBTClipBaseElementPtr& element : m_screen.exportOrderedClipsForAllTracksAtPosition(page)) {
        if (element && QBTElementExportWriter(*element, exporter)->shouldExportWithExporter(exporter))
            clips.append(element);
    }
    return clips;
}

bool QBTSequenceFragmentExport::_exportStorypointAsIOSViewController(qint64 page, const QString& className,
                                                                     bool isMultipage, QBTAppExporter* exporter,
                                                                     ZWError* error)
{
    const QList<QBTClipBaseElementPtr> clips = clipsOfPageForExport(page, exporter);
    // The view controller writer receives the page index as "sequenceIndex", plus the source data
    // sheet when the screen has one.
    QVariantMap associated{{QStringLiteral("sequenceIndex"), page}};
    if (m_screen.sourceDataSheet())
        associated.insert(QStringLiteral("sourceDataSheet"),
                          QVariant::fromValue<ZWObjectPtr>(m_screen.sourceDataSheet()));
    return QBTWriteIOSViewController(m_screen, clips, className, associated, isMultipage, exporter, error);
}

bool QBTSequenceFragmentExport::_exportStorypointAsAndroidFragment(qint64 page, const QString& className,
                                                                   QBTAndroidScreenExportServices& services,
                                                                   QBTAppExporter* exporter, ZWError* error)
{
    const QList<QBTClipBaseElementPtr> clips = clipsOfPageForExport(page, exporter);
    return QBTWriteAndroidFragment(m_screen, services, clips, className, exporter, error);
}

bool QBTSequenceFragmentExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter,
                                                      ZWError* error)
{
    // A screen that is not multi-page is exported as page 0 under the container's own name, with
    // isMultipage false, and no page view controller is written.
    if (!m_screen.exportsAsMultiPageScreen())
        return _exportStorypointAsIOSViewController(0, className, false, exporter, error);

    const QString prefix = QBTIOSClassPrefixOfExporter(exporter);
    const bool fromSheet = m_screen.makesPagesFromDataSheet();
    const QString slotName = m_screen.currentPageDataSlot() ? m_screen.currentPageDataSlot()->name() : QString();
    const QString slotVar = m_screen.currentPageDataSlot() ? exporter->_varNameForDataSlotNamed(slotName) : QString();
    // For a sheet-driven screen this is reset to 1 below, since one page class serves every row.
    qint64 pages = m_screen.durationInClipPoints();

    // The templates first: a page view controller without them would not compile.
    const QString dataSource = exporter->readCodeTemplate(QStringLiteral("ios_pagecontroller_datasource"));
    const quint64 navType = m_screen.pageMarkerNavType();
    // Only the page-number indicator needs the text field template. Other types get a non-null
    // empty string, so the null check below tests only templates that were actually read.
    const QString textIndicator = navType == QBTSequenceNavClip::NavTypePageNumber
                                      ? exporter->readCodeTemplate(QStringLiteral("ios_seq_pageindicator_with_textfield"))
                                      : QString(QLatin1String(""));
    // A null template counts as a failed read. Nothing has been written at this point.
    if (dataSource.isNull() || textIndicator.isNull())
        return QBTFailScreenExport(exporter, m_screen, error, ZWError(), kQBTAppExportTemplateError,
                                   QStringLiteral("reading the page view controller templates"));

    QString imports, properties, inits;
    QStringList pageClasses;
    // Data slot imports are needed only when the screen tracks its current page in a data slot.
    if (m_screen.currentPageDataSlot())
        imports += exporter->_writeImportsForDataSlotAccess();
    // Declared as NSArray but filled with an NSMutableArray; the generated code casts _pages
    // whenever it adds a page.
    properties += QStringLiteral("@property (nonatomic) NSArray *pages;\n");
    inits += QStringLiteral("self.pages = [NSMutableArray array];\n");
    // Sheet-driven: one page class is written for page 0 with isMultipage false, and at runtime it
    // is instantiated once per sheet row.
    if (fromSheet) {
        imports += ZWFormat(QStringLiteral("#import \"%@AppDelegate.h\"\n"), prefix);
        const QString pageClass = iosPageClassName(className, std::nullopt);
        if (!_exportStorypointAsIOSViewController(0, pageClass, false, exporter, error))
            return false;
        pageClasses.append(pageClass);
        pages = 1;
        const QString sheetClass = exporter->classNameForWrittenFragment(m_screen.sourceDataSheet().get());
        // A null class name leaves out both the dataSheet property and its assignment from the app
        // delegate.
        if (!sheetClass.isNull()) {
            properties += ZWFormat(QStringLiteral("@property (nonatomic) %@ *dataSheet;\n"), sheetClass);
            inits += ZWFormat(QStringLiteral("self.dataSheet = [(id)[[UIApplication sharedApplication] delegate] %@];\n"),
                              exporter->varNameForDataSheet(m_screen.sourceDataSheet().get()));
        }
    } else {
        // Otherwise one class is written per clip point: a duration of 3 writes Page0, Page1 and
        // Page2 with isMultipage true. The first failure stops the export with the error already
        // filled.
        for (qint64 i = 0; i < pages; ++i) {
            const QString pageClass = iosPageClassName(className, i);
            if (!_exportStorypointAsIOSViewController(i, pageClass, true, exporter, error))
                return false;
            pageClasses.append(pageClass);
        }
    }

    QString header = QStringLiteral("#import <UIKit/UIKit.h>\n");
    for (const QString& pageClass : std::as_const(pageClasses))
        header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), pageClass);
    // {{NAVCONTROLPROPERTIES}} is a placeholder, filled with the indicator's properties once
    // pageIndicatorCode has run.
    header += ZWFormat(QStringLiteral("\n@interface %@ : UIPageViewController\n\n{{NAVCONTROLPROPERTIES}}@property (nonatomic, weak) "
                                      "UIViewController *containerViewController;\n\n- (void)goToPage:(NSInteger)idx;\n\n@end\n"),
                       className);

    // The class extension adopts the data source and delegate protocols and holds the private
    // properties collected above.
    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n%@\n@interface %@ () <UIPageViewControllerDataSource, "
                                           "UIPageViewControllerDelegate>\n%@@end\n\n@implementation %@\n\n"),
                            className, imports, className, properties, className);
    // initWithNibName:bundle: forwards to init, so both ways of creating the controller get the
    // scroll transition setup.
    impl += QStringLiteral("- (id)initWithNibName:(NSString *)nibNameOrNil bundle:(NSBundle *)nibBundleOrNil\n{\n    return [self init];\n}\n\n");
    // The collected inits are indented 8 spaces to sit inside the generated `if (self)` block.
    impl += ZWFormat(QStringLiteral("- (id)init\n{\n    self = [self initWithTransitionStyle:UIPageViewControllerTransitionStyleScroll\n"
                                    "                   navigationOrientation:UIPageViewControllerNavigationOrientationHorizontal\n"
                                    "                                 options:nil];\n    if (self) {\n        self.delegate = self;\n%@\n"),
                     VivuIndentedString(inits, 8));
    // Without a data source, UIPageViewController offers no swipe between pages, so leaving it
    // unset disables the gesture; goToPage: still switches pages.
    if (!m_screen.pageSwipeGestureDisabled())
        impl += QStringLiteral("        self.dataSource = self;\n");
    if (fromSheet) {
        // Each row gets its own page instance, given the sheet and its row index. The doubled
        // percent signs go through ZWFormat and become the generated NSLog's own specifiers.
        impl += ZWFormat(QStringLiteral("        NSInteger numRows = self.dataSheet.rows.count;\n        for (NSInteger i = 0; i < numRows; i++) {\n"
                                        "            %@ *page = [[%@ alloc] initWithNibName:nil bundle:nil];\n"
                                        "            [(NSMutableArray *)_pages addObject:page];\n            page.dataSheet = self.dataSheet;\n"
                                        "            page.dataSheetRowIndex = i;\n%@        }\n        NSLog(@\"inited %%@ with %%ld pages, "
                                        "datasheet: %%@\", NSStringFromClass(self.class), (long)numRows, self.dataSheet);\n\n"),
                         pageClasses.first(), pageClasses.first(), QString(QLatin1String("")));
    } else {
        // Each page class is instantiated once, linked back through containerViewController and
        // added in page order, so index i of _pages is page i.
        for (qsizetype i = 0; i < pageClasses.size(); ++i)
            impl += ZWFormat(QStringLiteral("        %@ *page%ld = [[%@ alloc] initWithNibName:nil bundle:nil];\n"
                                            "        page%ld.containerViewController = self;\n%@        [(NSMutableArray "
                                            "*)_pages addObject:page%ld];\n\n"),
                             pageClasses[i], qint64(i), pageClasses[i], qint64(i), QString(QLatin1String("")), qint64(i));
    }
    // Shows the first page without animation, when there is one.
    impl += QStringLiteral("        \n        if ([_pages count] > 0) {\n            [self setViewControllers:[_pages subarrayWithRange:NSMakeRange(0, 1)]\n"
                           "                           direction:UIPageViewControllerNavigationDirectionForward\n"
                           "                            animated:NO\n                          completion:NULL];\n        }\n        \n"
                           "        self.automaticallyAdjustsScrollViewInsets = NO;\n");
    // The screen name is escaped because it is embedded in a string literal.
    if (m_screen.hasTitleInNavBar())
        impl += ZWFormat(QStringLiteral("        \n        self.navigationItem.title = @\"%@\";\n"),
                         QBTAppExporter::escapeStringForSourceCode(m_screen.name()));
    // KVO on the app delegate's slot property with the Initial option, so observeValueForKeyPath
    // moves to the slot's page as soon as the observer is added. The dealloc below removes it.
    if (m_screen.currentPageDataSlot())
        impl += ZWFormat(QStringLiteral("        \n        [(%@AppDelegate *)UIApplication.sharedApplication.delegate addObserver:self "
                                        "forKeyPath:@\"%@\" options:NSKeyValueObservingOptionInitial context:NULL];\n"),
                         prefix, slotVar);
    impl += QStringLiteral("    }\n    return self;\n}\n\n");
    impl += ZWFormat(QStringLiteral("- (BOOL)prefersStatusBarHidden\n{\n    return %@;\n}\n\n"),
                     m_screen.disablesStatusBar() ? QStringLiteral("YES") : QStringLiteral("NO"));
    // An expression for the slot's value. It is read in observeValueForKeyPath and assigned in
    // _currentPageChanged:, so page and slot follow each other both ways.
    const QString slotAccess =
        m_screen.currentPageDataSlot() ? exporter->_writeDataAccessForDataSlotNamed(slotName) : QString();
    if (m_screen.currentPageDataSlot()) {
        // removeObserver is wrapped in @try because it throws when the observer is not registered.
        impl += ZWFormat(QStringLiteral("- (void)dealloc\n{\n    @try {\n        [(%@AppDelegate *)UIApplication.sharedApplication.delegate "
                                        "removeObserver:self forKeyPath:@\"%@\" context:NULL];\n    } @catch (NSException *exception) {}\n}\n\n"),
                         prefix, slotVar);
        impl += ZWFormat(QStringLiteral("- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change "
                                        "context:(void *)context\n{\n    if ([keyPath isEqualToString:@\"%@\"]) {\n        NSInteger page = "
                                        "%@.integerValue;\n        [self goToPage:page];\n    }\n}\n\n"),
                         slotVar, slotAccess);
    }
    // Appended as it is: its "%s" and "%ld" belong to the generated code.
    impl += QStringLiteral("- (void)goToPage:(NSInteger)idx\n{\n    if (idx < 0 || idx >= _pages.count) {\n        NSLog(@\"** %s: page index out "
                           "of bounds: %ld\", __func__, (long)idx);\n        return;\n    }\n    if (idx == [_pages indexOfObject:[[self "
                           "viewControllers] lastObject]]) {\n        return;  // page didn't change\n    }\n    [self "
                           "setViewControllers:[_pages subarrayWithRange:NSMakeRange(idx, 1)]\n                   "
                           "direction:UIPageViewControllerNavigationDirectionForward\n                    animated:NO\n                  "
                           "completion:NULL];\n    \n    [self _currentPageChanged:idx];\n}\n\n");
    // The generated code treats the first subview as the scroll view and, inside a navigation
    // controller, clamps a negative vertical offset to zero.
    impl += QStringLiteral("- (void)viewDidAppear:(BOOL)animated\n{\n    [super viewDidAppear:animated];\n    \n    if (self.navigationController) "
                           "{\n        UIScrollView *scrollView = self.view.subviews[0];\n        \n        CGPoint offset = "
                           "scrollView.contentOffset;\n        if (offset.y < 0.0) {\n            offset.y = 0.0;\n            "
                           "scrollView.contentOffset = offset;\n        }\n    }\n}\n\n");

    // Built after every page is written. Its pieces go to four places: methods right here,
    // properties into the header placeholder, viewLoading into viewDidLoad and pageChange into
    // _currentPageChanged:.
    const PageIndicatorCode indicator = pageIndicatorCode(m_screen, exporter, fromSheet, pages, textIndicator);
    impl += indicator.methods;
    header.replace(QStringLiteral("{{NAVCONTROLPROPERTIES}}"), indicator.properties);
    impl += ZWFormat(QStringLiteral("- (void)viewDidLoad\n{\n%@}\n\n"), VivuIndentedString(indicator.viewLoading, 4));
    // The data source template is appended as it was read.
    impl += dataSource;
    // The generated delegate callback passes the page reached by a swipe to _currentPageChanged:,
    // skipping controllers not found in _pages.
    impl += QStringLiteral("\n- (void)pageViewController:(UIPageViewController *)pageViewController\n        didFinishAnimating:(BOOL)finished\n"
                           "   previousViewControllers:(NSArray *)previousViewControllers\n       transitionCompleted:(BOOL)completed\n{\n"
                           "    id vc = [[pageViewController viewControllers] lastObject];\n    NSInteger idx = [_pages indexOfObject:vc];\n"
                           "    if (idx != NSNotFound) {\n        [self _currentPageChanged:idx];\n    }\n}\n\n");
    impl += ZWFormat(QStringLiteral("- (void)_currentPageChanged:(NSInteger)idx\n{\n%@"), VivuIndentedString(indicator.pageChange, 4));
    // After the indicator update, the new index is written back into the slot as a string.
    if (m_screen.currentPageDataSlot())
        impl += ZWFormat(QStringLiteral("    %@ = @(idx).stringValue;\n"), slotAccess);
    impl += QStringLiteral("}\n\n@end\n");

    // Both files are written only after every page class succeeded, and the export then reports
    // success.
    exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_screen);
    exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_screen);
    return true;
}

namespace {

// The page indicator of the page view controller, placed like the designed page markers.
PageIndicatorCode pageIndicatorCode(const QBTSequenceFragment& screen, QBTAppExporter* exporter, bool fromSheet, qint64 pages,
                                    const QString& textIndicatorTemplate)
{
    PageIndicatorCode code;
    // The marker element of the page markers track, or null when it is not a QBTSequenceNavClip.
    // Without a marker the frame is empty and every edge rule is missing, which places the
    // indicator at x 0, y 0 with flexible width.
    const auto marker = std::dynamic_pointer_cast<QBTSequenceNavClip>(QBTElementOfClipContainer(screen.pageMarkersTrack()));
    const quint64 navType = screen.pageMarkerNavType();
    // Other nav types get no indicator code, so the header placeholder is replaced by nothing and
    // viewDidLoad gets an empty body.
    if (navType != QBTSequenceNavClip::NavTypeDots && navType != QBTSequenceNavClip::NavTypePageNumber)
        return code;

    // Sizes scale by s alone, while rule offsets scale by s times the format's pixels per point.
    // With s 0.5 and 2 pixels per point, a 10 offset becomes 10 and a 200 wide frame becomes 100.
    const double s = exporter->fragmentPatchPixelsToDeviceUnitsScale();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen.defaultScreenFormat());
    const QRectF frame = marker ? marker->layoutFrame() : QRectF();
    auto rule = [&](quint64 edge) { return marker ? marker->priorityRuleForEdge(edge) : nullptr; };
    auto offset = [&](const QBTLayoutRulePtr& r) { return VivuStringFromKMFloatDisplayCoord(s * ppp * r->pointOffsetFromConstrainer()); };
    const bool dots = navType == QBTSequenceNavClip::NavTypeDots;
    QString w = VivuStringFromKMFloatDisplayCoord(frame.width() * s);
    // Dots have a fixed height of 40.0; the text field takes the marker's scaled height.
    const QString h = dots ? QStringLiteral("40.0") : VivuStringFromKMFloatDisplayCoord(frame.height() * s);

    QString mask, x, y;
    // A bottom rule pins the indicator to the bottom, with y the view height minus the indicator
    // height. Otherwise it hangs from the top at the top rule's offset, or at 0.
    if (const QBTLayoutRulePtr bottom = rule(EdgeBottom)) {
        mask = QStringLiteral("UIViewAutoresizingFlexibleTopMargin");
        y = ZWFormat(QStringLiteral("self.view.frame.size.height - %@"), h);
    } else {
        mask = QStringLiteral("UIViewAutoresizingFlexibleBottomMargin");
        const QBTLayoutRulePtr top = rule(EdgeTop);
        y = top ? offset(top) : QStringLiteral("0");
    }
    const QBTLayoutRulePtr left = rule(EdgeLeft);
    const QBTLayoutRulePtr right = rule(EdgeRight);
    // Exactly one horizontal rule pins that side; a right rule puts the indicator flush right at
    // view width minus w. Both or neither give x 0 with flexible width, and dots then span the
    // whole view width while the text field keeps its scaled width.
    if (left && !right) {
        mask += QStringLiteral(" | UIViewAutoresizingFlexibleRightMargin");
        x = offset(left);
    } else if (right && !left) {
        mask += QStringLiteral(" | UIViewAutoresizingFlexibleLeftMargin");
        x = ZWFormat(QStringLiteral("self.view.frame.size.width - %@"), w);
    } else {
        mask += QStringLiteral(" | UIViewAutoresizingFlexibleWidth");
        x = QStringLiteral("0");
        if (dots)
            w = QStringLiteral("self.view.frame.size.width");
    }

    if (dots) {
        code.properties = QStringLiteral("@property (nonatomic, strong) UIPageControl *pageControl;\n");
        code.viewLoading = ZWFormat(QStringLiteral("UIPageControl *pageControl = [[UIPageControl alloc] initWithFrame:CGRectMake(%@, %@, %@, %@)];\n"
                                                   "pageControl.autoresizingMask = %@;\n"),
                                    x, y, w, h, mask);
        // A sheet-driven control counts the sheet's rows at runtime; otherwise the page count is
        // written as a constant.
        code.viewLoading += ZWFormat(QStringLiteral("pageControl.numberOfPages = %@;\n"),
                                     fromSheet ? QStringLiteral("self.dataSheet.rows.count") : ZWFormat(QStringLiteral("%ld"), pages));
        // Light dots on dark backgrounds, dark dots otherwise.
        code.viewLoading += screen.usesDarkBackground()
                                ? QStringLiteral("pageControl.pageIndicatorTintColor = [UIColor colorWithWhite:1.0 alpha:0.5];\n"
                                                 "pageControl.currentPageIndicatorTintColor = [UIColor colorWithWhite:1.0 alpha:1.0];\n")
                                : QStringLiteral("pageControl.pageIndicatorTintColor = [UIColor colorWithWhite:0.0 alpha:0.33];\n"
                                                 "pageControl.currentPageIndicatorTintColor = [UIColor colorWithWhite:0.0 alpha:0.7];\n");
        // Tapping the control calls pageChanged:, which passes its current page to goToPage:.
        // _pageControl keeps the control for _currentPageChanged:.
        code.viewLoading += QStringLiteral("// handle changing page by clicking on the page control.\n[pageControl addTarget:self "
                                           "action:@selector(pageChanged:) forControlEvents:UIControlEventValueChanged];\n"
                                           "[self.view addSubview:pageControl];\n_pageControl = pageControl;\n");
        code.pageChange = QStringLiteral("_pageControl.currentPage = idx;\n");
        code.methods = QStringLiteral("- (IBAction)pageChanged:(id)sender\n{\n    [self goToPage:[sender currentPage]];\n}\n\n");
    } else {
        code.properties = QStringLiteral("@property (nonatomic, strong) UITextField *pageTextField;\n");
        // The text indicator's methods start from the template read earlier, so
        // exportAsIOSClassNamed must read it before calling here.
        code.methods = textIndicatorTemplate;
        code.viewLoading = ZWFormat(QStringLiteral("UITextField *field = [[UITextField alloc] initWithFrame:CGRectMake(%@, %@, %@, %@)];\n"
                                                   "field.autoresizingMask = %@;\nfield.backgroundColor = [UIColor colorWithWhite:1.0 alpha:0.6];\n"
                                                   "field.leftView = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 24, 20)];  // left padding\n"
                                                   "field.leftViewMode = UITextFieldViewModeAlways;\nfield.delegate = (id)self;\n\n"
                                                   "[self.view addSubview:field];\n_pageTextField = field;\n[self _updatePageIndicator:0];\n"),
                                    x, y, w, h, mask);
        code.pageChange = QStringLiteral("[self _updatePageIndicator:idx];\n");
        // Refusing to begin editing keeps the page text field display-only, while any other field
        // still edits.
        code.methods += QStringLiteral("- (BOOL)textFieldShouldBeginEditing:(UITextField *)textField\n{\n    if (textField == _pageTextField) "
                                       "{\n        return NO;\n    }\n    return YES;\n}\n\n");
    }
    return code;
}

} // namespace

bool QBTSequenceFragmentExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                          ZWError* error)
{
    // The activity is written before any fragment. It hosts className, plus any drawer menus the
    // screen targets.
    QBTAndroidScreenExportServices* services = QBTAndroidServicesOfExporter(exporter, m_screen, error);
    if (!services
        || !QBTWriteAndroidActivity(m_screen, *services, className,
                                    services->collectDrawerMenusTargetedInFragment(&m_screen), exporter, error))
        return false;
    // A single-page screen writes page 0 as className itself, with no paging fragment.
    if (!m_screen.exportsAsMultiPageScreen())
        return _exportStorypointAsAndroidFragment(0, className, *services, exporter, error);

    const bool fromSheet = m_screen.makesPagesFromDataSheet();
    QList<QBTAndroidFragmentDesc> descs;
    // A sheet-driven screen writes one unnumbered page fragment for page 0. Otherwise it writes
    // one per clip point: 3 gives HomePage0Fragment through HomePage2Fragment for "HomeFragment".
    const qint64 pages = fromSheet ? 1 : m_screen.durationInClipPoints();
    for (qint64 i = 0; i < pages; ++i) {
        const QString pageClass = androidPageClassName(className, fromSheet ? std::nullopt : std::optional<qint64>(i));
        if (!_exportStorypointAsAndroidFragment(i, pageClass, *services, exporter, error))
            return false;
        // Each page becomes a record holding only its class name, in page order.
        descs.append({{QStringLiteral("className"), pageClass}});
    }
    // Registered before the paging fragment is written.
    services->addAndroidUtilClassDependency(QStringLiteral("PageIndicatorView"));
    // The data sheet reaches the paging fragment only when the pages come from it; otherwise it is
    // null.
    const TBNNodePtr sheet = fromSheet ? TBNNodePtr(m_screen.sourceDataSheet()) : nullptr;
    return QBTWriteAndroidPagingFragment(m_screen, *services, descs, className, sheet, exporter, error);
}
