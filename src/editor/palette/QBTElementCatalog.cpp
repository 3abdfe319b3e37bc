/*
 * Builds the palette's catalogue entries as QVariantMaps from two sources: a fixed table of
 * built-in element kinds, filtered by the screen's supported-class dictionaries, and one entry per
 * element plug-in, read from a temporary instance of that plug-in. recreateContentArrays is the
 * entry point. It recomputes the atomic list on every call and empties the containers. It appends
 * the cached plug-in entries to the combined list only when a document is given and the supported
 * list is empty. The static helpers then decide which entries a visible type shows, resolve each
 * tile's image, and wrap the entries into the item descriptors the view displays.
 */
#include "QBTElementCatalog.h"

#include "QBTDocument.h"
#include "QBTPaletteElementPlugins.h"
#include "ZWCoder.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"

#include <QSet>
#include <QSizeF>

namespace K = QBTElementCatalogKey;

namespace {

// This class name selects the supported-list dictionary whose button options are read, and it
// decides whether the Button and ButtonUnlessOnlyBordered rows are offered.
const QString kButtonClass = QStringLiteral("QBTButtonClip");
// Every plug-in entry uses this one class; the plug-ins are told apart only by pluginPackageId.
const QString kScriptedClass = QStringLiteral("QBTScriptedClip");

// When a built-in entry is offered under a supported list.
enum class Offered {
    // Offered even when the supported list is non-empty and names none of its classes.
    Always,
    ButtonUnlessOnlyBordered, // the button class, and not only bordered buttons
    Button,                   // the button class
    Class,                    // its own class ("className"), or the one named in `offeredClass`
};

// One row of the built-in table; builtInEntries turns it into an entry by copying further, then
// adding the title, class, instance name, image name, description and, when set, the size text.
struct BuiltIn {
    QString title;
    QString className;
    QString instanceName;
    QString imageName;
    QSizeF size; // empty: none
    // Extra entry keys copied in first, so the fixed keys written after them win on any clash.
    QVariantMap further;
    QString description;
    // Rows that set no rule are offered only for their own class.
    Offered offered = Offered::Class;
    QString offeredClass; // for Offered::Class when it differs from className
};

// Shared by the two photo rows so that their descriptions stay identical.
QString imageDescription()
{
    return QStringLiteral("An image. The default content is a placeholder, you can change it by double-clicking the "
                          "element.");
}

// Rebuilt on each call because the Bordered button row takes its size and border style from the
// supported list; the order of rows here is the order of the tiles.
QList<BuiltIn> builtInTable(const QSizeF& borderedSize, const QString& borderStyle)
{
    const QString newText = QStringLiteral("New text. Double-click to edit");
    const QString rightArrow = QStringLiteral("Right arrow");
    // The Fixed text block row names QBTExpandingTextClip as its offered class, so it appears
    // whenever the expanding text class is supported, even if its own class is not.
    return {
        {QStringLiteral("Button"), kButtonClass, QStringLiteral("button"), QStringLiteral("element_button"), {},
         {{K::buttonStyle, 2}, {K::iconPosition, 1}, {K::iconTemplatePluginName, rightArrow}},
         QStringLiteral("A standard button with a text label and an icon."), Offered::ButtonUnlessOnlyBordered, {}},
        {QStringLiteral("Bordered button"), kButtonClass, QStringLiteral("button"),
         QStringLiteral("element_button_bordered1"), borderedSize,
         {{K::buttonStyle, 0}, {K::defaultBorderStyle, borderStyle}, {K::iconTemplatePluginName, rightArrow}},
         QStringLiteral("A button with a thin border. You can edit the background and border styles."), Offered::Button,
         {}},
        {QStringLiteral("Back button"), kButtonClass, QStringLiteral("back button"), QStringLiteral("element_backbutton"),
         {},
         {{K::buttonStyle, 2},
          {K::iconPosition, 0},
          {K::defaultText, QStringLiteral("Back")},
          {K::defaultTapInteraction, QStringLiteral("goBack")},
          {K::iconTemplatePluginName, QStringLiteral("Left arrow")}},
         QStringLiteral("A button configured as a Back button (left-pointing arrow as icon)."),
         Offered::ButtonUnlessOnlyBordered, {}},
        {QStringLiteral("Icon button"), kButtonClass, QStringLiteral("icon button"), QStringLiteral("element_menubutton"),
         QSizeF(18, 16),
         {{K::buttonStyle, 1},
          {K::defaultText, QStringLiteral("Icon button")},
          {K::iconTemplatePluginName, QStringLiteral("Menu lines")}},
         QStringLiteral("A button configured with a menu icon. You can change the icon in the Inspector."),
         Offered::ButtonUnlessOnlyBordered, {}},
        {QStringLiteral("Floating action button"), kButtonClass, QStringLiteral("fab"),
         QStringLiteral("element_floatingactionbutton_mui"), QSizeF(30, 30),
         {{K::buttonStyle, 1},
          {K::defaultBackgroundStyle, QStringLiteral("fab")},
          {K::iconTemplatePluginName, QStringLiteral("Add #5")}},
         QStringLiteral("A round action button."), Offered::ButtonUnlessOnlyBordered, {}},
        {QStringLiteral("Hotspot"), kButtonClass, QStringLiteral("hotspot"), QStringLiteral("element_emptybutton"),
         QSizeF(60, 60), {{K::buttonStyle, 255}},
         QStringLiteral("A button without image or text. You can place this on top of other elements to make links."),
         Offered::ButtonUnlessOnlyBordered, {}},
        {QStringLiteral("Multi-part button"), QStringLiteral("QBTMultipartButtonClip"), QStringLiteral("multibutton"),
         QStringLiteral("element_multibutton"), QSizeF(100, 17), {},
         QStringLiteral("A button with multiple segments. One segment highlights to indicate a selection."),
         Offered::Class, {}},
        {QStringLiteral("Expanding text block"), QStringLiteral("QBTExpandingTextClip"), QStringLiteral("text"),
         QStringLiteral("element_text_expanding"), QSizeF(105, 50), {{K::defaultText, newText}},
         QStringLiteral("A block of text that expands to fit its content. (You can also use the Text tool for this.)"),
         Offered::Class, {}},
        {QStringLiteral("Fixed text block"), QStringLiteral("QBTFixedTextClip"), QStringLiteral("text"),
         QStringLiteral("element_text_fixed"), QSizeF(105, 10), {{K::defaultText, newText}},
         QStringLiteral("A fixed-size block of text. (You can also use the Text tool for this.)"), Offered::Class,
         QStringLiteral("QBTExpandingTextClip")},
        {QStringLiteral("Landscape image"), QStringLiteral("QBTImageClip"), QStringLiteral("image"),
         QStringLiteral("element_image_landscape"), QSizeF(60, 33.9),
         {{K::defaultContentImageName, QStringLiteral("sampleimage_swamp")}}, imageDescription(), Offered::Always, {}},
        {QStringLiteral("Portrait image"), QStringLiteral("QBTImageClip"), QStringLiteral("image"),
         QStringLiteral("element_image_portrait"), QSizeF(33.35, 50),
         {{K::defaultContentImageName, QStringLiteral("sampleimage_fashion")}}, imageDescription(), Offered::Always, {}},
        {QStringLiteral("Placeholder with transparency"), QStringLiteral("QBTImageClip"), QStringLiteral("roundimage"),
         QStringLiteral("element_image_round"), QSizeF(40, 40),
         {{K::defaultContentImageName, QStringLiteral("zavira_badge_blue_512px")}},
         QStringLiteral("An image with transparent background. The default content is a placeholder, you can change it "
                        "by double-clicking the element."),
         Offered::Always, {}},
        {QStringLiteral("Video"), QStringLiteral("QBTVideoClip"), QStringLiteral("video"), QStringLiteral("tb_import_movie2"),
         {}, {},
         QStringLiteral("A video. The default content is a placeholder, you can change it by double-clicking the element."),
         Offered::Class, {}},
        {QStringLiteral("Text field"), QStringLiteral("QBTTextFieldClip"), QStringLiteral("field"),
         QStringLiteral("element_textfield"), QSizeF(100, 15), {},
         QStringLiteral("A single line of text that the user can edit."), Offered::Class, {}},
        {QStringLiteral("Editable text area"), QStringLiteral("QBTTextAreaClip"), QStringLiteral("textarea"),
         QStringLiteral("element_textarea"), QSizeF(100, 80), {}, QStringLiteral("A box of text that the user can edit."),
         Offered::Class, {}},
        {QStringLiteral("Switch (checkbox)"), QStringLiteral("QBTSwitchClip"), QStringLiteral("switch"),
         QStringLiteral("element_switch"), QSizeF(34, 17), {},
         QStringLiteral("A toggle button with a native look. Can be used like a checkbox."), Offered::Class, {}},
        {QStringLiteral("Picker"), QStringLiteral("QBTPickerClip"), QStringLiteral("picker"),
         QStringLiteral("element_picker"), QSizeF(80, 15), {},
         QStringLiteral("A picker for choosing a value from a list of options."), Offered::Class, {}},
        {QStringLiteral("Progress indicator"), QStringLiteral("QBTProgressIndicatorClip"), QStringLiteral("progress"),
         QStringLiteral("element_progressind"), QSizeF(17, 17), {},
         QStringLiteral("Spinning graphic that animates when the block is busy (e.g. doing login)."), Offered::Class, {}},
        {QStringLiteral("Web content"), QStringLiteral("QBTWebViewClip"), QStringLiteral("webcontent"),
         QStringLiteral("element_webcontent"), QSizeF(120, 120), {},
         QStringLiteral("The contents of a web page embedded within a frame."), Offered::Class, {}},
        {QStringLiteral("Map"), QStringLiteral("QBTMapViewClip"), QStringLiteral("map"),
         QStringLiteral("mapkit_screenshot_leipzig"), QSizeF(100, 100), {},
         QStringLiteral("A live map displayed using the device's built-in system (e.g. Apple Maps in iOS)."),
         Offered::Class, {}},
        {QStringLiteral("List / Grid"), QStringLiteral("QBTGridContainerClip"), QStringLiteral("list"),
         QStringLiteral("element_list"), QSizeF(110, 100), {},
         QStringLiteral("A dynamic list or grid. A stencil block provides the visual \"skeleton\" and a data sheet "
                        "provides the changing content."),
         Offered::Class, {}},
    };
}

// A size value of the supported list: a size, or its text form.
QSizeF sizeValue(const QVariant& value, const QSizeF& fallback)
{
    // Strings are kept out of this branch so that they are always parsed by ZWSizeFromString.
    if (value.canConvert<QSizeF>() && value.typeId() != QMetaType::QString)
        return value.toSizeF();
    if (value.typeId() == QMetaType::QString)
        return ZWSizeFromString(value.toString());
    // A value of neither form keeps the caller's fallback, here the current bordered size.
    return fallback;
}

} // namespace

// plugins may be null; pluginEntries then yields no entries.
QBTElementCatalog::QBTElementCatalog(std::shared_ptr<QBTPaletteElementPlugins> plugins)
    : m_plugins(std::move(plugins))
{
}

QBTElementCatalog::~QBTElementCatalog() = default;

QVariantList QBTElementCatalog::builtInEntries(const QVariantList& supportedClasses)
{
    // With an empty list every row is offered: buttons is true, onlyBorderedButtons stays false
    // and each Class check passes.
    const bool restricted = !supportedClasses.isEmpty();
    QSet<QString> supported;
    bool onlyBorderedButtons = false;
    // Defaults for the Bordered button row when no button dictionary overrides them.
    QString borderStyle = QStringLiteral("rounded-thin");
    QSizeF borderedSize(50, 15);
    // A non-map item gives an empty map, so an empty class name is added; it still counts as a
    // restriction.
    for (const QVariant& item : supportedClasses) {
        const QVariantMap dictionary = item.toMap();
        const QString cls = dictionary.value(QStringLiteral("class")).toString();
        supported.insert(cls);
        if (cls != kButtonClass)
            continue;
        // Set again by each button dictionary, so with duplicates the last one decides, and a
        // missing key means false.
        onlyBorderedButtons = dictionary.value(QStringLiteral("onlyBorderedButtons"), false).toBool();
        // Unlike the flag, border style and size change only when the key is present, so the last
        // dictionary that gives them wins.
        if (const QVariant style = dictionary.value(QStringLiteral("borderStyle")); style.isValid())
            borderStyle = style.toString();
        // For example, contentSize QSizeF(80, 20) becomes the Bordered button's defaultContentSize
        // in text form.
        if (const QVariant size = dictionary.value(QStringLiteral("contentSize")); size.isValid())
            borderedSize = sizeValue(size, borderedSize);
    }
    const bool buttons = !restricted || supported.contains(kButtonClass);

    QVariantList entries;
    for (const BuiltIn& row : builtInTable(borderedSize, borderStyle)) {
        bool offered = true;
        // Example: the list [{class: QBTButtonClip, onlyBorderedButtons: true}] yields Bordered
        // button, then the Always rows (Landscape image, Portrait image, Placeholder with
        // transparency). The other button rows and the Class rows are dropped.
        switch (row.offered) {
        case Offered::Always:
            break;
        case Offered::ButtonUnlessOnlyBordered:
            offered = buttons && !onlyBorderedButtons;
            break;
        case Offered::Button:
            offered = buttons;
            break;
        case Offered::Class:
            // offeredClass overrides className only when it is set; for Fixed text block, [{class:
            // QBTExpandingTextClip}] offers both text rows.
            offered = !restricted || supported.contains(row.offeredClass.isEmpty() ? row.className : row.offeredClass);
            break;
        }
        if (!offered)
            continue;
        QVariantMap entry = row.further;
        entry.insert(K::title, row.title);
        entry.insert(K::className, row.className);
        entry.insert(K::defaultInstanceName, row.instanceName);
        entry.insert(K::imageName, row.imageName);
        entry.insert(K::description, row.description);
        // An empty QSizeF (width or height ≤ 0, as the default-constructed one is) adds no key,
        // leaving the element class's own default.
        if (!row.size.isEmpty())
            entry.insert(K::defaultContentSize, ZWStringFromSize(row.size));
        entries.append(entry);
    }
    return entries;
}

// Asks the plug-in source for each package id and builds one entry from a temporary element; the
// element is released at the end of each pass of the loop.
QVariantList QBTElementCatalog::pluginEntries(QBTDocument& document)
{
    QVariantList entries;
    // With no plug-in source the empty list is returned, and recreateContentArrays caches it like
    // any other result.
    if (!m_plugins)
        return entries;
    for (const QString& packageId : m_plugins->elementPluginPackageIds()) {
        std::unique_ptr<QBTPaletteTemporaryElement> element =
            m_plugins->makeTemporaryElement(ZWFormat(QStringLiteral("<tempInstance: %@>"), packageId), packageId);
        // A package that yields no element is skipped silently.
        if (!element)
            continue;
        // The element gets the document's app patch before its name, icon, size and description
        // are read.
        element->setAppPatch(document.appPatch());
        const QString name = element->displayName();
        // Only a null name skips the plug-in; an empty but non-null name still makes an entry.
        if (name.isNull()) {
            ZWLog(QStringLiteral("** %s: plugin doesn't have a display name when instantiated: %@"),
                  ZW_METHOD_NAME, packageId);
            continue;
        }
        QString imageName = QStringLiteral("ui_icon_canvas");
        if (const QImage icon = element->pluginIcon(); !icon.isNull()) {
            // Registered under a per-package name so that tileImage later finds the icon through
            // ZWImageNamed.
            imageName = QStringLiteral("QBTPluginIcon::") + packageId;
            ZWSetImageForName(icon, imageName);
        }
        QSizeF size = element->defaultSizeInPoints();
        bool nonVisual = false;
        // Only a non-positive side triggers the fallback. For example, (0, 40) becomes 72 × 72, or
        // 10 × 10 for a non-visual element. isNonVisual is set only on this path, so a non-visual
        // plug-in that reports a positive size is listed as visual.
        if (size.width() <= 0 || size.height() <= 0) {
            size = QSizeF(72, 72);
            if (element->isNonVisualElement()) {
                size = QSizeF(10, 10);
                nonVisual = true;
            }
        }
        const QString sizeText = ZWStringFromSize(size);
        ZWLog(QStringLiteral("clip with plugin '%@': default size is %@"), packageId, sizeText);
        entries.append(QVariantMap{
            {K::title, name},
            {K::description, element->displayDescription()},
            {K::defaultInstanceName, element->defaultNameForNewInstance()},
            {K::className, kScriptedClass},
            {K::pluginPackageId, packageId},
            {K::imageName, imageName},
            {K::defaultContentSize, sizeText},
            {K::isNonVisual, nonVisual},
        });
    }
    return entries;
}

void QBTElementCatalog::recreateContentArrays(const QVariantList& supportedClasses, QBTDocument* document)
{
    // Built-in entries are recomputed on every rebuild, because they depend on the supported list.
    m_atomic = builtInEntries(supportedClasses);
    m_containers.clear();
    m_all = m_atomic;
    // Plug-ins join only when the list is unrestricted and a document exists. Otherwise m_all
    // holds only built-ins, while m_scripted keeps any earlier cache, so section 3 may still list
    // plug-ins.
    if (document && supportedClasses.isEmpty()) {
        // Read once and reused until dropPluginEntries clears the cache.
        if (!m_scripted)
            m_scripted = pluginEntries(*document);
        m_all.append(*m_scripted);
        // Set to an empty list once; nothing here fills it.
        if (!m_topLevelComponents)
            m_topLevelComponents = QVariantList();
    }
}

// Sections 2 and 3 return copies made from the optionals, which are empty when never set.
QVariantList QBTElementCatalog::elementsArrayForSection(int section) const
{
    switch (section) {
    case 0:
        return m_containers;
    case 1:
        return m_atomic;
    case 2:
        return topLevelComponentContentItems();
    default:
        return scriptedContentItems();
    }
}

bool QBTElementCatalog::visibleTypeShowsEntry(quint64 visibleType, const QVariantMap& entry)
{
    switch (visibleType) {
    case QBTElementVisibleVisual:
        // Entries without the key, as every built-in entry is, count as visual.
        return !entry.value(K::isNonVisual).toBool();
    case QBTElementVisibleNonVisual:
        return entry.value(K::isNonVisual).toBool();
    case QBTElementVisiblePlugins:
        // Only plug-in entries carry this key.
        return entry.contains(K::pluginPackageId);
    default:
        // QBTElementVisibleAll and any unknown value show every entry.
        return true;
    }
}

QImage QBTElementCatalog::tileImage(const QVariantMap& entry)
{
    // Plug-in icons registered by pluginEntries are found here by their QBTPluginIcon:: name.
    QImage image = ZWImageNamed(entry.value(K::imageName).toString());
    if (image.isNull())
        image = entry.value(K::image).value<QImage>();
    if (image.isNull())
        image = ZWImageNamed(QStringLiteral("element_placeholder"));
    return image;
}

QVariantList QBTElementCatalog::itemDescriptors(const QVariantList& entries, quint64 visibleType)
{
    QVariantList descriptors;
    for (const QVariant& item : entries) {
        const QVariantMap entry = item.toMap();
        if (!visibleTypeShowsEntry(visibleType, entry))
            continue;
        // The whole entry rides along as dragClassDesc, and the view later reads it to build the
        // drag image.
        descriptors.append(QVariantMap{
            {QBTElementItemKey::dragClassDesc, entry},
            {QBTElementItemKey::image, tileImage(entry)},
            {QBTElementItemKey::infoText, entry.value(K::title)},
        });
    }
    return descriptors;
}
