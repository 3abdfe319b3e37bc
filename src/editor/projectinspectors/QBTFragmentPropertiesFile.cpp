/*
 * Builds and registers the widget tree of the "FragmentProperties" interface file: a root built
 * 260 wide, an upper part that stays visible, and several section views that start hidden at the
 * root's top-left corner. Each control is created through make, which sets the control's object
 * name to the outlet string, and these strings match the list passed at registration, so the two
 * must be changed together. Width changes flow down through FullWidthView. When the root is
 * resized, each child marked with kFullWidthProperty is stretched to the root's right edge. Those
 * children are FullWidthViews too, so they pass the change on to their own marked children.
 */
#include "QBTFragmentPropertiesFile.h"

#include "QBTInterfaceFile.h"
#include "ZWColorWell.h"
#include "ZWHighlightingIconButton.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <mutex>

namespace {

// Layout width the root is built at; row widths below are derived from it so that controls end
// kMargin short of the right edge.
constexpr int kWidth = 260;
constexpr int kMargin = 8;
// Vertical step between the navigation-bar rows: row n sits at 4 + n * 24, so the fifth item row
// (n = 4) is at 100.
constexpr int kRow = 24;
// Views marked with this property keep the root's (or their parent section's) full width.
constexpr const char* kFullWidthProperty = "fragmentPropertiesFullWidth";

// A widget whose marked children take its full width whenever it is resized.
class FullWidthView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only direct children carrying the property are touched, and only their width changes. The
    // new width is the parent's width minus the child's x, so a child at x 0 in a parent resized
    // to 300 becomes 300 wide and keeps its height.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Resizing a marked child that is itself a FullWidthView fires that child's own
        // resizeEvent, so the width propagates down one level at a time.
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Non-widget children give null from qobject_cast and are skipped; unmarked children
            // keep the frame they were given in build.
            if (child && child->property(kFullWidthProperty).toBool())
                child->resize(width() - child->x(), child->height());
        }
    }
};

// Creates a W owned by parent, sets its object name to the outlet string and places it at frame.
// The object names set this way are the strings registered in QBTRegisterFragmentPropertiesFile.
template <typename W>
W* make(QWidget* parent, const char* outlet, const QRect& frame)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(outlet));
    widget->setGeometry(frame);
    return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* outlet, const QString& title, int x, int y)
{
    // The check box runs from x to kMargin before the right edge at a fixed height of 20; at x 24
    // it is 260 - 24 - 8 = 228 wide.
    auto* box = make<QCheckBox>(parent, outlet, QRect(x, y, kWidth - x - kMargin, 20));
    box->setText(title);
    return box;
}

// A section view (an opaque container the inspector stacks), full width.
FullWidthView* section(QWidget* root, const char* outlet, int height)
{
    auto* view = make<FullWidthView>(root, outlet, QRect(0, 0, kWidth, height));
    // The mark makes the root's FullWidthView stretch the section along with the root.
    view->setProperty(kFullWidthProperty, true);
    // A filled background makes the section opaque, covering whatever lies under it at the same
    // place in the root.
    view->setAutoFillBackground(true);
    // Sections start hidden, all placed at 0,0 over the upper part, and stay invisible until
    // something shows them.
    view->hide();
    return view;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& frame)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(frame);
    return l;
}

ZWSegmentedControl* segments(QWidget* parent, const char* outlet, const QStringList& labels,
                             ZWSegmentedControl::TrackingMode mode, int x, int y)
{
    // Segmented control of fixed size 180 x 22, with one segment per label in list order, the
    // given tracking mode and the small control size.
    auto* control = make<ZWSegmentedControl>(parent, outlet, QRect(x, y, 180, 22));
    control->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        control->setLabel(labels[i], i);
    control->setTrackingMode(mode);
    control->setControlSize(ZWSegmentedControl::SmallSize);
    return control;
}

QWidget* build(QWidget* parent)
{
    auto* root = new FullWidthView(parent);
    // Built at 260 x 470; from here on, widths follow the host through the full-width marks.
    root->resize(kWidth, 470);

    // --- upper part
    label(root, QStringLiteral("Name"), QRect(kMargin, 10, 50, 20));
    // The name field starts at x 60, after its 50-wide label, and ends kMargin from the right: 260
    // - 60 - 8 = 192 wide.
    make<QLineEdit>(root, "name", QRect(60, 8, kWidth - 60 - kMargin, 22));
    checkBox(root, "hasStatusBarCheckbox", QStringLiteral("Status bar"), kMargin, 36);

    // The navigation-bar container spans the full width below the status-bar row. Its check boxes
    // are indented by level: 8 for the bar itself, 24 for its items, and 40 for the custom back
    // button under the back-button row.
    auto* navBar = make<FullWidthView>(root, "navBarSettingsView", QRect(0, 64, kWidth, 200));
    navBar->setProperty(kFullWidthProperty, true);
    checkBox(navBar, "hasNavBarCheckbox", QStringLiteral("Navigation bar"), kMargin, 4);
    checkBox(navBar, "hasTitleInNavBarCheckbox", QStringLiteral("Title"), 24, 4 + kRow);
    checkBox(navBar, "hasBackButtonInNavBarCheckbox", QStringLiteral("Back button"), 24, 4 + 2 * kRow);
    checkBox(navBar, "useCustomNavBarBackButtonCheckbox", QStringLiteral("Custom back button"), 40, 4 + 3 * kRow);
    checkBox(navBar, "hasActionButtonInNavBarCheckbox", QStringLiteral("Action button"), 24, 4 + 4 * kRow);
    // The label sits 2 below its field's top (6 + 120 = 126 versus 4 + 120 = 124) so that it lines
    // up with the 22-high field.
    label(navBar, QStringLiteral("Title from"), QRect(24, 6 + 5 * kRow, 70, 20));
    make<QLineEdit>(navBar, "navBarTitleLinkage", QRect(96, 4 + 5 * kRow, kWidth - 96 - kMargin, 22));
    // The last row uses an offset of 8 instead of 4, leaving extra space after the title row: y =
    // 8 + 144 = 152.
    checkBox(navBar, "react_navBarRendersBelowForegroundItems", QStringLiteral("Bar below foreground elements"), 24,
             8 + 6 * kRow);

    // The display container starts at y 270, just after the navigation-bar container ends at 64 +
    // 200 = 264.
    auto* display = make<FullWidthView>(root, "displayAndOrientationView", QRect(0, 270, kWidth, 90));
    display->setProperty(kFullWidthProperty, true);
    label(display, QStringLiteral("Orientation"), QRect(kMargin, 4, 120, 18));
    // Orientation accepts any combination of its segments (SelectAny), while the scroll direction
    // below takes a single one (SelectOne).
    segments(display, "orientationSeg", {QStringLiteral("Portrait"), QStringLiteral("Landscape")},
             ZWSegmentedControl::SelectAny, kMargin, 22);
    label(display, QStringLiteral("Scroll direction"), QRect(kMargin, 48, 120, 18));
    segments(display, "scrollDirectionSeg", {QStringLiteral("Vertical"), QStringLiteral("Horizontal")},
             ZWSegmentedControl::SelectOne, kMargin, 66);

    // --- menu section (single-page screens): format description, drawer width, tab bar height
    // The four format buttons carry the tags 1000 + format; the size note carries the tag 81.
    QWidget* menu = section(root, "menuPropsView", 214);
    const QStringList formats{QStringLiteral("Screen"), QStringLiteral("Drawer"), QStringLiteral("Tab bar"),
                              QStringLiteral("Custom bar")};
    // Buttons step by 61 from x 8 with width 58, so the fourth (format 3) spans 191 to 249, inside
    // the 252 right margin. Each button's tag is 1000 plus its index in formats.
    for (int format = 0; format < formats.size(); ++format) {
        auto* button = new ZWHighlightingIconButton(menu);
        button->setText(formats.at(format));
        button->setGeometry(kMargin + format * 61, 4, 58, 44);
        ZWSetViewTag(button, 1000 + format);
    }
    // A wrapped, top-left aligned area for the format description; it holds no text when built.
    auto* info = make<QLabel>(menu, "menuStyleInfo", QRect(kMargin, 52, kWidth - 2 * kMargin, 46));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(menu, QStringLiteral("Width"), QRect(kMargin, 104, 50, 20));
    auto* width = make<QLineEdit>(menu, "pointSizeWidth", QRect(60, 102, 60, 22));
    label(menu, QStringLiteral("Height"), QRect(130, 104, 50, 20));
    auto* height = make<QLineEdit>(menu, "pointSizeHeight", QRect(180, 102, 60, 22));
    // Explicit tab order from the width field to the height field.
    QWidget::setTabOrder(width, height);
    // This empty label has no outlet name; it is reached through its tag 81.
    auto* note = label(menu, QString(), QRect(kMargin, 128, kWidth - 2 * kMargin, 18));
    ZWSetViewTag(note, 81);
    segments(menu, "menuDisplayStyleSeg", {QStringLiteral("Over"), QStringLiteral("Beside")},
             ZWSegmentedControl::SelectOne, kMargin, 152);
    label(menu, QStringLiteral("Unselected items"), QRect(kMargin, 186, 120, 20));
    make<ZWColorWell>(menu, "menuUnselectedColor", QRect(140, 184, 40, 22));

    // --- login gate section: the type and its description, the two targets, then the sub-panel of the
    // type (the inspector places it under the failure target). The web-service note carries the tag 60.
    QWidget* gate = section(root, "gatePropsView", 236);
    segments(gate, "gateTypeSeg", {QStringLiteral("Password"), QStringLiteral("Web server")},
             ZWSegmentedControl::SelectOne, kMargin, 6);
    auto* gateInfo = make<QLabel>(gate, "gateInfo", QRect(kMargin, 32, kWidth - 2 * kMargin, 36));
    gateInfo->setWordWrap(true);
    gateInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(gate, QStringLiteral("On success"), QRect(kMargin, 74, 80, 20));
    make<ZWPopUpButton>(gate, "gatePopup_onSuccess", QRect(96, 72, kWidth - 96 - kMargin, 24));
    label(gate, QStringLiteral("On failure"), QRect(kMargin, 106, 80, 20));
    make<ZWPopUpButton>(gate, "gatePopup_onFailure", QRect(96, 104, kWidth - 96 - kMargin, 24));
    // Both type sub-panels share the frame at 30,132, start hidden, and are kWidth - 36 = 224
    // wide. They are not marked full-width, so they keep that width when the section grows.
    auto* simpleLogin = make<QWidget>(gate, "gateSubprops_simpleLogin", QRect(30, 132, kWidth - 36, 60));
    simpleLogin->hide();
    label(simpleLogin, QStringLiteral("Password"), QRect(0, 6, 70, 20));
    make<QLineEdit>(simpleLogin, "gateSimpleLoginPass", QRect(72, 4, kWidth - 36 - 72, 22));
    label(simpleLogin, QStringLiteral("Entered in"), QRect(0, 36, 70, 20));
    make<ZWPopUpButton>(simpleLogin, "gateSimpleLoginElementPopup", QRect(72, 34, kWidth - 36 - 72, 24));
    auto* webService = make<QWidget>(gate, "gateSubprops_webService", QRect(30, 132, kWidth - 36, 96));
    webService->hide();
    make<ZWPopUpButton>(webService, "gateWebServicePopup", QRect(0, 4, kWidth - 36, 24));
    auto* serviceNote = label(webService, QString(), QRect(0, 32, kWidth - 36, 62));
    serviceNote->setWordWrap(true);
    serviceNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Like the menu note, this label has no outlet name and is reached through its tag 60.
    ZWSetViewTag(serviceNote, 60);

    // --- multi-page section
    QWidget* pages = section(root, "seqPropsView", 156);
    label(pages, QStringLiteral("Pages"), QRect(kMargin, 12, 60, 20));
    make<QLineEdit>(pages, "seqDuration", QRect(70, 10, 60, 22));
    checkBox(pages, "seqAutoexpandCheckbox", QStringLiteral("One page per row of a data sheet"), kMargin, 40);
    // The source popup is indented to 24, under the auto-expand check box it belongs to.
    make<ZWPopUpButton>(pages, "seqAutoexpandSourcePopup", QRect(24, 64, kWidth - 24 - kMargin, 24));
    checkBox(pages, "seqEnableSwipeGestureCheckbox", QStringLiteral("Swipe between pages"), kMargin, 96);
    label(pages, QStringLiteral("Current page to"), QRect(kMargin, 126, 100, 20));
    make<ZWPopUpButton>(pages, "seqCurrentPageDataSlotPopup", QRect(110, 124, kWidth - 110 - kMargin, 24));

    // --- stencil section (over the upper part)
    QWidget* stencil = section(root, "nestablePropsView", 150);
    // The stencil section repeats the width/height pair under its own outlet names, so its fields
    // stay separate from the menu section's.
    label(stencil, QStringLiteral("Width"), QRect(kMargin, 10, 50, 20));
    auto* nestableWidth = make<QLineEdit>(stencil, "nestablePointSizeWidth", QRect(60, 8, 60, 22));
    label(stencil, QStringLiteral("Height"), QRect(130, 10, 50, 20));
    auto* nestableHeight = make<QLineEdit>(stencil, "nestablePointSizeHeight", QRect(180, 8, 60, 22));
    QWidget::setTabOrder(nestableWidth, nestableHeight);
    checkBox(stencil, "nestableFillHorizCheckbox", QStringLiteral("Fill screen width"), kMargin, 40);
    label(stencil, QStringLiteral("Scroll direction"), QRect(kMargin, 70, 120, 18));
    segments(stencil, "nestableScrollDirectionSeg", {QStringLiteral("Vertical"), QStringLiteral("Horizontal")},
             ZWSegmentedControl::SelectOne, kMargin, 90);

    // --- web variant (never stacked into the view)
    QWidget* web = section(root, "plinthworkView", 110);
    // The web variant's size fields are number scrub fields, unlike the line edits used for sizes
    // in the menu and stencil sections.
    checkBox(web, "reactResponsiveIsFluidCheckbox", QStringLiteral("Fluid container"), kMargin, 6);
    checkBox(web, "reactCustomSizeForceContentToWidthCheckbox", QStringLiteral("Force content to width"), kMargin, 30);
    auto* webWidth = make<ZWNumberScrubField>(web, "reactCustomSizeWidth", QRect(60, 58, 60, 22));
    auto* webHeight = make<ZWNumberScrubField>(web, "reactCustomSizeHeight", QRect(180, 58, 60, 22));
    QWidget::setTabOrder(webWidth, webHeight);
    return root;
}

} // namespace

void QBTRegisterFragmentPropertiesFile()
{
    // call_once lets only the first call register, even when several threads call at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        // Registers the name with the outlet list, an empty second list, and build as the function
        // that creates the tree. Each name in the list is an object name set in build.
        QBTInterfaceFile::registerFile(
            QStringLiteral("FragmentProperties"),
            {{QStringLiteral("name"), QStringLiteral("navBarSettingsView"), QStringLiteral("hasStatusBarCheckbox"),
              QStringLiteral("hasNavBarCheckbox"), QStringLiteral("hasTitleInNavBarCheckbox"),
              QStringLiteral("hasBackButtonInNavBarCheckbox"), QStringLiteral("useCustomNavBarBackButtonCheckbox"),
              QStringLiteral("hasActionButtonInNavBarCheckbox"), QStringLiteral("navBarTitleLinkage"),
              QStringLiteral("react_navBarRendersBelowForegroundItems"), QStringLiteral("displayAndOrientationView"),
              QStringLiteral("orientationSeg"), QStringLiteral("scrollDirectionSeg"), QStringLiteral("menuPropsView"),
              QStringLiteral("menuStyleInfo"), QStringLiteral("pointSizeWidth"), QStringLiteral("pointSizeHeight"),
              QStringLiteral("menuDisplayStyleSeg"), QStringLiteral("menuUnselectedColor"),
              QStringLiteral("gatePropsView"), QStringLiteral("gateInfo"), QStringLiteral("gateTypeSeg"),
              QStringLiteral("gatePopup_onSuccess"), QStringLiteral("gatePopup_onFailure"),
              QStringLiteral("gateSubprops_simpleLogin"), QStringLiteral("gateSubprops_webService"),
              QStringLiteral("gateSimpleLoginPass"), QStringLiteral("gateSimpleLoginElementPopup"),
              QStringLiteral("gateWebServicePopup"), QStringLiteral("seqPropsView"), QStringLiteral("seqDuration"),
              QStringLiteral("seqAutoexpandCheckbox"), QStringLiteral("seqAutoexpandSourcePopup"),
              QStringLiteral("seqEnableSwipeGestureCheckbox"), QStringLiteral("seqCurrentPageDataSlotPopup"),
              QStringLiteral("nestablePropsView"), QStringLiteral("nestablePointSizeWidth"),
              QStringLiteral("nestablePointSizeHeight"), QStringLiteral("nestableFillHorizCheckbox"),
              QStringLiteral("nestableScrollDirectionSeg"), QStringLiteral("plinthworkView"),
              QStringLiteral("reactResponsiveIsFluidCheckbox"),
              QStringLiteral("reactCustomSizeForceContentToWidthCheckbox"), QStringLiteral("reactCustomSizeWidth"),
              QStringLiteral("reactCustomSizeHeight")},
             {}},
            build);
    });
}
