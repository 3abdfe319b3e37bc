// The project window's toolbar: its items in their order, each built by the window controller.

#include "QBTDocumentWindow.h"
#include "QBTDocumentWindowController.h"
#include "ZWImageNamed.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

// Identifiers of the built-in spacing, separator and other standard items; the spacing and
// separator items are the ones toolbarItemForItemIdentifier builds itself, and the others fall to
// its disabled fallback.
const QString kQBTToolbarFlexibleSpaceItemIdentifier = QStringLiteral("QBTToolbarFlexibleSpaceItem");
const QString kQBTToolbarSpaceItemIdentifier = QStringLiteral("QBTToolbarSpaceItem");
const QString kQBTToolbarSeparatorItemIdentifier = QStringLiteral("QBTToolbarSeparatorItem");
const QString kQBTToolbarShowColorsItemIdentifier = QStringLiteral("QBTToolbarShowColorsItem");
const QString kQBTToolbarCustomizeToolbarItemIdentifier = QStringLiteral("QBTToolbarCustomizeToolbarItem");

namespace doctoolbar {

// The items that hold a button: where the button sits in its view, and what it says and sends.
struct BlockButtonItem {
    const char* identifier;
    const char* buttonName;
    int x;
    int width;
    const char* title;
    const char* selector;
};

// Matched by identifier in toolbarItemForItemIdentifier. Only the first entry has x > 0: its 45
// pixels hold the 43-pixel "Create:" label and a 2-pixel gap, so the three buttons read as one
// "Create:" group.
constexpr BlockButtonItem kBlockButtonItems[] = {
    {"QBTAddVisualBlock", "QBTAddVisualBlockButton", 45, 88, "Visual Block...", "addVisualBlock:"},
    {"QBTAddDataBlock", "QBTAddDataBlock", 0, 84, "Data Block...", "addDataBlock:"},
    {"QBTAddSatelliteApp", "QBTAddSatelliteApp", 0, 90, "Satellite App...", "addSatelliteAppBlock:"},
};

// The items that show a picture.
struct ImageItem {
    const char* identifier;
    const char* label;
    const char* imageName;
    const char* selector;
};

// Each identifier here becomes a plain icon action whose text doubles as its tool tip; its
// selector is stored in the "selector" property that addToolbarItems checks.
constexpr ImageItem kImageItems[] = {
    {"VivuImportImageOrGraphic", "Import Image / Graphic", "tb_import_vector", "importImageOrGraphics:"},
    {"VivuImportMovie", "Import Movie", "tb_import_movie2", "importMovie:"},
    {"QBTImportAsButton", "Import Button", "tb_import_as_button", "importGraphicsAsButton:"},
    {"VivuAddScreenGuide", "Add Keyline", "tb_keyline", "addScreenGuide:"},
    {"VivuPreview", "Open in iOS Simulator", "_external_iossimulatoricon", "runInSimulator:"},
    {"QBTOpenInXcode", "Open in Xcode", "_external_xcodeicon", "openInXcode:"},
    {"QBTOpenInAndroidZavira", "Android Zavira", "_external_androidstudioicon", "openInAndroidZavira:"},
    {"QBTExport", "Export", "tb_publish", "exportProject:"},
};

// The width of a fixed space.
constexpr int kSpaceWidth = 32;
// The smallest size of a picture item.
constexpr QSize kImageItemMinimumSize(32, 32);

// Starts from a default-constructed font, so the family follows the application's default font;
// only the size is forced to 11 points for the block buttons and their label.
QFont smallSystemFont()
{
    QFont font;
    font.setPointSizeF(11);
    return font;
}

// A function-local static, made on the first call and shared by every controller; it stays empty
// until setAndroidZaviraIconLookup installs one.
QBTDocumentWindowController::IconLookup& androidZaviraIconLookup()
{
    static QBTDocumentWindowController::IconLookup lookup;
    return lookup;
}

} // namespace doctoolbar

// Replaces the shared lookup. Items already built keep their enabled state, because the state is
// read only while an item is being built.
void QBTDocumentWindowController::setAndroidZaviraIconLookup(IconLookup lookup)
{
    doctoolbar::androidZaviraIconLookup() = std::move(lookup);
}

QStringList QBTDocumentWindowController::toolbarDefaultItemIdentifiers()
{
    return {QStringLiteral("QBTAddVisualBlock"),
            QStringLiteral("QBTAddDataBlock"),
            QStringLiteral("QBTAddSatelliteApp"),
            QStringLiteral("VivuImportImageOrGraphic"),
            QStringLiteral("VivuImportMovie"),
            QStringLiteral("QBTImportAsButton"),
            QStringLiteral("VivuAddScreenGuide"),
            kQBTToolbarFlexibleSpaceItemIdentifier,
            kQBTToolbarSpaceItemIdentifier,
            QStringLiteral("VivuPreview"),
            QStringLiteral("QBTOpenInXcode"),
            QStringLiteral("QBTOpenInAndroidZavira"),
            QStringLiteral("QBTOpenInTizenIDE"),
            QStringLiteral("QBTPublish"),
            QStringLiteral("QBTExport")};
}

QStringList QBTDocumentWindowController::toolbarAllowedItemIdentifiers()
{
    return {kQBTToolbarShowColorsItemIdentifier, kQBTToolbarCustomizeToolbarItemIdentifier, kQBTToolbarFlexibleSpaceItemIdentifier,
            kQBTToolbarSpaceItemIdentifier, kQBTToolbarSeparatorItemIdentifier};
}

// Tries the block-button table, then the image table, then the spacing and separator identifiers,
// and falls back to a disabled action. It never returns null, and every item is new and owned by
// `parent` through Qt parenting.
QAction* QBTDocumentWindowController::toolbarItemForItemIdentifier(const QString& identifier, QWidget* parent)
{
    for (const doctoolbar::BlockButtonItem& spec : doctoolbar::kBlockButtonItems) {
        if (identifier != QLatin1String(spec.identifier))
            continue;
        auto* item = new QWidgetAction(parent);
        auto* view = new QWidget(parent);
        view->setObjectName(identifier + QStringLiteral("View"));
        // The view is as wide as the button's right edge: 45 + 88 = 133 pixels for the
        // visual-block item and 84 for the data-block item, always 22 high.
        view->setFixedSize(spec.x + spec.width, 22);
        auto* button = new QPushButton(QString::fromLatin1(spec.title), view);
        button->setObjectName(QString::fromLatin1(spec.buttonName));
        button->setGeometry(spec.x, 0, spec.width, 22);
        button->setFont(doctoolbar::smallSystemFont());
        const QString selector = QString::fromLatin1(spec.selector);
        // The button is the connection's context, so the connection ends when the button is
        // destroyed; the selector is copied into the lambda because `spec` is only valid during
        // the loop.
        QObject::connect(button, &QPushButton::clicked, button, [this, button, selector] { performBlockAction(selector, button); });
        // The first item's button leaves room for its label.
        if (spec.x > 0) {
            auto* label = new QLabel(QStringLiteral("Create:"), view);
            label->setObjectName(QStringLiteral("QBTAddVisualBlockLabel"));
            label->setGeometry(0, 0, 43, 18);
            label->setFont(doctoolbar::smallSystemFont());
            label->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        // The QWidgetAction takes ownership of the view, which then appears in the toolbar in
        // place of a tool button.
        item->setDefaultWidget(view);
        item->setObjectName(identifier);
        return item;
    }
    for (const doctoolbar::ImageItem& spec : doctoolbar::kImageItems) {
        if (identifier != QLatin1String(spec.identifier))
            continue;
        auto* item = new QAction(parent);
        item->setObjectName(identifier);
        item->setIcon(QIcon(QPixmap::fromImage(ZWImageNamed(QString::fromLatin1(spec.imageName)))));
        item->setText(QString::fromLatin1(spec.label));
        item->setToolTip(item->text());
        const QString selector = QString::fromLatin1(spec.selector);
        // This property marks the action as an image item; addToolbarItems reads it to give the
        // action's tool button its minimum size.
        item->setProperty("selector", selector);
        QObject::connect(item, &QAction::triggered, item, [this, item, selector] { performAction(selector, item); });
        if (identifier == QLatin1String("QBTOpenInAndroidZavira")) {
            const IconLookup& lookup = doctoolbar::androidZaviraIconLookup();
            // Enabled only when a lookup has been installed and it returns a non-null icon; with
            // the empty default lookup the item stays disabled.
            item->setEnabled(lookup && !lookup().isNull());
        }
        return item;
    }
    // The flexible space expands horizontally and pushes the following items to the right edge;
    // the plain space is a fixed 32 pixels wide.
    if (identifier == kQBTToolbarFlexibleSpaceItemIdentifier || identifier == kQBTToolbarSpaceItemIdentifier) {
        auto* item = new QWidgetAction(parent);
        item->setObjectName(identifier);
        auto* space = new QWidget(parent);
        if (identifier == kQBTToolbarFlexibleSpaceItemIdentifier)
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            space->setFixedWidth(doctoolbar::kSpaceWidth);
        item->setDefaultWidget(space);
        return item;
    }
    if (identifier == kQBTToolbarSeparatorItemIdentifier) {
        auto* item = new QAction(parent);
        item->setObjectName(identifier);
        // Qt draws a separator action as a divider line, and a separator never triggers.
        item->setSeparator(true);
        return item;
    }
    // Any other identifier (the Tizen IDE's and publishing's places among them): an empty item that
    // sends nothing.
    auto* item = new QAction(parent);
    item->setObjectName(identifier);
    item->setEnabled(false);
    return item;
}

// Nothing happens without a toolbar. Otherwise each default identifier is built and appended in
// order, so the default list sets the left-to-right order.
void QBTDocumentWindowController::addToolbarItems()
{
    if (!m_toolbar)
        return;
    for (const QString& identifier : toolbarDefaultItemIdentifiers()) {
        QAction* item = toolbarItemForItemIdentifier(identifier, m_toolbar);
        m_toolbar->addAction(item);
        // Only image items have the property; block buttons and spaces are widget actions whose
        // size is already fixed.
        if (item->property("selector").isValid()) {
            // widgetForAction finds the tool button the toolbar made for the action; the minimum
            // keeps each picture button at least 32 by 32.
            if (QWidget* button = m_toolbar->widgetForAction(item))
                button->setMinimumSize(doctoolbar::kImageItemMinimumSize);
        }
    }
}
