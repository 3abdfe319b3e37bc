// The palette's catalogue: the built-in element kinds in order and as a screen's supported classes narrow
// them, the plug-in entries read from temporary plug-in elements and cached until the plug-ins change,
// the visible-type filter, the sectioned presentation and what a tile carries when dragged.

#include "EditorSmallProject.h"
#include "PaletteTestDoubles.h"
#include "PlinthResourceDir.h"
#include "QBTDocument.h"
#include "QBTElementCatalog.h"
#include "QBTElementDragPayload.h"
#include "QBTElementItemModel.h"
#include "QBTElementSectionedItemModel.h"
#include "QBTAppPatch.h"
#include "QBTPaletteElementPlugins.h"
#include "QBTPluginController.h"
#include "ZWJSValue.h"
#include "ZWPlatformFolders.h"
#include "ZWCoder.h"
#include "ZWImageNamed.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <plist/plist.h>

namespace K = QBTElementCatalogKey;

namespace {

// Titles of catalogue entries in order, for comparing a whole list at once.
QStringList titlesOf(const QVariantList& entries)
{
    QStringList titles;
    for (const QVariant& entry : entries)
        titles.append(entry.toMap().value(K::title).toString());
    return titles;
}

// Returns the first entry with that title, or an empty map when none has it, so a missing entry
// shows up as failed value checks rather than a crash.
QVariantMap entryTitled(const QVariantList& entries, const QString& title)
{
    for (const QVariant& entry : entries)
        if (entry.toMap().value(K::title).toString() == title)
            return entry.toMap();
    return {};
}

// A filled picture, 8 × 8 unless given, for icons and tile pictures whose colour a test reads
// back.
QImage solid(const QColor& colour, int w = 8, int h = 8)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The catalogue over a fake plug-in source.
struct CatalogFixture {
    std::shared_ptr<FakeElementPlugins> plugins = std::make_shared<FakeElementPlugins>();
    // Declared after plugins so it is built with the already-made source; swapping the two members
    // would hand it a null pointer.
    QBTElementCatalog catalog{plugins};
    // Supplies the document whose project graph the temporary plug-in elements receive.
    EditorSmallProject project;
};

} // namespace

TEST(QBTElementCatalog, OffersTheBuiltInKindsInOrderWithTheirKeys)
{
    struct Row {
        const char* title;
        const char* className;
        const char* instanceName;
        const char* imageName;
        const char* size; // empty: no size key
    };
    // The 21 built-in kinds in the order the catalogue must list them; six share QBTButtonClip and
    // three QBTImageClip, told apart only by title, instance and image names.
    const Row expected[] = {
        {"Button", "QBTButtonClip", "button", "element_button", ""},
        {"Bordered button", "QBTButtonClip", "button", "element_button_bordered1", "{50, 15}"},
        {"Back button", "QBTButtonClip", "back button", "element_backbutton", ""},
        {"Icon button", "QBTButtonClip", "icon button", "element_menubutton", "{18, 16}"},
        {"Floating action button", "QBTButtonClip", "fab", "element_floatingactionbutton_mui", "{30, 30}"},
        {"Hotspot", "QBTButtonClip", "hotspot", "element_emptybutton", "{60, 60}"},
        {"Multi-part button", "QBTMultipartButtonClip", "multibutton", "element_multibutton", "{100, 17}"},
        {"Expanding text block", "QBTExpandingTextClip", "text", "element_text_expanding", "{105, 50}"},
        {"Fixed text block", "QBTFixedTextClip", "text", "element_text_fixed", "{105, 10}"},
        {"Landscape image", "QBTImageClip", "image", "element_image_landscape", "{60, 33.9}"},
        {"Portrait image", "QBTImageClip", "image", "element_image_portrait", "{33.35, 50}"},
        {"Placeholder with transparency", "QBTImageClip", "roundimage", "element_image_round", "{40, 40}"},
        {"Video", "QBTVideoClip", "video", "tb_import_movie2", ""},
        {"Text field", "QBTTextFieldClip", "field", "element_textfield", "{100, 15}"},
        {"Editable text area", "QBTTextAreaClip", "textarea", "element_textarea", "{100, 80}"},
        {"Switch (checkbox)", "QBTSwitchClip", "switch", "element_switch", "{34, 17}"},
        {"Picker", "QBTPickerClip", "picker", "element_picker", "{80, 15}"},
        {"Progress indicator", "QBTProgressIndicatorClip", "progress", "element_progressind", "{17, 17}"},
        {"Web content", "QBTWebViewClip", "webcontent", "element_webcontent", "{120, 120}"},
        {"Map", "QBTMapViewClip", "map", "mapkit_screenshot_leipzig", "{100, 100}"},
        {"List / Grid", "QBTGridContainerClip", "list", "element_list", "{110, 100}"},
    };
    CatalogFixture f;
    // An empty supported list offers every built-in kind; the fake source has no plug-ins, so none
    // follow.
    f.catalog.recreateContentArrays({}, f.project.document.get());
    const QVariantList all = f.catalog.allContentItems();
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].title);
        const QVariantMap entry = all.at(qsizetype(i)).toMap();
        EXPECT_EQ(entry.value(K::title).toString(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(entry.value(K::className).toString(), QString::fromUtf8(expected[i].className));
        EXPECT_EQ(entry.value(K::defaultInstanceName).toString(), QString::fromUtf8(expected[i].instanceName));
        EXPECT_EQ(entry.value(K::imageName).toString(), QString::fromUtf8(expected[i].imageName));
        EXPECT_FALSE(entry.value(K::description).toString().isEmpty());
        if (*expected[i].size == 0) {
            EXPECT_FALSE(entry.contains(K::defaultContentSize));
        } else {
            EXPECT_EQ(entry.value(K::defaultContentSize).toString(), QString::fromUtf8(expected[i].size));
        }
        // Property-list values only: the entry survives the pasteboard unchanged.
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const int type = it.value().typeId();
            EXPECT_TRUE(type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::Bool) << it.key().toStdString();
        }
    }
    // The size texts read back as the canvas reads them.
    EXPECT_EQ(ZWSizeFromString(entryTitled(all, "Fixed text block").value(K::defaultContentSize).toString()), QSizeF(105, 10));
    EXPECT_EQ(ZWSizeFromString(entryTitled(all, "Landscape image").value(K::defaultContentSize).toString()), QSizeF(60, 33.9));
    EXPECT_EQ(ZWSizeFromString(entryTitled(all, "Portrait image").value(K::defaultContentSize).toString()), QSizeF(33.35, 50));

    const QVariantMap back = entryTitled(all, "Back button");
    // Button style and icon position are stored as ints; Back button uses style 2 with the Left
    // arrow icon template and a goBack tap.
    EXPECT_EQ(back.value(K::buttonStyle).toInt(), 2);
    EXPECT_EQ(back.value(K::iconPosition).toInt(), 0);
    EXPECT_EQ(back.value(K::defaultText).toString(), "Back");
    EXPECT_EQ(back.value(K::defaultTapInteraction).toString(), "goBack");
    EXPECT_EQ(back.value(K::iconTemplatePluginName).toString(), "Left arrow");
    const QVariantMap bordered = entryTitled(all, "Bordered button");
    EXPECT_EQ(bordered.value(K::buttonStyle).toInt(), 0);
    EXPECT_EQ(bordered.value(K::defaultBorderStyle).toString(), "rounded-thin");
    EXPECT_EQ(entryTitled(all, "Floating action button").value(K::defaultBackgroundStyle).toString(), "fab");
    EXPECT_EQ(entryTitled(all, "Hotspot").value(K::buttonStyle).toInt(), 255);
    EXPECT_EQ(entryTitled(all, "Placeholder with transparency").value(K::defaultContentImageName).toString(),
              "zavira_badge_blue_512px");
    EXPECT_EQ(entryTitled(all, "Fixed text block").value(K::defaultText).toString(), "New text. Double-click to edit");

    // All built-in entries form the atomic section; the others are empty.
    EXPECT_EQ(f.catalog.atomicContentItems(), all);
    EXPECT_TRUE(f.catalog.containerContentItems().isEmpty());
    EXPECT_TRUE(f.catalog.topLevelComponentContentItems().isEmpty());
    EXPECT_TRUE(f.catalog.scriptedContentItems().isEmpty());
}

TEST(QBTElementCatalog, ASupportedListNarrowsTheKindsAndTakesTheButtonSettings)
{
    // Builds one supported-class record in the shape a screen's list uses: a map with a class key.
    auto cls = [](const char* name) { return QVariantMap{{QStringLiteral("class"), QString::fromUtf8(name)}}; };
    QVariantMap button = cls("QBTButtonClip");
    // This button record limits buttons to the bordered kind and supplies the size and border
    // style that replace the catalogue's defaults.
    button.insert(QStringLiteral("onlyBorderedButtons"), true);
    button.insert(QStringLiteral("contentSize"), QSizeF(74, 17));
    button.insert(QStringLiteral("borderStyle"), QStringLiteral("applewatch"));
    const QVariantList watch{button, cls("QBTExpandingTextClip"), cls("QBTSwitchClip"), cls("QBTGridContainerClip")};

    CatalogFixture f;
    f.plugins->plugins = {fakePlugin(QStringLiteral("com.example.gauge"), QStringLiteral("Gauge"), QSizeF(20, 20))};
    // Eight tiles: the bordered button alone among the button kinds, plus kinds whose class is not
    // in the list, such as Fixed text block and the three images.
    f.catalog.recreateContentArrays(watch, f.project.document.get());
    const QVariantList all = f.catalog.allContentItems();
    EXPECT_EQ(titlesOf(all), QStringList({"Bordered button", "Expanding text block", "Fixed text block", "Landscape image",
                                          "Portrait image", "Placeholder with transparency", "Switch (checkbox)",
                                          "List / Grid"}));
    const QVariantMap bordered = entryTitled(all, "Bordered button");
    // The list's QSizeF(74, 17) comes back in the entry's string form.
    EXPECT_EQ(bordered.value(K::defaultContentSize).toString(), "{74, 17}");
    EXPECT_EQ(bordered.value(K::defaultBorderStyle).toString(), "applewatch");
    // With a list no plug-in is even asked.
    EXPECT_EQ(f.plugins->temporaryElementsMade, 0);

    // Without "onlyBorderedButtons" every button kind comes back; a list without buttons offers none.
    EXPECT_EQ(QBTElementCatalog::builtInEntries({cls("QBTButtonClip")}).size(), 6 + 3);
    EXPECT_EQ(titlesOf(QBTElementCatalog::builtInEntries({cls("QBTVideoClip")})),
              QStringList({"Landscape image", "Portrait image", "Placeholder with transparency", "Video"}));
}

TEST(QBTElementCatalog, ReadsPluginEntriesFromTemporaryElementsAndCachesThem)
{
    CatalogFixture f;
    QImage icon = solid(Qt::green);
    // A 0 × 0 size makes the catalogue use its default of 72 × 72 and log it.
    FakeElementPlugin gauge = fakePlugin(QStringLiteral("com.example.gauge"), QStringLiteral("Gauge"), QSizeF(0, 0));
    gauge.description = QStringLiteral("A dial.");
    gauge.defaultName = QStringLiteral("gauge");
    gauge.icon = icon;
    FakeElementPlugin broken = fakePlugin(QStringLiteral("com.example.broken"), QStringLiteral("Broken"), QSizeF(10, 10));
    // This one fails to instantiate, so no temporary element is counted for it.
    broken.failsToInstantiate = true;
    // Five plug-ins: broken makes no element and nameless makes one but is dropped for its empty
    // name, leaving three entries from four temporary elements.
    f.plugins->plugins = {
        gauge,
        fakePlugin(QStringLiteral("com.example.timer"), QStringLiteral("Timer"), QSizeF(), true),
        fakePlugin(QStringLiteral("com.example.nameless"), QString(), QSizeF(10, 10)),
        broken,
        fakePlugin(QStringLiteral("com.example.chart"), QStringLiteral("Chart"), QSizeF(120.5, 80)),
    };
    // Captures the log lines written during the rebuild for the checks below.
    ZWLogCapture log;
    f.catalog.recreateContentArrays({}, f.project.document.get());

    const QVariantList plugins = f.catalog.scriptedContentItems();
    ASSERT_EQ(titlesOf(plugins), QStringList({"Gauge", "Timer", "Chart"}));
    const QVariantMap gaugeEntry = plugins.at(0).toMap();
    EXPECT_EQ(gaugeEntry.value(K::className).toString(), "QBTScriptedClip");
    EXPECT_EQ(gaugeEntry.value(K::pluginPackageId).toString(), "com.example.gauge");
    EXPECT_EQ(gaugeEntry.value(K::description).toString(), "A dial.");
    EXPECT_EQ(gaugeEntry.value(K::defaultInstanceName).toString(), "gauge");
    EXPECT_EQ(gaugeEntry.value(K::defaultContentSize).toString(), "{72, 72}");
    EXPECT_EQ(gaugeEntry.value(K::isNonVisual).toBool(), false);
    // A plug-in's icon is registered under a name built from its package id, so ZWImageNamed can
    // find it by that name.
    EXPECT_EQ(gaugeEntry.value(K::imageName).toString(), "QBTPluginIcon::com.example.gauge");
    EXPECT_EQ(ZWImageNamed(QStringLiteral("QBTPluginIcon::com.example.gauge")).pixelColor(2, 2), QColor(Qt::green));
    const QVariantMap timer = plugins.at(1).toMap();
    // The non-visual Timer had no size; it gets {10, 10} and the canvas icon instead of its own.
    EXPECT_EQ(timer.value(K::defaultContentSize).toString(), "{10, 10}");
    EXPECT_EQ(timer.value(K::isNonVisual).toBool(), true);
    EXPECT_EQ(timer.value(K::imageName).toString(), "ui_icon_canvas");
    EXPECT_EQ(plugins.at(2).toMap().value(K::defaultContentSize).toString(), "{120.5, 80}");
    // The first temporary element is named after its package id inside a <tempInstance: …> marker.
    EXPECT_EQ(f.plugins->namesAsked.first(), "<tempInstance: com.example.gauge>");
    // Each temporary element got the document's project graph.
    EXPECT_EQ(f.plugins->graphsGiven.size(), 4);
    EXPECT_EQ(f.plugins->graphsGiven.first(), f.project.document->appPatch());

    // Plug-in entries follow the built-in ones.
    EXPECT_EQ(f.catalog.allContentItems().size(), 21 + 3);
    // Index 21 is the first place after the 21 built-in entries.
    EXPECT_EQ(f.catalog.allContentItems().at(21), plugins.at(0));

    // The nameless plug-in is logged; the one that could not be instantiated is skipped silently.
    const QString lines = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("plugin doesn't have a display name when instantiated: com.example.nameless"))
        << lines.toStdString();
    EXPECT_FALSE(lines.contains("com.example.broken"));
    EXPECT_TRUE(lines.contains("clip with plugin 'com.example.gauge': default size is {72, 72}"));

    // A second rebuild reads nothing again; dropping the cache reads every plug-in again.
    f.catalog.recreateContentArrays({}, f.project.document.get());
    EXPECT_EQ(f.plugins->temporaryElementsMade, 4);
    f.catalog.dropPluginEntries();
    f.catalog.recreateContentArrays({}, f.project.document.get());
    EXPECT_EQ(f.plugins->temporaryElementsMade, 8);

    // Without a document no plug-in entry is read or offered.
    QBTElementCatalog bare(f.plugins);
    bare.recreateContentArrays({}, nullptr);
    EXPECT_EQ(bare.allContentItems().size(), 21);
    EXPECT_EQ(f.plugins->temporaryElementsMade, 8);
}

TEST(QBTElementCatalog, VisibleTypesFilterTheTiles)
{
    CatalogFixture f;
    f.plugins->plugins = {
        fakePlugin(QStringLiteral("p.visual"), QStringLiteral("Visual plug-in"), QSizeF(30, 30)),
        fakePlugin(QStringLiteral("p.hidden"), QStringLiteral("Hidden plug-in"), QSizeF(), true),
    };
    f.catalog.recreateContentArrays({}, f.project.document.get());
    // Each case holds the filter value, the tile count and the titles expected at the end of the
    // list, which is where plug-in tiles sit.
    struct Case {
        quint64 type;
        int count;
        QStringList last;
    } cases[] = {
        {QBTElementVisibleAll, 23, {"Visual plug-in", "Hidden plug-in"}},
        {QBTElementVisibleVisual, 22, {"List / Grid", "Visual plug-in"}},
        {QBTElementVisibleNonVisual, 1, {"Hidden plug-in"}},
        {QBTElementVisiblePlugins, 2, {"Visual plug-in", "Hidden plug-in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Visual gives 21 built-in plus the visual plug-in = 22; non-visual gives only the hidden
        // plug-in, so no built-in kind counts as non-visual.
        const QVariantList items = QBTElementCatalog::itemDescriptors(f.catalog.allContentItems(), c.type);
        ASSERT_EQ(items.size(), c.count);
        QStringList titles;
        for (const QVariant& item : items)
            titles.append(item.toMap().value(QBTElementItemKey::infoText).toString());
        // Compares the tail only: mid from size minus the expected count picks the last one or two
        // titles.
        EXPECT_EQ(titles.mid(titles.size() - c.last.size()), c.last);
    }
    // Type 3 without plug-ins shows nothing.
    CatalogFixture bare;
    bare.catalog.recreateContentArrays({}, bare.project.document.get());
    EXPECT_TRUE(QBTElementCatalog::itemDescriptors(bare.catalog.allContentItems(), QBTElementVisiblePlugins).isEmpty());

    // A tile's picture: the named picture, else the entry's own, else the placeholder.
    const QImage own = solid(Qt::blue);
    // Registered under a test name and removed at the end so it does not leak into other tests.
    ZWSetImageForName(solid(Qt::red), QStringLiteral("test_tile_picture"));
    EXPECT_EQ(QBTElementCatalog::tileImage({{K::imageName, "test_tile_picture"}, {K::image, own}}).pixelColor(1, 1),
              QColor(Qt::red));
    EXPECT_EQ(QBTElementCatalog::tileImage({{K::imageName, "no_such_picture"}, {K::image, own}}).pixelColor(1, 1),
              QColor(Qt::blue));
    // With neither picture the result equals the element_placeholder picture, which must itself
    // exist.
    EXPECT_EQ(QBTElementCatalog::tileImage({{K::imageName, "no_such_picture"}}),
              ZWImageNamed(QStringLiteral("element_placeholder")));
    EXPECT_FALSE(ZWImageNamed(QStringLiteral("element_placeholder")).isNull());
    ZWSetImageForName({}, QStringLiteral("test_tile_picture"));
}

TEST(QBTElementCatalog, SectionedModelShowsTheFourSectionsAndAHintForNoPlugins)
{
    CatalogFixture f;
    f.catalog.recreateContentArrays({}, f.project.document.get());
    // Built over the catalogue after its rebuild; it needs reload() to see a later one.
    QBTElementSectionedItemModel model(f.catalog);
    ASSERT_EQ(model.rowCount(), 4);
    const QStringList headers{"Containers", "Atomic Elements", "Top-Level Components", "Plugins"};
    // Plugins counts 1 with no plug-in installed: the single row is the hint tile.
    const int counts[] = {0, 21, 0, 1};
    for (int section = 0; section < 4; ++section) {
        const QModelIndex header = model.index(section, 0);
        EXPECT_EQ(model.data(header, Qt::DisplayRole).toString(), headers.at(section));
        EXPECT_EQ(model.rowCount(header), counts[section]);
    }
    const QModelIndex atomic = model.index(1, 0);
    // Row 8 of the atomic section, the same place as in the flat list.
    const QModelIndex fixed = model.index(8, 0, atomic);
    EXPECT_EQ(model.data(fixed, Qt::DisplayRole).toString(), "Fixed text block");
    EXPECT_EQ(model.parent(fixed), atomic);
    // Each tile also carries the same explanation the palette's click alert gives as its
    // informative text.
    EXPECT_EQ(model.data(fixed, QBTElementSectionedItemModel::ClickInfoTextRole).toString(),
              "You can drag and drop this item onto the canvas.");

    // The hint tile has no entry: dragging it carries nothing.
    const QModelIndex hint = model.index(0, 0, model.index(3, 0));
    EXPECT_EQ(model.data(hint, Qt::DisplayRole).toString(), "To add plugins, look in the Plugins menu.");
    EXPECT_TRUE(model.data(hint, QBTElementSectionedItemModel::EntryRole).isNull());
    // A hint tile alone gives no drag data at all: null, not an empty object.
    EXPECT_EQ(model.mimeData({hint}), nullptr);
    std::unique_ptr<QMimeData> fixedData(model.mimeData({fixed}));
    ASSERT_TRUE(fixedData);
    EXPECT_EQ(QBTElementEntryFromMimeData(*fixedData).value(K::title).toString(), "Fixed text block");

    // With plug-ins the section lists them and the hint goes.
    f.plugins->plugins = {fakePlugin(QStringLiteral("p.one"), QStringLiteral("One"), QSizeF(5, 5))};
    // The cache must be dropped for the new plug-in to be read, and the model reloaded to rebuild
    // its sections.
    f.catalog.dropPluginEntries();
    f.catalog.recreateContentArrays({}, f.project.document.get());
    model.reload();
    EXPECT_EQ(model.rowCount(model.index(3, 0)), 1);
    EXPECT_EQ(model.data(model.index(0, 0, model.index(3, 0)), Qt::DisplayRole).toString(), "One");
}

TEST(QBTElementCatalog, DraggedTileCarriesItsEntryAsAPropertyList)
{
    CatalogFixture f;
    f.catalog.recreateContentArrays({}, f.project.document.get());
    QBTElementItemModel model;
    // No plug-ins here, so the 21 built-in tiles; row 8 is Fixed text block.
    QVariantList items = QBTElementCatalog::itemDescriptors(f.catalog.allContentItems(), QBTElementVisibleAll);
    // An entry that carries its own picture: the drag leaves it out.
    QVariantMap withImage = items.at(8).toMap();
    QVariantMap entry = withImage.value(QBTElementItemKey::dragClassDesc).toMap();
    // A QImage under K::image, which is not one of the property-list value types checked earlier.
    entry.insert(K::image, solid(Qt::red));
    withImage.insert(QBTElementItemKey::dragClassDesc, entry);
    items[8] = withImage;
    model.setItemDescs(items);

    std::unique_ptr<QMimeData> data(model.mimeData({model.index(8, 0)}));
    ASSERT_TRUE(data);
    // A single format, the palette's entry type.
    EXPECT_EQ(data->formats(), QStringList({"com.tavrin.trackClassDesc"}));
    // Read back by libplist itself.
    const QByteArray xml = data->data(QStringLiteral("com.tavrin.trackClassDesc"));
    plist_t root = nullptr;
    // Parsed with libplist rather than with the code that wrote it, so the check does not rest on
    // the writer's own reader.
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    // One key fewer than the entry: only image was left out, and every other key made it through.
    EXPECT_EQ(plist_dict_get_size(root), uint32_t(entry.size() - 1));
    EXPECT_EQ(plist_dict_get_item(root, "image"), nullptr);
    auto text = [&](const char* key) {
        char* value = nullptr;
        // libplist allocates the returned copy, which is freed once converted.
        plist_get_string_val(plist_dict_get_item(root, key), &value);
        QString answer = QString::fromUtf8(value);
        free(value);
        return answer;
    };
    EXPECT_EQ(text("title"), "Fixed text block");
    EXPECT_EQ(text("className"), "QBTFixedTextClip");
    EXPECT_EQ(text("defaultContentSize"), "{105, 10}");
    EXPECT_EQ(text("defaultText"), "New text. Double-click to edit");
    plist_free(root);

    // No tile, no drag data.
    EXPECT_EQ(model.mimeData({}), nullptr);
}

TEST(QBTElementCatalog, DragImageIsSixtyPointsHighWithTheTileInsetUnderAShadow)
{
    // A 40 × 20 red picture: the drag image is 120 × 60 points, the picture in (5, 5, 110, 50).
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The ratio sets device pixels: at 2.0 the image is 240 × 120 pixels for the same 120 × 60
        // points, so pixels are read at point × ratio.
        const QImage image = QBTElementDragImage(solid(Qt::red, 40, 20), ratio);
        ASSERT_EQ(image.size(), QSize(int(120 * ratio), int(60 * ratio)));
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        // The centre, (60, 30) in points, lies inside the 110 × 50 picture area.
        EXPECT_EQ(image.pixelColor(int(60 * ratio), int(30 * ratio)), QColor(Qt::red));
        // Outside the picture only the faint shadow: black, never above a fifth of full alpha.
        const QColor corner = image.pixelColor(int(2 * ratio), int(2 * ratio));
        EXPECT_LE(corner.alphaF(), 0.21f);
        // (3, 30) is just left of the picture at mid-height: the shadow must be present there,
        // black, with at most 0.21 alpha.
        const QColor edge = image.pixelColor(int(3 * ratio), int(30 * ratio));
        EXPECT_GT(edge.alpha(), 0);
        EXPECT_LE(edge.alphaF(), 0.21f);
        EXPECT_EQ(edge.red(), 0);
    }
    // A null picture gives a null drag image rather than a shadow alone.
    EXPECT_TRUE(QBTElementDragImage(QImage(), 1).isNull());
    // The pointer holds the image 0.2 of its width from the left and 0.3 of its height from the top.
    EXPECT_EQ(QBTElementDragHotSpot(QSizeF(120, 60)), QPoint(24, 18));
}

// The application's own registry: each element plug-in's tile comes from a scripted element of it (its
// script's name, size and icon).
TEST(QBTElementCatalog, RegistryPluginsGiveTilesFromTheirScripts)
{
    // The plug-ins' sources, read in place as the built-in folder; nothing is installed.
    const std::unique_ptr<QTemporaryDir> empty = ZWPlatformFolders::makeTemporaryFolder();
    // Built-in plug-ins come from the resource folder and archives from an empty temporary one;
    // the controller then becomes the shared registry that the catalogue's registry source reads.
    QBTPluginFolders folders;
    folders.builtInPluginsPath = QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src");
    QBTPluginController::Services services;
    services.defaultPluginArchivesPath = empty->path();
    QBTPluginController controller(folders, services);
    QBTPluginRegistry::setShared(&controller);

    EditorSmallProject project;
    QBTElementCatalog catalog(std::make_shared<QBTRegistryPaletteElementPlugins>());
    catalog.recreateContentArrays({}, project.document.get());
    const QVariantList plugins = catalog.scriptedContentItems();
    // Reset right after reading, before the local controller is destroyed at the end of the test,
    // so no later test sees a dangling registry.
    QBTPluginRegistry::setShared(nullptr);

    const QVariantMap gauge = entryTitled(plugins, QStringLiteral("Dial Gauge"));
    EXPECT_EQ(gauge.value(K::className).toString(), "QBTScriptedClip");
    EXPECT_EQ(gauge.value(K::defaultInstanceName).toString(), "dialGauge");
    // The size comes from the plug-in's script, not from the 72 × 72 default.
    EXPECT_EQ(gauge.value(K::defaultContentSize).toString(), "{120, 120}");
    const QString iconName = gauge.value(K::imageName).toString();
    ASSERT_TRUE(iconName.startsWith(QStringLiteral("QBTPluginIcon::")));
    const QImage icon = ZWImageNamed(iconName);
    // At 100 × 56, more than 100 non-transparent pixels rule out an empty picture.
    EXPECT_EQ(icon.size(), QSize(100, 56));
    int drawn = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            drawn += icon.pixelColor(x, y).alpha() > 0;
    EXPECT_GT(drawn, 100) << "the gauge's icon is drawn by its script";

    const QVariantMap stars = entryTitled(plugins, QStringLiteral("Star Rating"));
    EXPECT_EQ(stars.value(K::isNonVisual).toBool(), false);
    EXPECT_EQ(stars.value(K::defaultContentSize).toString(), "{160, 32}");
    // The temporary elements leave no script object behind.
    EXPECT_EQ(project.document->appPatch()->executeScript(QStringLiteral("Object.keys(this).filter(function(k) { return k.indexOf('clip') == 0; }).length"))->stringValue(),
              QStringLiteral("0"));
}
