/*
 * Writes the Java fragment class and the XML layout of a paging screen for the Android exporter.
 * The screen is a ViewPager with one page per description, or one page per data-sheet row when a
 * data sheet is given. exportFragmentDescs writes the layout, reads the tabbed-fragment template
 * and fills its naming placeholders. It then collects generated Java in a PagingCode set:
 * writeTabs runs when any description has a tab button and the fragment is a menu, otherwise
 * writePages runs for a sequence fragment. The buffers, the page count and the getItem body are
 * substituted in one final fill, and a support-library dependency is registered.
 */
#include "QBTPagingFragmentWriter_Android.h"

#include "QBTAndroidSourceWriting.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTColorable.h"
#include "QBTDataSlotValue.h"
#include "QBTFragmentWriter_Android.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTLayoutNeighbours.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceNavClip.h"
#include "QBTTabIconRendering.h"
#include "VivuLayer.h"
#include "VivuTextNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The code buffers of one paging fragment class.
struct PagingCode {
    // Field declarations of the generated class; they fill {{PRIVATE_IVARS}}.
    QString privateIvars;
    // Action-bar setup code. writeTabs starts it with the `actionBar` local that
    // writeTabBarColor's code uses afterwards.
    QString actionBarInit;
    // Body of the page-selected handler, where the selected index is the variable `i`.
    QString onPageSelected;
    // Extra onCreate code. Code placed here refers to rootView, mViewPager and mPagerAdapter.
    QString onCreate;
    // Members appended to the class body: helper methods, nested classes and lifecycle overrides.
    QString methods;
    // The switch cases for setTabContent. This buffer is never substituted on its own; writeTabs
    // folds it into `methods`.
    QString tabContents;
};

// Clamps to 0..1, scales and rounds half away from zero: 0.5 → 127.5 → 128.
int roundedComponent(double value)
{
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Truncates instead of rounding: 0.5 → 127 and 0.999 → 254. The same colour can therefore differ
// by one from roundedComponent.
int truncatedComponent(double value)
{
    return int(std::clamp(value, 0.0, 1.0) * 255.0);
}

// "Color.argb(a, r, g, b)" of the colour's sRGB components × 255 truncated; all 0 without a colour.
QString javaArgb(const ZWColor& color)
{
    // Without a valid colour the result is fully transparent black.
    if (!color.isValid())
        return QStringLiteral("Color.argb(0, 0, 0, 0)");
    // The components are read as r, g, b, a, so c[3] is written first as the argb alpha.
    const std::array<double, 4> c = color.rgba_sRGB();
    return ZWFormat(QStringLiteral("Color.argb(%d, %d, %d, %d)"), truncatedComponent(c[3]), truncatedComponent(c[0]),
                    truncatedComponent(c[1]), truncatedComponent(c[2]));
}

QString slotName(const ZWObjectPtr& slot)
{
    return QBTProjectNodeName(slot);
}

// The tab bar's action-bar colour and its data slot.
void writeTabBarColor(QBTMenuFragment& screen, QBTAppExporter_AndroidZavira& exporter, PagingCode& code)
{
    // If several containers are named "background shape", the last one wins. A null background is
    // still passed on to tabBarColorChoice after the log line.
    QBTClipBaseElementPtr background;
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        if (container && container->name() == QLatin1String("background shape"))
            background = QBTElementOfClipContainer(container);
    }
    if (!background)
        ZWLog(QStringLiteral("** %s: 'background shape' not found for tab bar color exporting"), ZW_METHOD_NAME);
    ZWColor color;
    ZWObjectPtr slot;
    // Fills in the colour, the slot, both or neither; each output is checked separately below.
    screen.tabBarColorChoice(background, &color, &slot);
    if (color.isValid()) {
        const std::array<double, 4> c = color.rgba_sRGB();
        // A hex literal in ARGB order with rounded components. For example, opaque red (1, 0, 0,
        // 1) gives 0xffff0000.
        code.actionBarInit += ZWFormat(QStringLiteral("actionBar.setStackedBackgroundDrawable(new ColorDrawable(0x%02lx%02lx%02lx%02lx));\n"),
                                       qint64(roundedComponent(c[3])), qint64(roundedComponent(c[0])),
                                       qint64(roundedComponent(c[1])), qint64(roundedComponent(c[2])));
    }
    // A slot makes the colour follow data at runtime. The static colour written above stays as the
    // starting value.
    if (!slot)
        return;
    const QString name = slotName(slot);
    const QString access = exporter._writeDataAccessForDataSlotNamed(name);
    // When the slot has no data access, nothing is wired, but any static colour already written
    // remains.
    if (access.isEmpty()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by tab bar color"), name);
        return;
    }
    code.privateIvars += QStringLiteral("private AppData.IDataSlotChangeListener mDataSlotChangeListener;\n");
    const QString update = QBTColorConversionCode::writeAndroidColorConversionCodeFromStringValue(
        access, QStringLiteral("actionBar.setStackedBackgroundDrawable(new ColorDrawable(color));\n"));
    // The listener only reacts to updates naming this slot. The conversion code is indented 12
    // spaces so it sits inside the generated if.
    code.actionBarInit += ZWFormat(QStringLiteral("mDataSlotChangeListener = new AppData.IDataSlotChangeListener() {\n"
                                                  "    @Override\n"
                                                  "    public void dataSlotUpdated(String name) {\n"
                                                  "        if (name.equals(\"%@\")) {\n"
                                                  "%@"
                                                  "        }\n"
                                                  "    }\n"
                                                  "};\n"
                                                  "AppData.addListener(mDataSlotChangeListener);\n"),
                                   QBTAppExporter::escapeStringForSourceCode(name), VivuIndentedString(update, 12));
    // Removes the listener that actionBarInit registered, pairing registration and removal across
    // the fragment's lifetime.
    code.methods += QStringLiteral("\n@Override\npublic void onDestroy() {\n    super.onDestroy();\n"
                                   "    AppData.removeListener(mDataSlotChangeListener);\n}\n");
}

// The icon of tab `index` as a drawable named after the fragment; a null text when the tab has no icon or
// its picture cannot be written (the tab then shows its text alone).
QString writeTabIcon(const QBTClipBaseElement& button, const QString& fragmentName, qint64 index,
                     QBTAppExporter_AndroidZavira& exporter)
{
    // Only buttons that implement QBTTabIconRendering can have an icon; any other button returns a
    // null text.
    const auto* rendering = dynamic_cast<const QBTTabIconRendering*>(&button);
    const std::shared_ptr<ZWKMPixelBuffer> picture = rendering ? rendering->createTabIconPixelBuffer() : nullptr;
    if (!picture)
        return QString();
    // For example, fragment "Main" and index 2 give "MainTabIcon2" before sanitising. The
    // sanitised result is what R.drawable refers to.
    const QString assetName = exporter.sanitizeAssetName(ZWFormat(QStringLiteral("%@TabIcon%ld"), fragmentName, index));
    // A file of its own in the run's temporary folder, never a guessable name in a shared one.
    ZWError cause;
    // `cause` receives the error from either the path request or the PNG write, and its
    // description goes into the user warning.
    const QString path = exporter.temporaryFilePath(QStringLiteral("png"), &cause);
    // On either failure a warning is added and a null text is returned. The caller tests isNull,
    // so the tab keeps its text alone.
    if (path.isEmpty() || !QBTWritePixbufAsPNG(picture->kmPixelBuffer(), path, &cause)) {
        ZWLog(QStringLiteral("** %s, '%@': could not write image asset"), ZW_METHOD_NAME, button.name());
        exporter.warnings().append(ZWFormat(QStringLiteral("The icon of the tab '%@' could not be written (%@); the tab "
                                                           "shows its text only."),
                                            button.name(), cause.description));
        return QString();
    }
    // The picture is registered under the xhdpi key only, and the temporary file is deleted right
    // after the call.
    exporter.writeImageAsset({{QStringLiteral("png_xhdpi"), path}}, assetName, &button);
    QFile::remove(path);
    return assetName;
}

// Adds action-bar tab navigation: one tab per description in order, the setTabContent switch, the
// TabListener class and the code that picks the opening page.
void writeTabs(const QList<QBTAndroidFragmentDesc>& descs, const QString& fragmentName, QBTMenuFragment& screen,
               QBTAppExporter_AndroidZavira& exporter, PagingCode& code)
{
    // writeTabBarColor must run after this, because the code it emits uses the `actionBar`
    // declared here.
    code.actionBarInit += QStringLiteral("final ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();\n"
                                         "actionBar.setNavigationMode(ActionBar.NAVIGATION_MODE_TABS);\n"
                                         "actionBar.setDisplayShowHomeEnabled(false);\n"
                                         "actionBar.setDisplayShowTitleEnabled(false);\n");
    writeTabBarColor(screen, exporter, code);

    code.onCreate += QStringLiteral("\nActionBar.Tab tab;\n\n");
    // Index i is both the switch case in setTabContent and the tab's position. Tab order therefore
    // has to match the pager's page order.
    for (qint64 i = 0; i < descs.size(); ++i) {
        const auto button = std::dynamic_pointer_cast<QBTClipBaseElement>(
            descs[i].value(QStringLiteral("tabButton")).value<ZWObjectPtr>());
        code.tabContents += ZWFormat(QStringLiteral("case %ld:\n"), i);
        // A description without a tab button still gets a tab and an empty case. At runtime its
        // label is "" with the default colours.
        if (button) {
            const auto* labelled = dynamic_cast<const QBTTabBarButtonLayout*>(button.get());
            const std::shared_ptr<VivuLayer> label = labelled ? labelled->textLayer() : nullptr;
            // Text is used only when the text layer's source node is a VivuTextNode; otherwise
            // `text` stays null in the generated case.
            const auto text = label ? std::dynamic_pointer_cast<VivuTextNode>(label->sourceNode()) : nullptr;
            if (text)
                code.tabContents += ZWFormat(
                    QStringLiteral("    text = %@;\n"),
                    exporter.localizedStringExpressionForKey(button->localizationKey(),
                                                             QBTAppExporter::escapeStringForSourceCode(text->text())));
            const QString icon = writeTabIcon(*button, fragmentName, i, exporter);
            // isNull, rather than isEmpty, is the "no icon" marker returned by writeTabIcon.
            if (!icon.isNull())
                code.tabContents +=
                    ZWFormat(QStringLiteral("    icon = ContextCompat.getDrawable(context, R.drawable.%@);\n"), icon);
            ZWColor selected;
            // A custom colour is used only when it is enabled and valid; otherwise the app colour
            // for the clip's colour type is used. A button that is not colourable keeps an invalid
            // colour, written as Color.argb(0, 0, 0, 0).
            if (const auto* colorable = dynamic_cast<const QBTColorable*>(button.get()))
                selected = colorable->useCustomColor() && colorable->customColor().isValid()
                               ? colorable->customColor()
                               : colorable->appColorForClipColorType(colorable->clipColorType());
            code.tabContents += QStringLiteral("    selectedColor = ") + javaArgb(selected) + QStringLiteral(";\n");
        }
        code.tabContents += QStringLiteral("    break;\n");
        code.onCreate += ZWFormat(QStringLiteral("tab = actionBar.newTab()\n"
                                                 "        .setTabListener(new TabListener(mViewPager));\n"
                                                 "setTabContent(tab, %ld, false, getActivity());\n"
                                                 "actionBar.addTab(tab);\n\n"),
                                  i);
    }
    // Keeps the tab bar in step with swipes, just as TabListener keeps the pager in step with tab
    // taps.
    code.onPageSelected += QStringLiteral("actionBar.setSelectedNavigationItem(i);\n");

    // Selecting a tab moves the pager and recolours the tab as selected. Unselecting recolours it
    // with the unselected colour. Reselecting does nothing.
    code.methods += QStringLiteral(
        "\nprivate static class TabListener implements ActionBar.TabListener {\n"
        "    private final ViewPager mPager;\n\n"
        "    TabListener(ViewPager pager) {\n"
        "        mPager = pager;\n"
        "    }\n\n"
        "    @Override\n"
        "    public void onTabSelected(ActionBar.Tab tab, FragmentTransaction ft) {\n"
        "        mPager.setCurrentItem(tab.getPosition());\n"
        "        setTabContent(tab, tab.getPosition(), true, mPager.getContext());\n"
        "    }\n\n"
        "    @Override\n"
        "    public void onTabUnselected(ActionBar.Tab tab, FragmentTransaction ft) {\n"
        "        setTabContent(tab, tab.getPosition(), false, mPager.getContext());\n"
        "    }\n\n"
        "    @Override\n"
        "    public void onTabReselected(ActionBar.Tab tab, FragmentTransaction ft) {\n"
        "    }\n"
        "}\n");
    // Builds each tab's label as a span. With both icon and text, a leading space carries the
    // ImageSpan and "\n" puts the uppercased text beneath it. The icon is scaled to 24dp high with
    // its aspect ratio kept: a 48×32 icon at density 2 gives h=48 and w=48·48/32=72. It is then
    // tinted with SRC_IN in the selected or unselected colour.
    code.methods += QStringLiteral("\nprivate static void setTabContent(ActionBar.Tab tab, int position, boolean selected, "
                                   "Context context) {\n"
                                   "    String text = null;\n"
                                   "    Drawable icon = null;\n"
                                   "    int selectedColor = Color.BLACK;\n"
                                   "    switch (position) {\n") +
                    VivuIndentedString(code.tabContents, 8) +
                    QStringLiteral("    }\n"
                                   "    int color = selected ? selectedColor : ") +
                    javaArgb(screen.tabBarUnselectedColor()) +
                    QStringLiteral(";\n"
                                   "    String label;\n"
                                   "    if (icon != null && text != null) {\n"
                                   "        label = \" \\n\" + text.toUpperCase();\n"
                                   "    } else if (text != null) {\n"
                                   "        label = text.toUpperCase();\n"
                                   "    } else if (icon != null) {\n"
                                   "        label = \" \";\n"
                                   "    } else {\n"
                                   "        label = \"\";\n"
                                   "    }\n"
                                   "    SpannableString span = new SpannableString(label);\n"
                                   "    if (icon != null) {\n"
                                   "        float density = context.getResources().getDisplayMetrics().density;\n"
                                   "        int h = (int) (24 * density);\n"
                                   "        int w = (icon.getIntrinsicHeight() > 0) ? icon.getIntrinsicWidth() * h / icon.getIntrinsicHeight() : h;\n"
                                   "        icon = icon.mutate();\n"
                                   "        icon.setBounds(0, 0, w, h);\n"
                                   "        icon.setColorFilter(color, PorterDuff.Mode.SRC_IN);\n"
                                   "        span.setSpan(new ImageSpan(icon), 0, 1, Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);\n"
                                   "    }\n"
                                   "    span.setSpan(new StyleSpan(Typeface.BOLD), 0, label.length(), Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);\n"
                                   "    span.setSpan(new ForegroundColorSpan(color), 0, label.length(), Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);\n"
                                   "    TextView view = (TextView) tab.getCustomView();\n"
                                   "    if (view == null) {\n"
                                   "        view = new TextView(context);\n"
                                   "        view.setLayoutParams(new ViewGroup.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,\n"
                                   "                                                        ViewGroup.LayoutParams.MATCH_PARENT));\n"
                                   "        view.setGravity(Gravity.CENTER);\n"
                                   "        tab.setCustomView(view);\n"
                                   "    }\n"
                                   "    view.setText(span);\n"
                                   "}\n");

    // The page the tab bar opens on.
    const QString fromIntent = QStringLiteral("int tabIndex = getActivity().getIntent().getIntExtra(\"tabIndex\", -1);\n"
                                              "if (tabIndex >= 0) {\n"
                                              "    mViewPager.setCurrentItem(tabIndex);\n"
                                              "}\n");
    // Null when the root node is not a QBTAppPatchRootNode; the intent's tabIndex then decides the
    // opening page alone.
    const auto* root = dynamic_cast<const QBTAppPatchRootNode*>(exporter.rootNode().get());
    QString start;
    // The launch page index is one-based: only values of 1 or more apply, and page 3 becomes
    // setCurrentItem(2).
    if (root && root->firstLaunchNode() == &screen && root->firstLaunchTargetPageIdx() >= 1) {
        // Only a launcher start uses the default page; any other intent opens the tab given by its
        // tabIndex extra, if present.
        start = ZWFormat(QStringLiteral("Intent intent = getActivity().getIntent();\n"
                                        "if (Intent.ACTION_MAIN.equals(intent.getAction()) && intent.hasCategory(Intent.CATEGORY_LAUNCHER)) {\n"
                                        "    // Default page when the app starts.\n"
                                        "    mViewPager.setCurrentItem(%ld);\n"
                                        "} else {\n"
                                        "%@"
                                        "}\n"),
                         root->firstLaunchTargetPageIdx() - 1, VivuIndentedString(fromIntent, 4));
    } else {
        start = fromIntent;
    }
    // The empty catch means any exception while reading the intent or setting the page leaves the
    // pager on its first page.
    code.onCreate += ZWFormat(QStringLiteral("\ntry {\n%@} catch (Exception e) {}\n"), VivuIndentedString(start, 4));
}

// The page indicator, the sheet's change listener and the current-page slot of a multi-page screen.
void writePages(QBTSequenceFragment& screen, const QString& underscored, QBTAppExporter_AndroidZavira& exporter,
                PagingCode& code)
{
    // Indicator code is written only when there is a page-markers track. writePages runs only
    // outside tab mode, which is also the only mode whose layout declares the indicator view.
    if (const QBTClipContainerPtr markers = screen.pageMarkersTrack()) {
        const QList<QBTClipBaseElementPtr> elements = markers->clipsAndGaps();
        // The last clip of the track decides the indicator type. An empty track, or a last clip
        // that is not a nav clip, counts as type 0.
        const auto* nav = elements.isEmpty() ? nullptr : dynamic_cast<const QBTSequenceNavClip*>(elements.last().get());
        const quint64 navType = nav ? nav->navType() : 0;
        // Type 0 maps to DOTS, 2 to TEXT and any other value to NONE.
        const QString type = navType == 0 ? QStringLiteral("DOTS") : navType == 2 ? QStringLiteral("TEXT") : QStringLiteral("NONE");
        code.privateIvars += QStringLiteral("\nPageIndicatorView mPageIndicatorView;\n");
        code.onPageSelected += QStringLiteral("mPageIndicatorView.setCurrentPage(i);\n");
        code.onCreate += ZWFormat(QStringLiteral("\nmPageIndicatorView = (PageIndicatorView) rootView.findViewById(R.id.%@_pageindicator);\n"
                                                 "mPageIndicatorView.setPageCount(mPagerAdapter.getCount());\n"
                                                 "mPageIndicatorView.setType(PageIndicatorView.Type.%@);\n"),
                                  underscored, type);
        const QBTDataSheetNodePtr sheet = screen.sourceDataSheet();
        // The page count of an auto-expanding sequence follows the data sheet. Each sheet change
        // refreshes the adapter and the indicator count on the UI thread.
        if (screen.makesAutoexpandingSequenceFromDataSheet() && sheet) {
            code.privateIvars += QStringLiteral("\nDataSheet.OnChangeListener mDataSheetChangeListener;\n");
            code.onCreate += QStringLiteral("mDataSheetChangeListener = new DataSheet.OnChangeListener() {\n"
                                            "    @Override\n"
                                            "    public void dataSheetUpdated(DataSheet sheet) {\n"
                                            "        getActivity().runOnUiThread(new Runnable() {\n"
                                            "            @Override\n"
                                            "            public void run() {\n"
                                            "                mPagerAdapter.notifyDataSetChanged();\n"
                                            "                mPageIndicatorView.setPageCount(mPagerAdapter.getCount());\n"
                                            "            }\n"
                                            "        });\n"
                                            "    }\n"
                                            "};\n") +
                             ZWFormat(QStringLiteral("AppData.%@.addListener(mDataSheetChangeListener);\n"),
                                      exporter.varNameForDataSheet(sheet.get()));
        }
    }
    // Binds the current page to a data slot in both directions: page selection writes the slot,
    // and slot updates move the pager.
    const QBTDataSlotNodePtr current = screen.currentPageDataSlot();
    if (!current)
        return;
    const QString name = current->name();
    const QString access = exporter._writeDataAccessForDataSlotNamed(name);
    // When the slot has no data access, no binding code at all is emitted.
    if (access.isEmpty()) {
        ZWLog(QStringLiteral("** can't find data slot '%@' referenced by current page"), name);
        return;
    }
    // The selected index is stored in the slot as a decimal string, for example "2".
    code.onPageSelected += exporter._writeSetValueCodeForDataSlotNamed(name, QStringLiteral("Integer.toString(i)"));
    code.privateIvars += QStringLiteral("\nprivate AppData.IDataSlotChangeListener mCurrentPageSlotListener;\n");
    // The pager is first set from the slot's current value, and only then is the listener added.
    // Slot updates are posted to the UI thread before the pager is moved.
    code.onCreate += QStringLiteral("\n// init value from data slot\nupdateCurrentPageFromDataSlot();\n\n") +
                     ZWFormat(QStringLiteral("mCurrentPageSlotListener = new AppData.IDataSlotChangeListener() {\n"
                                             "    @Override\n"
                                             "    public void dataSlotUpdated(String name) {\n"
                                             "        if (name.equals(\"%@\")) {\n"
                                             "            getActivity().runOnUiThread(new Runnable() {\n"
                                             "                @Override\n"
                                             "                public void run() {\n"
                                             "                    updateCurrentPageFromDataSlot();\n"
                                             "                }\n"
                                             "            });\n"
                                             "        }\n"
                                             "    }\n"
                                             "};\n"
                                             "AppData.addListener(mCurrentPageSlotListener);\n"),
                              QBTAppExporter::escapeStringForSourceCode(name));
    // A value that is not numeric parses to page 0. setCurrentItem runs only when the page
    // differs, so a slot written by onPageSelected does not set the pager again: on page 2, the
    // slot value "2" causes no call.
    code.methods += ZWFormat(QStringLiteral("\nprivate void updateCurrentPageFromDataSlot() {\n"
                                            "    int page = 0;\n"
                                            "    try {\n"
                                            "        page = Integer.parseInt(String.valueOf(%@));\n"
                                            "    } catch (Exception e) {\n"
                                            "        page = 0;\n"
                                            "    }\n"
                                            "    if (page != mViewPager.getCurrentItem()) {\n"
                                            "        mViewPager.setCurrentItem(page);\n"
                                            "    }\n"
                                            "}\n\n"
                                            "@Override\n"
                                            "public void onDestroyView() {\n"
                                            "    super.onDestroyView();\n"
                                            "    AppData.removeListener(mCurrentPageSlotListener);\n"
                                            "}\n"),
                             access);
}

} // namespace

// The layout is written first, then the Java file. The first failing read or write returns false,
// with error filled by the helper, and may leave the layout file already written.
bool QBTPagingFragmentWriter_Android::exportFragmentDescs(const QList<QBTAndroidFragmentDesc>& descs,
                                                          const QString& fragmentName, const TBNNodePtr& dataSheet,
                                                          TBNNode* fragment, QBTAppExporter* exporter, ZWError* error)
{
    auto* android = dynamic_cast<QBTAppExporter_AndroidZavira*>(exporter);
    if (!android)
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportScreenServiceError,
                            ZWFormat(QStringLiteral("The paging fragment %@ can only be written by the Android exporter."),
                                     fragmentName));
    // One description with a non-null tabButton is enough to put the whole screen into tab mode.
    bool tabMode = false;
    for (const QBTAndroidFragmentDesc& desc : descs)
        tabMode = tabMode || desc.value(QStringLiteral("tabButton")).value<ZWObjectPtr>();
    // This underscored form names the layout file and the view ids that the generated Java looks
    // up.
    const QString underscored = QBTFragmentWriter_Android::_classNameUnderscored(fragmentName);
    const QString package = android->packageId();

    // 2. the layout
    QString layout = ZWFormat(QStringLiteral("<RelativeLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                             "    xmlns:tools=\"http://schemas.android.com/tools\"\n"
                                             "    android:layout_width=\"match_parent\"\n"
                                             "    android:layout_height=\"match_parent\"\n"
                                             "    android:background=\"@android:color/transparent\"\n"
                                             "    android:padding=\"0dp\"\n"
                                             "    tools:context=\"%@.%@\">\n\n"
                                             "    <android.support.v4.view.ViewPager\n"
                                             "        android:id=\"@+id/%@_viewpager\"\n"
                                             "        android:layout_width=\"match_parent\"\n"
                                             "        android:layout_height=\"match_parent\" />\n"),
                              package, fragmentName, underscored);
    // Only non-tab screens get a page indicator view, pinned 35dp high along the bottom over the
    // pager.
    if (!tabMode)
        layout += ZWFormat(QStringLiteral("\n    <%@.PageIndicatorView\n"
                                          "        android:id=\"@+id/%@_pageindicator\"\n"
                                          "        android:layout_width=\"match_parent\"\n"
                                          "        android:layout_height=\"35dp\"\n"
                                          "        android:layout_alignParentBottom=\"true\" />\n"),
                           package, underscored);
    layout += QStringLiteral("</RelativeLayout>\n");
    if (!QBTWriteAndroidSourceFile(*android, layout, ZWFormat(QStringLiteral("res/layout/fragment_%@.xml"), underscored),
                                   fragment, error))
        return false;

    // 3.
    QString text;
    if (!QBTReadAndroidCodeTemplate(*android, QStringLiteral("android_tabbedfragment_java"), &text, error))
        return false;
    const QString headComment = android->headCommentForSourceFiles();
    // This first fill sets the naming placeholders. A null head comment becomes an empty, non-null
    // string before substitution.
    text = QBTAppExporter::fillCodeTemplate(
        text, {{QStringLiteral("{{PACKAGE_ID}}"), package},
               {QStringLiteral("{{FRAGMENT_NAME}}"), fragmentName},
               {QStringLiteral("{{FRAGMENT_NAME_UNDERSCORED}}"), underscored},
               {QStringLiteral("{{HEAD_COMMENT}}"), headComment.isNull() ? QString(QLatin1String("")) : headComment}});

    PagingCode code;
    // 4.
    auto* menu = dynamic_cast<QBTMenuFragment*>(fragment);
    // Tab mode with a fragment that is not a menu writes no tab code, and the pager is filled as
    // usual.
    if (tabMode && menu)
        writeTabs(descs, fragmentName, *menu, *android, code);

    // 5., 6.
    const QString sheetVar = dataSheet ? android->varNameForDataSheet(dataSheet.get()) : QString();
    // The page count is either a runtime expression over the sheet's rows or a literal such as "3"
    // for three descriptions.
    const QString pages = dataSheet ? ZWFormat(QStringLiteral("AppData.%@.getRows().size()"), sheetVar)
                                    : ZWFormat(QStringLiteral("%ld"), qint64(descs.size()));
    QString getItem;
    // With a data sheet, every page uses the first description's class through a generated Impl
    // subclass, which loads row `position` once its view exists. With no descriptions the switch
    // form is used and getItem always returns null.
    if (dataSheet && !descs.isEmpty()) {
        const QString pageClass = descs.first().value(QStringLiteral("className")).toString();
        getItem = ZWFormat(QStringLiteral("\nfinal int dataSheetRowIndex = position;\n"
                                          "%@Impl pageFragment = new %@Impl();\n"
                                          "pageFragment.dataSheet = AppData.%@;\n"
                                          "pageFragment.dataSheetRowIndex = dataSheetRowIndex;\n"
                                          "return pageFragment;\n"),
                           pageClass, pageClass, sheetVar);
        code.methods += ZWFormat(QStringLiteral("\npublic static class %@Impl extends %@ {\n"
                                                "    public DataSheet dataSheet;\n"
                                                "    public int dataSheetRowIndex;\n\n"
                                                "    @Override\n"
                                                "    public void onViewCreated(View view, Bundle savedInstanceState) {\n"
                                                "        super.onViewCreated(view, savedInstanceState);\n"
                                                "        takeValuesFromDataSheet(dataSheet, dataSheetRowIndex);\n"
                                                "    }\n"
                                                "}\n"),
                                 pageClass, pageClass);
    } else {
        // One case per description, in order. A position with no case returns null.
        getItem = QStringLiteral("\nswitch (position) {\n");
        for (qint64 i = 0; i < descs.size(); ++i)
            getItem += ZWFormat(QStringLiteral("case %ld:\n    return new %@();\n"), i,
                                descs[i].value(QStringLiteral("className")).toString());
        getItem += QStringLiteral("}\nreturn null;\n");
    }

    // 7., 8.
    if (!tabMode) {
        // Page indicator and current-page code are written only for sequence fragments outside tab
        // mode.
        if (auto* sequence = dynamic_cast<QBTSequenceFragment*>(fragment))
            writePages(*sequence, underscored, *android, code);
    }

    // 9. titles
    QString titles;
    // A page without a title gets no case, so selecting it leaves the activity title unchanged.
    for (qint64 i = 0; i < descs.size(); ++i) {
        const QVariant title = descs[i].value(QStringLiteral("title"));
        if (title.isValid())
            titles += ZWFormat(QStringLiteral("case %ld:\n    getActivity().setTitle(\"%@\");\n    break;\n"), i,
                               title.toString());
    }
    if (!titles.isEmpty())
        code.onPageSelected += ZWFormat(QStringLiteral("switch (i) {\n%@}\n"), VivuIndentedString(titles, 4));

    // 10.
    text = QBTAppExporter::fillCodeTemplate(
        text, {{QStringLiteral("{{NUMBER_OF_PAGES}}"), pages},
               {QStringLiteral("{{PAGER_ADAPTER_GETITEM_METHOD_BODY}}"), VivuIndentedString(getItem, 12)},
               {QStringLiteral("{{PRIVATE_IVARS}}"), VivuIndentedString(code.privateIvars, 4)},
               {QStringLiteral("{{ACTION_BAR_INIT}}"), VivuIndentedString(code.actionBarInit, 8)},
               {QStringLiteral("{{ON_PAGE_SELECTED_CODE}}"), VivuIndentedString(code.onPageSelected, 16)},
               {QStringLiteral("{{ADDITIONAL_ON_CREATE_CODE}}"), VivuIndentedString(code.onCreate, 8)},
               {QStringLiteral("{{ADDITIONAL_METHODS}}"), VivuIndentedString(code.methods, 4)}});
    if (!QBTWriteAndroidSourceFile(*android, text,
                                   QBTFragmentWriter_Android::_javaSourcePath(*android) + ZWFormat(QStringLiteral("/%@.java"), fragmentName),
                                   fragment, error))
        return false;
    // 11.
    android->addAndroidGradleCompileDependency(QStringLiteral("'com.android.support:support-v13'"));
    return true;
}
