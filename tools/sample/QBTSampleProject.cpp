/*
 * Builds a fixed sample app project in memory and writes it to disk. SampleDocument replaces the
 * document's random draws with a seeded generator. place converts device points to layout points
 * and pins a new clip to the screen's left and top edges, and each public QBTAddSample function
 * adds one kind of element on top of it. QBTMakeSampleProject calls these in a fixed order so that
 * the seeded draws land on the same nodes every time, and it applies each screen's clips to its
 * patch after they are added. QBTWriteSampleProject saves the result.
 */
#include "QBTSampleProject.h"

#include "KMPixelBuffer.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExpandingTextClip.h"
#include "QBTDocument.h"
#include "QBTGraphicClip.h"
#include "QBTGridContainerClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTMobileScreenFormat.h"
#include "QBTMultipartButtonClip.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTPickerClip.h"
#include "QBTSingleClipContainer.h"
#include "QBTSwitchClip.h"
#include "QBTTextFieldClip.h"
#include "VivuImageSourceNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWError.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The project's random numbers (scene tags, generated names) from a fixed seed, so the sample is the same
// package every time it is made.
class SampleDocument : public QBTDocument {
protected:
    qint32 drawFromGenerator(qint32 low, qint32 high) override
    {
        // The span is computed in 64 bits, so the full range from INT32_MIN to INT32_MAX gives
        // 2^32 without overflow. For low 0 and high 9 the span is 10 and the result lies in 0 to
        // 9.
        const quint64 span = quint64(qint64(high) - qint64(low)) + 1;
        return qint32(qint64(low) + qint64(m_generator() % span));
    }

private:
    // The generator is seeded per document, so each new SampleDocument replays the same sequence
    // from its first draw.
    std::mt19937_64 m_generator{20261213};
};

const QString kAppName = QStringLiteral("Harbour Guide");

// The sample is drawn in the points of the phone it is designed on (two or three pixels each), while the
// layout measures in points of 1/72 inch: `value` device points of `screen`'s default format in layout points.
double layoutPoints(const QBTMenuFragment& screen, double value)
{
    const QBTMobileScreenFormat format = screen.defaultScreenFormat();
    // For example, with 3 real pixels per web pixel and 1.5 pixels per point, 100 device points
    // become 200 layout points.
    return value * QBTMobileScreenFormatRealPixelsPerWebPixel(format) / QBTMobileScreenFormatPixelsPerPoint(format);
}

QSizeF layoutPoints(const QBTMenuFragment& screen, const QSizeF& size)
{
    return {layoutPoints(screen, size.width()), layoutPoints(screen, size.height())};
}

// Places `T` on `screen` with rules: `left` and `top` device points from the screen's edges, `size` in device
// points.
template <class T>
std::shared_ptr<T> place(QBTMenuFragment& screen, const QString& name, double left, double top, const QSizeF& size)
{
    // The container is made for T's class and added to the screen before its clip is cast to T. A
    // clip of another type makes the function return null, with the container already on the
    // screen.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
    screen.addClipContainer(container);
    auto element = std::dynamic_pointer_cast<T>(container->clip());
    if (!element)
        return nullptr;
    element->setContentSizeInPoints(layoutPoints(screen, size));
    // Two rules are added, one for the left edge and one for the top, both measured from the
    // screen and both converted like the size.
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, left}, std::pair{QBTLayoutEdgeTop, top}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(layoutPoints(screen, offset));
        element->addLayoutRule(rule);
    }
    return element;
}

} // namespace

std::shared_ptr<QBTButtonClip> QBTAddSampleButton(QBTMenuFragment& screen, const QString& title, double top,
                                                  quint64 action, const ZWObjectPtr& target)
{
    // Every sample button sits 20 points from the left at 140 × 36 device points; only its top
    // changes.
    auto button = place<QBTButtonClip>(screen, title + QStringLiteral(" button"), 20, top, QSizeF(140, 36));
    if (!button)
        return nullptr;
    button->setButtonStyle(QBTButtonStyleText);
    // As the title's editor does: the text and the cached text, then the localization sheet.
    if (auto text = std::dynamic_pointer_cast<VivuTextLayer>(button->textLayer()))
        text->textNode()->setText(title);
    // The title reaches the text layer only when the layer is a VivuTextLayer. The cached text and
    // the localization sheet are set either way.
    button->setCachedText(title);
    button->saveTextsToLocalizationSheet();
    // The action runs as a one-step sequence on tap. The target is optional: the go-back buttons
    // pass null.
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(action);
    if (target)
        step->setTargetInProject(target);
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    sequence->insertInteractEvent(step, 0);
    button->setEnabledInteractions(QBTTouchInteractionTap);
    button->setInteractEvents(sequence, QBTTouchInteractionTap);
    return button;
}

namespace {

// A band of two rounded colour blocks: the screen's header graphic.
void addGraphic(QBTMenuFragment& screen, int index)
{
    // Placed at the top-left corner at 320 × 80 device points. The extra right-edge rule below
    // stretches it to the screen's width.
    auto graphic = place<QBTGraphicClip>(screen, QStringLiteral("header graphic"), 0, 0, QSizeF(320, 80));
    if (!graphic)
        return;
    // The band spans the screen on every phone.
    auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
    right->setConstrainer(QBTLayoutConstrainerScreen);
    graphic->addLayoutRule(right);
    // Each screen gets its own hue, stepping by 0.1 and wrapping: index 0 gives 0.55, and index 5
    // gives 1.05, which wraps to 0.05.
    const double hue = std::fmod(0.55 + 0.1 * index, 1.0);
    QList<ZWStyledShapePtr> shapes;
    // Two halves, each 160 wide, sit side by side: the left at value 0.8 and the darker right at
    // 0.6, both at saturation 0.6 and fully opaque.
    for (int i = 0; i < 2; ++i) {
        auto rect = std::make_shared<ZWStyledRect>();
        rect->setKMRect(KMRect{i * 160.0, 0, 160, 80});
        rect->setFillStyle(1);
        const QColor colour = QColor::fromHsvF(float(hue), 0.6f, i == 0 ? 0.8f : 0.6f);
        rect->setFillColor(ZWColor::colorWithRGBA_sRGB(colour.redF(), colour.greenF(), colour.blueF(), 1));
        shapes.append(rect);
    }
    // The shape layer is added to the graphic's subpatch between its enter-focus and exit-focus
    // calls.
    graphic->clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic->subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes(shapes);
    graphic->clipWillExitFocus();
}

} // namespace

namespace {

// A text named "caption" at (`left`, `top`) showing `text`.
std::shared_ptr<QBTExpandingTextClip> addCaption(QBTMenuFragment& screen, const QString& text, double left, double top,
                                                 const QSizeF& size)
{
    auto label = place<QBTExpandingTextClip>(screen, QStringLiteral("caption"), left, top, size);
    // Returns null when the clip is not a text clip or has no text node.
    if (!label || !label->textNode())
        return nullptr;
    // As the text's editor does: the text, a new layout, then the localization sheet.
    label->textNode()->setText(text);
    label->setContentNeedsUpdateInLayout(true);
    label->saveTextsToLocalizationSheet();
    return label;
}

// Where the `index`-th screen stands in the project map: ten to a row.
QPointF mapPlace(int index)
{
    // Screens are laid out in ten columns 220 apart and rows 260 apart, starting at (300, 200).
    // Index 13 lands in column 3 of row 1, at (960, 460).
    return QPointF(300 + 220 * (index % 10), 200 + 260 * (index / 10));
}

} // namespace

std::shared_ptr<QBTExpandingTextClip> QBTAddSampleCaption(QBTMenuFragment& screen, const QString& text)
{
    // The default caption place for a screen: 100 points in, 110 down, at 200 × 40.
    return addCaption(screen, text, 100, 110, QSizeF(200, 40));
}

std::shared_ptr<QBTImageClip> QBTAddSamplePicture(QBTMenuFragment& screen)
{
    auto image = place<QBTImageClip>(screen, QStringLiteral("harbour light"), 20, 100, QSizeF(64, 64));
    if (!image)
        return nullptr;
    const uint32_t side = 64;
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, side, side, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    // Rows are stepped by the row stride that the lock reports.
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < side; ++x) {
            // Offsets are taken from each pixel's centre, so the disc of radius 20 around the
            // middle is symmetric. Pixel (31, 31) lies 0.5 from the centre on each axis and is
            // white.
            const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
            // Format 1 holds cairo's premultiplied ARGB words: dark blue is 0xff1a4a8a (bytes 8a 4a 1a ff).
            row[x] = dx * dx + dy * dy < 20.0 * 20.0 ? 0xffffffffu : 0xff1a4a8au;
        }
    }
    KMPixelBufferUnlockPixels(buffer);
    image->imageSourceNode()->setKMPixelBuffer(buffer);
    // This function's own reference is released once the image node has been given the buffer.
    KMPixelBufferRelease(buffer);
    return image;
}

std::shared_ptr<QBTTextFieldClip> QBTAddSampleGreeting(QBTAppPatch& graph, QBTMenuFragment& screen)
{
    // The slot links the two clips. The field saves its content to the slot and the greeting
    // updates from it, so what is typed shows as the greeting. The slot's start value matches the
    // greeting's first text.
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("visitor"));
    slot->setObjectValue(QStringLiteral("Ahoy!"));
    slot->setCenterPoint(QPointF(300, 520));
    graph.addNode(slot);
    auto field = place<QBTTextFieldClip>(screen, QStringLiteral("name field"), 20, 470, QSizeF(200, 32));
    auto greeting = place<QBTExpandingTextClip>(screen, QStringLiteral("greeting"), 20, 515, QSizeF(280, 30));
    // When either clip is missing, null is returned and the slot stays in the graph.
    if (!field || !greeting || !greeting->textNode())
        return nullptr;
    field->setPlaceholderText(QStringLiteral("Your name"));
    field->setContentUpdateSourceDataSlot(slot);
    field->setSavesContentToDataSlot(true);
    greeting->textNode()->setText(QStringLiteral("Ahoy!"));
    greeting->setContentUpdateSourceDataSlot(slot);
    greeting->setUpdatesContentFromDataSlot(true);
    greeting->setContentNeedsUpdateInLayout(true);
    greeting->saveTextsToLocalizationSheet();
    // The screen's clips are applied to its patch only after both clips are set up.
    screen.applyClipsToPatch();
    return field;
}

std::shared_ptr<QBTSwitchClip> QBTAddSampleSwitch(QBTMenuFragment& screen, const QString& name, double top,
                                                  const std::shared_ptr<QBTDataSlotNode>& slot)
{
    // The switch is 51 × 31 device points. It both takes its state from the slot and saves its
    // state there.
    auto toggle = place<QBTSwitchClip>(screen, name, 20, top, QSizeF(51, 31));
    if (!toggle)
        return nullptr;
    toggle->setContentUpdateSourceDataSlot(slot);
    toggle->setUpdatesContentFromDataSlot(true);
    toggle->setSavesContentToDataSlot(true);
    return toggle;
}

std::shared_ptr<QBTMultipartButtonClip> QBTAddSampleMultipartButton(QBTMenuFragment& screen, const QString& name,
                                                                    const QStringList& titles, double top,
                                                                    const std::shared_ptr<QBTDataSlotNode>& slot)
{
    auto parts = place<QBTMultipartButtonClip>(screen, name, 20, top, QSizeF(200, 15));
    if (!parts)
        return nullptr;
    // The titles name the segments. The slot holds the choice in both directions, as with the
    // switch.
    parts->setButtonTitles(titles);
    parts->setContentUpdateSourceDataSlot(slot);
    parts->setUpdatesContentFromDataSlot(true);
    parts->setSavesContentToDataSlot(true);
    return parts;
}

std::shared_ptr<QBTPickerClip> QBTAddSamplePicker(QBTMenuFragment& screen, const QString& name, double top,
                                                  const std::shared_ptr<QBTDataSheetNode>& sheet,
                                                  const std::shared_ptr<QBTDataSlotNode>& slot)
{
    auto picker = place<QBTPickerClip>(screen, name, 20, top, QSizeF(200, 30));
    if (!picker)
        return nullptr;
    // With a sheet, the picker lists one column: the first user-ordered name, or the first column
    // name when no user order is set, or an empty name for a sheet with no columns. Without a
    // sheet, the picker type is left as it is.
    if (sheet) {
        picker->setPickerType(QBTPickerTypeList);
        picker->setDataSheet(sheet);
        const QStringList columns =
            sheet->userOrderedColumnNames().isEmpty() ? sheet->columnNames() : sheet->userOrderedColumnNames();
        picker->setDataSheetColumnName(columns.isEmpty() ? QString() : columns.first());
    }
    if (slot) {
        // A one-step sequence sends the picked value to the slot on the element-specific
        // interaction. That interaction is OR-ed into the enabled set, so interactions that were
        // already enabled stay on.
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setTargetDataSlot(slot);
        picker->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step}),
                                  QBTTouchInteractionElementSpecific);
        picker->setEnabledInteractions(picker->enabledInteractions() | QBTTouchInteractionElementSpecific);
    }
    return picker;
}

std::shared_ptr<QBTMenuFragment> QBTAddSampleScreen(QBTAppPatch& graph, const QString& name, int index)
{
    auto screen = std::make_shared<QBTMenuFragment>(name);
    // The default containers are made before the screen joins the graph, and the background shape
    // after.
    screen->makeDefaultClipContainers();
    screen->setCenterPoint(mapPlace(index));
    graph.addNode(screen);
    screen->makeBackgroundShapeWithDefaultColor();
    return screen;
}

std::shared_ptr<QBTNestableFragment> QBTAddSampleStencil(QBTAppPatch& graph, const QString& name, const QString& text,
                                                         int index)
{
    auto stencil = std::make_shared<QBTNestableFragment>(name);
    stencil->makeDefaultClipContainers();
    // The stencil is 280 × 44 device points. Its caption, 10 in and 10 down at 260 × 24, leaves a
    // 10-point margin on every side (10 + 260 + 10 = 280, 10 + 24 + 10 = 44).
    stencil->setContentSizeInPoints(layoutPoints(*stencil, QSizeF(280, 44)));
    stencil->setCenterPoint(mapPlace(index));
    graph.addNode(stencil);
    addCaption(*stencil, text, 10, 10, QSizeF(260, 24));
    stencil->applyClipsToPatch();
    return stencil;
}

std::shared_ptr<QBTDataSheetNode> QBTAddSampleSheet(QBTAppPatch& graph, const QString& name, const QString& column,
                                                    const QStringList& values, int index)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(name);
    QVariantList rows;
    // Each value becomes one row with the single column `column`, for example {"caption": "North
    // quay"}.
    for (const QString& value : values)
        rows.append(QVariantMap{{column, value}});
    sheet->parseRowsFromJSONArray(rows);
    sheet->setCenterPoint(mapPlace(index));
    graph.addNode(sheet);
    return sheet;
}

std::shared_ptr<QBTNestingContainerClip> QBTAddSampleNestedBlock(QBTMenuFragment& screen, const QString& name, double top,
                                                                 const std::shared_ptr<QBTNestableFragment>& stencil)
{
    // The block is 280 × 44, the stencil's own size.
    auto block = place<QBTNestingContainerClip>(screen, name, 20, top, QSizeF(280, 44));
    if (block)
        block->setNestedFragment(stencil);
    return block;
}

std::shared_ptr<QBTGridContainerClip> QBTAddSampleList(QBTMenuFragment& screen, const QString& name, double top, double height,
                                                       const std::shared_ptr<QBTNestableFragment>& stencil,
                                                       const std::shared_ptr<QBTNestableFragment>& head,
                                                       const std::shared_ptr<QBTDataSheetNode>& sheet)
{
    auto list = place<QBTGridContainerClip>(screen, name, 20, top, QSizeF(280, height));
    if (!list)
        return nullptr;
    // The list takes its contents from `sheet`, with the stencil as its nested fragment and the
    // head only when one is given.
    list->setNestedFragment(stencil);
    if (head)
        list->setHeadFragment(head);
    list->setTakeContentsFromDataSheet(true);
    list->setSourceDataSheet(sheet);
    return list;
}

namespace {

QString screenName(int index)
{
    static const QStringList names = {QStringLiteral("Harbour"), QStringLiteral("Tides"), QStringLiteral("About")};
    // Indices 0 to 2 are the named screens. Later ones count from 1 in three zero-padded digits:
    // index 3 is "Berth 001" and index 12 is "Berth 010".
    return index < names.size() ? names.at(index) : QStringLiteral("Berth %1").arg(index - names.size() + 1, 3, 10, QLatin1Char('0'));
}

} // namespace

std::shared_ptr<QBTDocument> QBTMakeEmptySampleDocument(const QString& appName, const QString& packageId)
{
    // Made as a SampleDocument so that every random draw in this project comes from the fixed
    // seed.
    std::shared_ptr<QBTDocument> document = std::make_shared<SampleDocument>();
    QBTAppPatch& graph = *document->appPatch();
    graph.rootNode()->setAppDisplayName(appName);
    // The new project's own start screen makes way for the project's screens.
    for (const TBNNodePtr& fragment : graph.fragments())
        graph.deleteNode(fragment);
    // iOS and Android share the package identifier as bundle id and package name, at version 1.0
    // (code 1), with no expansion file and an empty license key.
    document->setExportSettings({
        {kQBTExportSettingExportForIOS, true},
        {kQBTExportSettingIOSBundleId, packageId},
        {kQBTExportSettingIOSBundleVersion, QStringLiteral("1.0")},
        {kQBTExportSettingExportForAndroid, true},
        {kQBTExportSettingAndroidPackageName, packageId},
        {kQBTExportSettingAndroidVersionCode, QStringLiteral("1")},
        {kQBTExportSettingAndroidVersionName, QStringLiteral("1.0")},
        {kQBTExportSettingAndroidCreateExpansionFile, false},
        {kQBTExportSettingAndroidAppLicenseKey, QString()},
    });
    return document;
}

std::shared_ptr<QBTDocument> QBTMakeSampleProject(int screenCount)
{
    // At least three screens are made, because the project puts its pickers on the second screen.
    screenCount = std::max(screenCount, 3);
    std::shared_ptr<QBTDocument> document = QBTMakeEmptySampleDocument(kAppName, QStringLiteral("com.example.harbourguide"));
    QBTAppPatch& graph = *document->appPatch();
    QBTAppPatchRootNode& root = *graph.rootNode();

    QList<std::shared_ptr<QBTMenuFragment>> screens;
    for (int i = 0; i < screenCount; ++i)
        screens.append(QBTAddSampleScreen(graph, screenName(i), i));
    // The berths: a card for one berth, the list's head, and the sheet of the harbour's berths.
    const auto card = QBTAddSampleStencil(graph, QStringLiteral("Berth Card"), QStringLiteral("A berth of the harbour"), screenCount);
    // Map places after the screens: the card at screenCount, the head at +1, the berths at +2 and
    // the ports at +3, so no two nodes share a place.
    const auto head = QBTAddSampleStencil(graph, QStringLiteral("Berths Head"), QStringLiteral("All berths"), screenCount + 1);
    const auto berths = QBTAddSampleSheet(graph, QStringLiteral("Berths"), QStringLiteral("caption"),
                                          {QStringLiteral("North quay"), QStringLiteral("South pier"), QStringLiteral("Fish market")},
                                          screenCount + 2);
    for (int i = 0; i < screenCount; ++i) {
        QBTMenuFragment& screen = *screens.at(i);
        addGraphic(screen, i);
        QBTAddSamplePicture(screen);
        QBTAddSampleCaption(screen, i == 0 ? QStringLiteral("Welcome to the harbour.")
                                           : QStringLiteral("%1: tides, berths and lights.").arg(screenName(i)));
        // The last screen's button wraps to the first: with three screens, About leads to Harbour.
        const int next = (i + 1) % screenCount;
        QBTAddSampleButton(screen, screenName(next), 200, QBTInteractEventActionGoToTarget, screens.at(next));
        // The first screen has no back button. Its space at top 250 holds the berth card instead,
        // and the list starts at 306, 12 points below the card's bottom (250 + 44).
        if (i > 0)
            QBTAddSampleButton(screen, QStringLiteral("Back"), 250, QBTInteractEventActionGoBack, nullptr);
        if (i == 0) {
            QBTAddSampleNestedBlock(screen, QStringLiteral("berth card"), 250, card);
            QBTAddSampleList(screen, QStringLiteral("berth list"), 306, 150, card, head, berths);
        }
        // Each screen applies its clips once all of them are placed.
        screen.applyClipsToPatch();
    }
    // The greeting's field and text go at tops 470 and 515, below the list, which ends at 456 (306
    // + 150).
    QBTAddSampleGreeting(graph, *screens.first());
    // The first screen's settings, kept in data slots (made last, so the other elements keep their
    // numbers from the project's random sequence).
    auto lights = std::make_shared<QBTDataSlotNode>(QStringLiteral("lights on"));
    auto berth = std::make_shared<QBTDataSlotNode>(QStringLiteral("berth size"));
    graph.addNode(lights);
    graph.addNode(berth);
    QBTMenuFragment& first = *screens.first();
    QBTAddSampleSwitch(first, QStringLiteral("lights switch"), 560, lights);
    QBTAddSampleMultipartButton(first, QStringLiteral("berth size"),
                                {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")}, 605, berth);
    // Applied again, because the switch and the multipart button were added after the screen's
    // first apply.
    first.applyClipsToPatch();
    // The second screen's plans: the day of the tide and the home port, chosen from pickers and kept in
    // data slots, the ports from a small sheet of their own (made after the settings, for the same reason).
    auto day = std::make_shared<QBTDataSlotNode>(QStringLiteral("tide day"));
    auto port = std::make_shared<QBTDataSlotNode>(QStringLiteral("home port"));
    graph.addNode(day);
    graph.addNode(port);
    const auto ports = QBTAddSampleSheet(graph, QStringLiteral("Ports"), QStringLiteral("port"),
                                         {QStringLiteral("Oslo"), QStringLiteral("Bergen"), QStringLiteral("Stavanger")},
                                         screenCount + 3);
    // The pickers sit at 300 and 345 on the second screen, below its back button, which spans 250
    // to 286.
    QBTMenuFragment& second = *screens.at(1);
    QBTAddSamplePicker(second, QStringLiteral("tide day picker"), 300, nullptr, day);
    QBTAddSamplePicker(second, QStringLiteral("home port picker"), 345, ports, port);
    second.applyClipsToPatch();
    // The root's primeInput, when it exists, is connected to the first screen's primeOutput.
    if (root.primeInput())
        root.primeInput()->connectToOutput(screens.first()->primeOutput());
    return document;
}

bool QBTWriteSampleProject(const QString& path, ZWError* error, int screenCount)
{
    const std::shared_ptr<QBTDocument> document = QBTMakeSampleProject(screenCount);
    // Saved as a new file of type "plinth". The result and `error` come straight from writeToPath.
    return document->writeToPath(path, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, error);
}
