// How a single-page screen writes itself: an ordinary screen through the platform's screen writer, a
// tab bar as the platform's tab bar controller (iOS) or a tabbed fragment (Android), and the width of a
// drawer's view.
#include "QBTMenuFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTColorable.h"
#include "QBTDataSlotValue.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "QBTScreenExportSupport.h"
#include "QBTSequenceFragment.h"
#include "QBTTabIconRendering.h"
#include "VivuLayer.h"
#include "VivuNumberFormatting.h"
#include "VivuTextNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <cmath>

namespace {

// Pairs a tab bar button with the screen node its tap leads to. Both the iOS and Android tab
// exports build their tab lists from these, so tab order follows the order of
// buttonsWithGoToLinks.
struct TabDescription {
    QBTClipBaseElementPtr button;
    TBNNodePtr target;
};

// One tab per button with a go-to link on tap (the first such step of its tap sequence).
QList<TabDescription> tabDescriptions(const QBTMenuFragment& screen)
{
    // Tabs can be fewer than buttons. A button without a tap sequence is skipped, as is one whose
    // sequence has no go-to step with a node target. The break keeps only the first matching step,
    // so later go-to steps of the same sequence never add a second tab.
    QList<TabDescription> tabs;
    for (const QBTClipBaseElementPtr& button : screen.buttonsWithGoToLinks()) {
        const QBTInteractEventSequencePtr sequence = button->interactEventsForTouchInteraction(QBTTouchInteractionTap);
        if (!sequence)
            continue;
        for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
            const auto target = step ? std::dynamic_pointer_cast<TBNNode>(step->targetInProject()) : nullptr;
            if (step->eventAction() == QBTInteractEventActionGoToTarget && target) {
                tabs.append({button, target});
                break;
            }
        }
    }
    return tabs;
}

QString uiColorExpression(const ZWColor& color)
{
    // An invalid colour is not skipped. It becomes zero for all four components, so the written
    // UIColor is fully transparent rather than absent.
    const std::array<double, 4> c = color.isValid() ? color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    return ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"), VivuStringFromKMFloat(c[0]),
                    VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]), VivuStringFromKMFloat(c[3]));
}

QString labelText(const QBTClipBaseElement& button)
{
    // Only tab bar button layouts carry a text layer. The title comes from that layer's source
    // node when it is a text node; every other case yields an empty string, which becomes an empty
    // tab title.
    const auto* tab = dynamic_cast<const QBTTabBarButtonLayout*>(&button);
    const std::shared_ptr<VivuLayer> label = tab ? tab->textLayer() : nullptr;
    const auto* text = label ? dynamic_cast<const VivuTextNode*>(label->sourceNode().get()) : nullptr;
    return text ? text->text() : QString();
}

ZWColor buttonColor(const QBTClipBaseElement& button)
{
    // A custom colour wins only when it is both switched on and valid. Otherwise the app colour
    // for the clip's colour type is used. A button that is not colourable gets a
    // default-constructed ZWColor.
    const auto* colorable = dynamic_cast<const QBTColorable*>(&button);
    if (!colorable)
        return ZWColor();
    if (colorable->useCustomColor() && colorable->customColor().isValid())
        return colorable->customColor();
    return button.appColorForClipColorType(colorable->clipColorType());
}

QString nodeName(const ZWObjectPtr& object)
{
    // Returns an empty string for a null object or for one that is not a node.
    const auto* node = dynamic_cast<const TBNNode*>(object.get());
    return node ? node->name() : QString();
}

bool targetHasNavBar(const TBNNode& target)
{
    // Only screens (QBTFragment) can report a nav bar. Any other target counts as having none, so
    // no hidesBackButton line is written for its tab.
    const auto* screen = dynamic_cast<const QBTFragment*>(&target);
    return screen && screen->hasNavBar();
}

bool targetAllowsBackNavigation(const TBNNode& target)
{
    // Only paged and single-page screens carry the back-navigation setting. Any other target
    // yields false, which writes hidesBackButton = YES.
    if (const auto* pages = dynamic_cast<const QBTSequenceFragment*>(&target))
        return pages->allowsBackNavigationInNavBar();
    if (const auto* menu = dynamic_cast<const QBTMenuFragment*>(&target))
        return menu->allowsBackNavigationInNavBar();
    return false;
}

} // namespace

// Keeps the model as its concrete single-page type next to the base's reference, so menu-specific
// accessors such as menuFormat are reachable.
QBTMenuFragmentExport::QBTMenuFragmentExport(QBTMenuFragment& screen) : QBTFragmentExport(screen), m_screen(screen) {}

bool QBTMenuFragmentExport::exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
{
    // Laying out for the default format first means clipsToExportWithExporter sees positions for
    // that format.
    m_screen.performClipLayoutForFormat(m_screen.defaultScreenFormat());
    const QList<QBTClipBaseElementPtr> clips = clipsToExportWithExporter(exporter);
    // Only the tab bar format takes the native controller path. Drawers and other formats go
    // through the common view controller writer.
    if (m_screen.menuFormat() == QBTMenuFormatTabBar)
        return _exportIOSNativeTabController(className, exporter, error);

    return QBTWriteIOSViewController(m_screen, clips, className, std::nullopt, false, exporter, error);
}

QString QBTMenuFragmentExport::customInitForIOSViewWithVarName(const QString& varName, QBTAppExporter* exporter)
{
    // Only drawers get a custom init. Other formats return a null string, which adds no code.
    if (m_screen.menuFormat() != QBTMenuFormatDrawer)
        return QString();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(m_screen.defaultScreenFormatForNewProjects());
    // The width is content width in points × pixels per point of the default new-project format ×
    // the exporter's patch-pixel scale, rounded. For example, 260 pt × 2 × 0.5 = 260, written as
    // 260.0 by %.1f.
    const double width =
        std::round(m_screen.contentSizeInPoints().width() * ppp * exporter->fragmentPatchPixelsToDeviceUnitsScale());
    return VivuCodeFormat(QStringLiteral("{ CGRect frame = %@.frame;\nframe.size.width = %.1f;\n%@.frame = frame;\n}\n"), varName,
                    width, varName);
}

bool QBTMenuFragmentExport::_exportIOSNativeTabController(const QString& className, QBTAppExporter* exporter,
                                                          ZWError* error)
{
    // Applies the default format to the model itself, so tab buttons, colours and icons are read
    // in that format.
    m_screen.applyScreenFormat(m_screen.defaultScreenFormat());
    const QString base = QBTIOSBaseClassName(className);
    const QString prefix = QBTIOSClassPrefixOfExporter(exporter);
    const QList<TabDescription> tabs = tabDescriptions(m_screen);

    // The template is read before anything is built. A null result aborts with a template error,
    // and no source file is written.
    const QString tinting = exporter->readCodeTemplate(QStringLiteral("ios_image_tinting"));
    if (tinting.isNull())
        return QBTFailScreenExport(exporter, m_screen, error, ZWError(), kQBTAppExportTemplateError,
                                   QStringLiteral("reading the template ios_image_tinting"));

    // tabClasses[i] runs parallel to tabs[i]. The header imports and the alloc line of each tab
    // both index into it.
    QStringList tabClasses;
    for (const TabDescription& tab : tabs)
        tabClasses.append(exporter->classNameForFragment(tab.target.get()));

    QString header = QStringLiteral("#import <UIKit/UIKit.h>\n");
    for (const QString& tabClass : std::as_const(tabClasses))
        header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), tabClass);
    header += ZWFormat(QStringLiteral("\n@interface %@ : UITabBarController\n\n@end\n"), className);

    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n#import \"%@AppDelegate.h\"\n\n@interface %@ () {\n}\n@end\n\n"
                                           "@implementation %@\n\n"),
                            className, prefix, className, className);
    // The tinting template becomes the body of a class method, indented four spaces. Both the
    // selected and unselected icon of every tab are produced through it.
    impl += ZWFormat(QStringLiteral("+ (UIImage *)_imageNamed:(NSString *)name withTintColor:(UIColor *)tintColor\n{\n%@}\n\n"),
                     VivuIndentedString(tinting, 4));
    impl += QStringLiteral("- (void)loadView\n{\n    [super loadView];\n    \n");

    QBTClipBaseElementPtr bar;
    // The loop does not stop at a match, so the last container named "background shape" wins. A
    // missing bar is only logged and is passed on as null to tabBarColorChoice.
    for (const QBTClipContainerPtr& container : m_screen.clipContainers()) {
        if (container && container->name() == QLatin1String("background shape"))
            bar = QBTElementOfClipContainer(container);
    }
    if (!bar)
        ZWLog(QStringLiteral("** %s: 'background shape' not found for tab bar color exporting"),
              "-[QBTMenuFragment _exportIOSNativeTabController:exporter:error:]");

    // The generated code follows a colour slot at run time; the design-time value does not replace it and
    // there is no fall-back to the primary colour.
    ZWColor color;
    ZWObjectPtr slot;
    // tabBarColorChoice may fill the colour, the slot, or both. A valid colour writes a fixed
    // barTintColor. A slot adds a key-value observer on the app delegate whose Initial option
    // applies the slot's value straight away.
    m_screen.tabBarColorChoice(bar, &color, &slot);
    if (color.isValid()) {
        const std::array<double, 4> c = color.rgba_sRGB();
        impl += ZWFormat(QStringLiteral("    self.tabBar.barTintColor = [UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@];\n    \n"),
                         VivuStringFromKMFloat(c[0]), VivuStringFromKMFloat(c[1]), VivuStringFromKMFloat(c[2]),
                         VivuStringFromKMFloat(c[3]));
    }
    const QString slotName = nodeName(slot);
    // The same slotVar is used in addObserver, removeObserver and the keyPath comparison in
    // observeValueForKeyPath. All three must match for the observer to fire and be removed.
    const QString slotVar = slot ? exporter->_varNameForDataSlotNamed(slotName) : QString();
    if (slot)
        impl += ZWFormat(QStringLiteral("    [(%@AppDelegate *)UIApplication.sharedApplication.delegate addObserver:self "
                                        "forKeyPath:@\"%@\" options:NSKeyValueObservingOptionInitial context:NULL];\n    \n"),
                         prefix, slotVar);

    impl += QStringLiteral("    NSMutableArray *tabCtrls = [NSMutableArray array];\n    UIViewController *tabCtrl;\n\n");
    // The unselected colour is shared by every tab, so it is formatted once, outside the loop.
    const QString unselected = uiColorExpression(m_screen.tabBarUnselectedColor());
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const TabDescription& tab = tabs[i];
        const QString title = QBTAppExporter::escapeStringForSourceCode(labelText(*tab.button));
        // Asset names are the base class name plus "TabIcon" plus the tab index. For example, base
        // "Menu" gives "MenuTabIcon2" for the third tab. A failed icon returns false before the
        // header and implementation are written.
        const QString asset = ZWFormat(QStringLiteral("%@TabIcon%ld"), base, qint64(i));
        if (!writeTabIconAsset(*tab.button, asset, exporter, error))
            return false;
        impl += ZWFormat(QStringLiteral("    tabCtrl = [[%@ alloc] initWithNibName:nil bundle:nil];\n"), tabClasses[i]);
        const QString selected = uiColorExpression(buttonColor(*tab.button));
        // The title goes through the exporter's localized string expression, using the button's
        // localization key and the escaped label text.
        impl += ZWFormat(QStringLiteral("    tabCtrl.tabBarItem.title = %@;\n"),
                         exporter->localizedStringExpressionForKey(tab.button->localizationKey(), title));
        impl += ZWFormat(
            QStringLiteral("    // unselected\n    tabCtrl.tabBarItem.image = [%@ _imageNamed:@\"%@\" withTintColor:%@];\n"
                           "    [tabCtrl.tabBarItem setTitleTextAttributes:@{NSForegroundColorAttributeName:%@} "
                           "forState:UIControlStateNormal];\n    // selected\n    tabCtrl.tabBarItem.selectedImage = [%@ "
                           "_imageNamed:@\"%@\" withTintColor:%@];\n    [tabCtrl.tabBarItem "
                           "setTitleTextAttributes:@{NSForegroundColorAttributeName:%@} forState:UIControlStateSelected];\n"),
            className, asset, unselected, unselected, className, asset, selected, selected);
        // A target with a nav bar hides the back button unless it allows back navigation. For
        // example, a paged screen that allows it gets NO.
        if (targetHasNavBar(*tab.target))
            impl += ZWFormat(QStringLiteral("    tabCtrl.navigationItem.hidesBackButton = %@;\n"),
                             targetAllowsBackNavigation(*tab.target) ? QStringLiteral("NO") : QStringLiteral("YES"));
        impl += QStringLiteral("    [tabCtrls addObject:tabCtrl];\n\n");
    }
    // Making the controller its own delegate lets tabBarController:didSelectViewController: rerun
    // _updateNavItem. That copies the selected tab's title, back-button state and right item into
    // the controller's own navigation item.
    impl += QStringLiteral("    self.viewControllers = tabCtrls;\n    \n    self.delegate = (id)self;\n    \n    [self _updateNavItem];\n"
                           "    \n    // This is a silly fix that ensures the unselected button images are loaded:\n");
    // Selects every tab once, from the last index down to 0, so the first tab ends up selected.
    // With three tabs the lines set 2, then 1, then 0.
    for (qsizetype i = tabs.size() - 1; i >= 0; --i)
        impl += ZWFormat(QStringLiteral("    self.selectedIndex = %ld;\n"), qint64(i));
    impl += QStringLiteral("}\n\n");

    // dealloc and the observer method are written only when a slot exists, matching the
    // addObserver written in loadView.
    if (slot) {
        impl += ZWFormat(QStringLiteral("- (void)dealloc\n{\n    @try {\n        [(%@AppDelegate *)UIApplication.sharedApplication.delegate "
                                        "removeObserver:self forKeyPath:@\"%@\" context:NULL];\n    } @catch (NSException "
                                        "*exception) {}\n}\n\n"),
                         prefix, slotVar);
        // The conversion code reads the slot's string value through the exporter's data access and
        // assigns the resulting colour to barTintColor.
        const QString conversion = QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(
            exporter->_writeDataAccessForDataSlotNamed(slotName), QStringLiteral("self.tabBar.barTintColor = color;\n"));
        impl += ZWFormat(QStringLiteral("- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary "
                                        "*)change context:(void *)context\n{\n    if ([keyPath isEqualToString:@\"%@\"]) {\n%@    }\n}\n\n"),
                         slotVar, VivuIndentedString(conversion, 8));
    }
    // This fixed tail forwards rotation and orientation to the selected tab, or to the top
    // controller when that tab is a navigation controller. It also hides a parent navigation
    // controller's bar when the tab controller is pushed into one.
    impl += QStringLiteral(
        "- (BOOL)shouldAutorotate\n{\n    return self.selectedViewController.shouldAutorotate;\n}\n\n#ifdef __IPHONE_9_0\n"
        "- (UIInterfaceOrientationMask)supportedInterfaceOrientations\n#else\n- (NSUInteger)supportedInterfaceOrientations\n"
        "#endif\n{\n    UIViewController *vc;\n    if ([self.selectedViewController isKindOfClass:[UINavigationController class]]) {\n"
        "        vc = [(id)self.selectedViewController topViewController];\n    } else {\n        vc = self.selectedViewController;\n"
        "    }\n    return vc.supportedInterfaceOrientations;\n}\n\n- (void)willMoveToParentViewController:(UIViewController *)parent\n"
        "{\n    [super willMoveToParentViewController:parent];\n    \n    if ([parent isKindOfClass:[UINavigationController class]]) {\n"
        "        [(id)parent setNavigationBarHidden:YES];\n    }\n}\n\n- (void)tabBarController:(UITabBarController *)tabBarController "
        "didSelectViewController:(UIViewController *)viewController\n{\n    [self _updateNavItem];\n}\n\n- (void)_updateNavItem\n{\n"
        "    UINavigationItem *navItem = self.selectedViewController.navigationItem;\n    self.navigationItem.title = navItem.title;\n"
        "    self.navigationItem.hidesBackButton = navItem.hidesBackButton;\n    self.navigationItem.rightBarButtonItem = "
        "navItem.rightBarButtonItem;\n}\n\n@end\n");

    // Both files are written only after every tab icon has succeeded, so a failure part-way leaves
    // this screen without source files.
    exporter->writeSourceCode(header, className + QStringLiteral(".h"), &m_screen);
    exporter->writeSourceCode(impl, className + QStringLiteral(".m"), &m_screen);
    return true;
}

bool QBTMenuFragmentExport::writeTabIconAsset(const QBTClipBaseElement& button, const QString& assetName,
                                              QBTAppExporter* exporter, ZWError* error)
{
    // A button that cannot render a tab icon, or that returns no buffer, is skipped and counts as
    // success.
    const auto* icon = dynamic_cast<const QBTTabIconRendering*>(&button);
    const std::shared_ptr<ZWKMPixelBuffer> picture = icon ? icon->createTabIconPixelBuffer() : nullptr;
    if (!picture)
        return true;
    // A file of its own in the run's temporary folder, never a guessable name in a shared one.
    ZWError cause;
    // An empty path or a failed PNG write is logged and turned into an image file error that
    // carries the underlying cause.
    const QString path = exporter->temporaryFilePath(QStringLiteral("png"), &cause);
    if (path.isEmpty() || !QBTWritePixbufAsPNG(picture->kmPixelBuffer(), path, &cause)) {
        ZWLog(QStringLiteral("** %s, '%@': could not write image asset"), QBT_EXPORT_METHOD_NAME, m_screen.name());
        return QBTFailScreenExport(exporter, m_screen, error, cause, kQBTAppExportImageFileError,
                                   ZWFormat(QStringLiteral("writing the tab icon %@"), assetName));
    }
    // The picture is registered as a single universal @2x PNG under the asset name that the
    // generated code refers to.
    exporter->writeImageAsset({{QStringLiteral("png_universal@2x"), path}}, assetName, &m_screen);
    return true;
}

bool QBTMenuFragmentExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                      ZWError* error)
{
    m_screen.performClipLayoutForFormat(m_screen.defaultScreenFormat());
    // Without the Android services, neither the activity nor the fragment can be written, so
    // export stops here.
    QBTAndroidScreenExportServices* services = QBTAndroidServicesOfExporter(exporter, m_screen, error);
    if (!services)
        return false;

    const bool tabBar = m_screen.menuFormat() == QBTMenuFormatTabBar;
    QList<QBTAndroidFragmentDesc> records;
    QList<TBNNodePtr> drawers;
    // Collects drawer menus in first-seen order with no duplicates. A drawer reached from several
    // tabs is passed to the activity once.
    auto addDrawers = [&](const TBNNode* screen) {
        for (const TBNNodePtr& drawer : services->collectDrawerMenusTargetedInFragment(screen)) {
            if (!drawers.contains(drawer))
                drawers.append(drawer);
        }
    };
    if (tabBar) {
        for (const TabDescription& tab : tabDescriptions(m_screen)) {
            // Each tab record holds the target, its class name, the button and a title. On Android
            // the title is the escaped target name, whereas iOS uses the button label.
            records.append({{QStringLiteral("targetInProject"), QVariant::fromValue<ZWObjectPtr>(tab.target)},
                            {QStringLiteral("className"), exporter->classNameForFragment(tab.target.get())},
                            {QStringLiteral("tabButton"), QVariant::fromValue<ZWObjectPtr>(tab.button)},
                            {QStringLiteral("title"), QBTAppExporter::escapeStringForSourceCode(tab.target->name())}});
            addDrawers(tab.target.get());
        }
    } else {
        // Without a tab bar, only drawers targeted from this screen itself are collected.
        addDrawers(&m_screen);
    }
    // The activity is written first, then either the paging fragment for a tab bar or a plain
    // fragment. A failure in either step returns false.
    if (!QBTWriteAndroidActivity(m_screen, *services, className, drawers, exporter, error))
        return false;

    if (tabBar)
        return QBTWriteAndroidPagingFragment(m_screen, *services, records, className, nullptr, exporter, error);
    return QBTWriteAndroidFragment(m_screen, *services, clipsToExportWithExporter(exporter), className, exporter,
                                   error);
}
