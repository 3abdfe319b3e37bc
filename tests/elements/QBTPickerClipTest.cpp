/*
 * Tests the picker element: its layers and fixed properties, the placeholder it shows at each
 * layout against values fed in through data linkage, the parsing and display of stored date and
 * time strings, archiving and copying, old and malformed archives, and where its text is drawn.
 * The PickerClip fixture registers the text-clip and sheet classes, sets up the root theme and
 * owns one ElementStage, into which placed() puts each picker. layOut always runs a suggested-size
 * fit before setting the frame and then returns the text node's string, so every check of shown
 * text follows that order. citySheet builds a two-row sheet whose first user-ordered column is
 * code.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "PlinthTestSupport.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTPickerClip.h"
#include "QBTSheetRow.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuTextLayer.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// Adds one row per map in the given order and sets the user column order; an empty row list gives
// a sheet with a column order but no rows.
std::shared_ptr<QBTDataSheetNode> sheetOf(const QString& name, const QList<QVariantMap>& rows,
                                          const QStringList& columnOrder)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(name);
    for (const QVariantMap& row : rows)
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(row));
    sheet->setUserOrderedColumnNames(columnOrder);
    return sheet;
}

// Rows Oslo/OSL and Lima/LIM; the column order puts code first, which is the column older archives
// fall back to.
std::shared_ptr<QBTDataSheetNode> citySheet()
{
    return sheetOf(QStringLiteral("Cities"),
                   {{{QStringLiteral("city"), QStringLiteral("Oslo")}, {QStringLiteral("code"), QStringLiteral("OSL")}},
                    {{QStringLiteral("city"), QStringLiteral("Lima")}, {QStringLiteral("code"), QStringLiteral("LIM")}}},
                   {QStringLiteral("code"), QStringLiteral("city")});
}

class PickerClip : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture; registering the sheet and row classes lets
    // archives holding them be read back.
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        ZWClassRegistry::shared().registerClass<QBTDataSheetNode>();
        ZWClassRegistry::shared().registerClass<QBTSheetRow>();
        stage.graph->root->colors[0] = ZWColor::black();
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
    }

    // Places a picker named When at (10, 20, 150, 30) and sets its kind; the tests use 0 for a
    // date, 1 for a time and 2 for a list.
    std::shared_ptr<QBTPickerClip> placed(quint64 type = 0)
    {
        auto picker = stage.place<QBTPickerClip>(QStringLiteral("When"), QRectF(10, 20, 150, 30));
        picker->setPickerType(type);
        return picker;
    }
    // A layout at one pixel per point, then the frame.
    static QString layOut(QBTPickerClip& picker, const QRectF& frame = QRectF(10, 20, 150, 30),
                          QBTMobileScreenFormat format = kOnePixelPerPoint)
    {
        // The fit must come first, because the text's offsets are rounded with the pixels per
        // point of the latest fit.
        picker.applySuggestedLayoutSize(frame.size(), format);
        picker.applyLayoutFrame(frame);
        return picker.textNode()->text();
    }

    ElementStage stage{QSizeF(400, 300)};
};

TEST_F(PickerClip, IsADatePickerWithATextAndAnEmptyShapeLayer)
{
    const auto picker = placed();
    EXPECT_EQ(picker->pickerTypeValue(), 0u);
    EXPECT_EQ(picker->okButtonTitle(), QStringLiteral("OK"));
    EXPECT_EQ(picker->cancelButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_EQ(layOut(*picker), QStringLiteral("Jan 1, 2016"));

    const auto layers = picker->subpatch()->layers();
    // Exactly two layers: the text layer first, and the shape layer last, which is also the
    // content layer.
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers.first()->name(), QStringLiteral("text"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuTextLayer>(layers.first()));
    EXPECT_EQ(picker->textLayer(), layers.first());
    EXPECT_EQ(layers.last()->name(), QStringLiteral("shape"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VivuShapeLayer>(layers.last()));
    EXPECT_EQ(picker->_contentLayer(), layers.last());

    EXPECT_EQ(picker->displayableTypeString(), QStringLiteral("Picker"));
    EXPECT_EQ(picker->layerUIControllerClassName(), QStringLiteral("QBTLayerUIController_Clip"));
    EXPECT_TRUE(picker->useFixedLayoutHeight());
    EXPECT_TRUE(picker->isDataCollectionSource());
    EXPECT_EQ(picker->dataCollectionTypeId(), QStringLiteral("text"));
    EXPECT_FALSE(picker->supportsLocalization());
    // The interaction mask must equal this exact value, so any added or dropped bit fails here.
    EXPECT_EQ(picker->supportedInteractionsMask(), 0x40000000u);
    EXPECT_EQ(picker->elementSpecificInteractionUILabels(),
              (QStringList{QStringLiteral("Selection Change"), QStringLiteral("When user changes selection")}));
    // Custom touch handling stops once the picker is display-only.
    EXPECT_TRUE(picker->implementsCustomTouchInteractions());
    picker->setDisplayOnly(true);
    EXPECT_FALSE(picker->implementsCustomTouchInteractions());

    // The box keeps the height it is given, whatever the text needs.
    picker->applySuggestedLayoutSize(QSizeF(150, 80), kOnePixelPerPoint);
    EXPECT_EQ(picker->sizeAfterLayout(), QSizeF(150, 80));
}

// What the editor shows at layout and after a linked value, per kind and sheet.
TEST_F(PickerClip, ShowsThePlaceholderAtLayoutAndLinkedValuesInDisplayForm)
{
    // A sheet with a city column and no rows, for a list with nothing to pick.
    const auto empty = sheetOf(QStringLiteral("Empty"), {}, {QStringLiteral("city")});
    // A linked date reads only at midnight UTC and a time only with hours 00 to 23; a value that
    // does not read leaves the placeholder. A list with no row shows a single space, otherwise the
    // row whose code matches, else the first row, and the label column's value when a label column
    // is set. Kind 7 shows nothing at layout.
    const struct {
        const char* name;
        quint64 type;
        std::shared_ptr<QBTDataSheetNode> sheet;
        QString labelColumn;
        QString atLayout;
        QVariant linked;
        QString afterLink;
    } cases[] = {
        {"a date at midnight", 0, nullptr, {}, "Jan 1, 2016", "2016-03-04T00:00:00.000Z", "Mar 4, 2016"},
        {"a date at ten does not read", 0, nullptr, {}, "Jan 1, 2016", "2016-03-04T10:00:00.000Z", "Jan 1, 2016"},
        {"a time", 1, nullptr, {}, "1:23 AM", "13:05:00.000Z", "1:05 PM"},
        {"a time after midnight", 1, nullptr, {}, "1:23 AM", "00:07:00.000Z", "12:07 AM"},
        {"a time that is not one", 1, nullptr, {}, "1:23 AM", "25:00:00.000Z", "1:23 AM"},
        {"a list without a sheet", 2, nullptr, {}, "", "Oslo", " "},
        {"a list with an empty sheet", 2, empty, {}, "", "Oslo", " "},
        {"a list value of a row", 2, citySheet(), {}, "OSL", "LIM", "LIM"},
        {"a list value of no row shows the first", 2, citySheet(), {}, "OSL", "XXX", "OSL"},
        {"the label column replaces the value column", 2, citySheet(), "city", "Oslo", "Lima", "Lima"},
        {"a number from a slot", 2, citySheet(), {}, "OSL", 42, "OSL"},
        {"another kind shows nothing", 7, citySheet(), {}, "", "OSL", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picker = placed(c.type);
        picker->setDataSheet(c.sheet);
        picker->setDataSheetColumnName(QStringLiteral("code"));
        picker->setDataSheetLabelColumnName(c.labelColumn);
        EXPECT_EQ(layOut(*picker), c.atLayout);
        // True in every case here, even where the shown text stays the same (XXX still shows OSL);
        // AValueEqualToTheTextChangesNothing shows it is false when the linked value is the text
        // already shown.
        EXPECT_TRUE(picker->takeContentsFromDataLinkageValue(c.linked, QStringLiteral("text")));
        EXPECT_EQ(picker->textNode()->text(), c.afterLink);
        // The next layout shows the placeholder again.
        EXPECT_EQ(layOut(*picker), c.atLayout);
    }
}

TEST_F(PickerClip, AValueEqualToTheTextChangesNothing)
{
    const auto picker = placed(1);
    EXPECT_EQ(layOut(*picker), QStringLiteral("1:23 AM"));
    EXPECT_FALSE(picker->takeContentsFromDataLinkageValue(QStringLiteral("1:23 AM"), QStringLiteral("text")));
    EXPECT_EQ(picker->textNode()->text(), QStringLiteral("1:23 AM"));
    // Switching the kind shows the new placeholder at the next layout.
    picker->setPickerType(0);
    EXPECT_EQ(layOut(*picker), QStringLiteral("Jan 1, 2016"));
}

// The text sits (1, 3.75) points from the frame's origin, each offset rounded to whole pixels of the
// latest fit: 1 px per point gives (1, 4), 1.8475 (format 1) gives (2, 7), 3.014 (format 7) gives (3, 11).
TEST_F(PickerClip, PlacesTheTextOffsetByRoundedPoints)
{
    // Rounding 1 and 3.75 points times the fit's pixels per point: 3.75 × 1.8475 ≈ 6.93 gives 7,
    // 3.75 × 3.014 ≈ 11.30 gives 11, and 1 × 3.014 gives 3.
    const struct {
        QBTMobileScreenFormat format;
        QPointF offset;
    } cases[] = {{kOnePixelPerPoint, {1, 4}}, {1, {2, 7}}, {7, {3, 11}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const auto picker = placed();
        layOut(*picker, QRectF(40, 60, 150, 30), c.format);
        // The offset shows up in the text layer's transform centre point; a layer without a
        // VivuLayerTransformNode fails here.
        auto* transform = dynamic_cast<VivuLayerTransformNode*>(picker->textLayer()->transformNode().get());
        ASSERT_TRUE(transform);
        EXPECT_EQ(transform->centerPoint(), QPointF(40, 60) + c.offset);
        EXPECT_EQ(picker->layoutFrame(), QRectF(40, 60, 150, 30));
    }
}

// Values read in UTC with fixed patterns and show in fixed English forms, whatever the locale.
TEST_F(PickerClip, ReadsAndShowsValuesInFixedFormsWhateverTheLocale)
{
    // A null shown means parsing must fail: an impossible day such as Feb 30, a date with any time
    // past midnight, a missing time part, a leading space, a two-digit year, a time with seconds,
    // hour 24, a single-digit hour, a date given to the time kind, and an empty string.
    const struct {
        QString stored;
        quint64 type;
        const char* shown; // null: does not read
    } cases[] = {
        {"2016-01-01T00:00:00.000Z", 0, "Jan 1, 2016"},
        {"1999-12-31T00:00:00.000Z", 0, "Dec 31, 1999"},
        {"2016-02-30T00:00:00.000Z", 0, nullptr},
        {"2016-03-04T00:00:01.000Z", 0, nullptr},
        {"2016-03-04", 0, nullptr},
        {" 2016-03-04T00:00:00.000Z", 0, nullptr},
        {"16-03-04T00:00:00.000Z", 0, nullptr},
        {"01:23:00.000Z", 1, "1:23 AM"},
        {"12:00:00.000Z", 1, "12:00 PM"},
        {"23:59:00.000Z", 1, "11:59 PM"},
        {"23:59:30.000Z", 1, nullptr},
        {"24:00:00.000Z", 1, nullptr},
        {"1:23:00.000Z", 1, nullptr},
        {"2016-03-04T00:00:00.000Z", 1, nullptr},
        {"", 0, nullptr},
        {"", 1, nullptr},
    };
    // The default locale is saved and put back after the loop; German and US English must give the
    // same results.
    const QLocale previous;
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored.toStdString() + " " + locale.name().toStdString());
            const std::optional<QDateTime> date = QBTPickerClip::_dateFormStorageString(c.stored, c.type);
            ASSERT_EQ(date.has_value(), c.shown != nullptr);
            if (date) {
                // Parsed values carry the UTC time spec.
                EXPECT_EQ(date->timeSpec(), Qt::UTC);
                EXPECT_EQ(QBTPickerClip::_displayStringFromDate(*date, c.type), QLatin1String(c.shown));
            }
        }
    }
    QLocale::setDefault(previous);
    // A date given in another zone shows its UTC day and time.
    const QDateTime eastern(QDate(2016, 1, 2), QTime(3, 30), Qt::OffsetFromUTC, 5 * 3600);
    EXPECT_EQ(QBTPickerClip::_displayStringFromDate(eastern, 0), QStringLiteral("Jan 1, 2016"));
    EXPECT_EQ(QBTPickerClip::_displayStringFromDate(eastern, 1), QStringLiteral("10:30 PM"));
}

TEST_F(PickerClip, ArchivesAndCopiesItsTenProperties)
{
    auto sheet = citySheet();
    auto early = std::make_shared<QBTDataSlotNode>(QStringLiteral("early"));
    auto late = std::make_shared<QBTDataSlotNode>(QStringLiteral("late"));
    // Not placed: the archive holds the picker and what it refers to, nothing of a screen.
    const auto picker = VivuLayer::create<QBTPickerClip>(QStringLiteral("When"));
    // Values differ from a new picker's where the tests show the defaults (kind 0, OK, Cancel, not
    // display-only), so the copy and the archive must carry them.
    picker->setPickerType(2);
    picker->setOkButtonTitle(QStringLiteral("Take \"it\""));
    picker->setCancelButtonTitle(QStringLiteral("Back"));
    picker->setDataSheet(sheet);
    picker->setDataSheetColumnName(QStringLiteral("city"));
    picker->setDataSheetLabelColumnName(QStringLiteral("code"));
    picker->setDisplayOnly(true);
    picker->setMinDateDataSlot(early);
    picker->setMaxDateDataSlot(late);
    picker->setSavesContentToDataSlot(true);
    picker->setTextFitMode(1);

    // sameObjects asks for the very same sheet and slot objects, which a copy keeps; a round trip
    // decodes new ones, so only names are compared.
    const auto check = [&](const std::shared_ptr<QBTPickerClip>& p, bool sameObjects) {
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pickerTypeValue(), 2u);
        EXPECT_EQ(p->okButtonTitle(), QStringLiteral("Take \"it\""));
        EXPECT_EQ(p->cancelButtonTitle(), QStringLiteral("Back"));
        ASSERT_TRUE(p->dataSheet());
        EXPECT_EQ(p->dataSheet()->name(), QStringLiteral("Cities"));
        EXPECT_EQ(p->dataSheetColumnName(), QStringLiteral("city"));
        EXPECT_EQ(p->dataSheetLabelColumnName(), QStringLiteral("code"));
        EXPECT_TRUE(p->displayOnly());
        ASSERT_TRUE(p->minDateDataSlot());
        ASSERT_TRUE(p->maxDateDataSlot());
        EXPECT_EQ(p->minDateDataSlot()->name(), QStringLiteral("early"));
        EXPECT_EQ(p->maxDateDataSlot()->name(), QStringLiteral("late"));
        EXPECT_TRUE(p->savesContentToDataSlot());
        EXPECT_EQ(p->textFitMode(), 1u);
        if (sameObjects) {
            EXPECT_EQ(p->dataSheet(), sheet);
            EXPECT_EQ(p->minDateDataSlot(), early);
        }
    };
    check(std::dynamic_pointer_cast<QBTPickerClip>(picker->copyObject()), true);
    // Archiving the sheet, both slots and the picker together lets the references resolve: the
    // decoded picker points at the decoded sheet at index 0.
    const auto holder = PlinthRoundTripAll({sheet, early, late, picker});
    ASSERT_TRUE(holder);
    check(holder->at<QBTPickerClip>(3), false);
    EXPECT_EQ(holder->at<QBTPickerClip>(3)->dataSheet(), holder->at<QBTDataSheetNode>(0));

    // The sheet and slots are references: a picker archived alone keeps none of them.
    const auto alone = PlinthRoundTrip<QBTPickerClip>(picker);
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->dataSheet());
    EXPECT_FALSE(alone->minDateDataSlot());
}

// Older documents: no titles keep "OK" and "Cancel"; no column but a sheet takes the sheet's first
// user-ordered column.
TEST_F(PickerClip, OlderDocumentsGetTitlesAndTheSheetsFirstColumn)
{
    auto sheet = citySheet();
    const auto picker = placed(2);
    picker->setDataSheet(sheet);
    picker->setDataSheetColumnName(QStringLiteral("city"));
    // A real picker is archived to a key map; the title and column keys are then stripped and the
    // sheet itself is stored under its key, to stand for an older document.
    QVariantMap archive = PlinthMemoryCoder::archive(picker);
    // These asserts make sure the keys to be removed exist, so the test cannot pass by removing
    // nothing.
    ASSERT_TRUE(archive.contains(QStringLiteral("QBT::okButtonTitle")));
    ASSERT_TRUE(archive.contains(QStringLiteral("QBT::dataSheetColumnName")));
    archive.remove(QStringLiteral("QBT::okButtonTitle"));
    archive.remove(QStringLiteral("QBT::cancelButtonTitle"));
    archive.remove(QStringLiteral("QBT::dataSheetColumnName"));
    archive.insert(QStringLiteral("QBT::dataSheet"), ZWVariant(sheet));
    const auto old = std::dynamic_pointer_cast<QBTPickerClip>(PlinthMemoryCoder::unarchive(archive));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->okButtonTitle(), QStringLiteral("OK"));
    EXPECT_EQ(old->cancelButtonTitle(), QStringLiteral("Cancel"));
    EXPECT_EQ(old->dataSheet(), sheet);
    // With no column key, the column becomes code, the sheet's first user-ordered column, not the
    // city that was set before archiving.
    EXPECT_EQ(old->dataSheetColumnName(), QStringLiteral("code"));

    // Without a sheet the column stays unset.
    archive.remove(QStringLiteral("QBT::dataSheet"));
    const auto sheetless = std::dynamic_pointer_cast<QBTPickerClip>(PlinthMemoryCoder::unarchive(archive));
    ASSERT_TRUE(sheetless);
    // isNull rather than isEmpty: the column stays an unset string.
    EXPECT_TRUE(sheetless->dataSheetColumnName().isNull());
}

TEST_F(PickerClip, HostileArchivesKeepSaneValues)
{
    // The fixture stores values of the wrong kind under the picker's keys; unarchiving must still
    // give a picker, and the error text is printed if it does not.
    QFile file(PlinthFixturePath(QStringLiteral("hostile/element_archive/picker-wrong-kinds.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZWLogCapture log;
    ZWError error;
    const auto picker = std::dynamic_pointer_cast<QBTPickerClip>(ZWKeyedUnarchiver::unarchiveObjectWithData(
        file.readAll(), &QBTPickerClip::staticClassInfo(), &error));
    ASSERT_TRUE(picker) << error.description.toStdString();
    // Each value of the wrong kind keeps a new picker's.
    EXPECT_EQ(picker->pickerTypeValue(), 0u);
    EXPECT_EQ(picker->okButtonTitle(), QStringLiteral("OK"));
    EXPECT_FALSE(picker->dataSheet()); // a data slot where a sheet belongs
    EXPECT_TRUE(picker->dataSheetColumnName().isNull());
    EXPECT_FALSE(picker->minDateDataSlot()); // a text where a slot belongs
    EXPECT_FALSE(picker->maxDateDataSlot()); // the picker itself
    EXPECT_FALSE(picker->displayOnly());
    // Once added to the stage and laid out, the decoded picker shows the date placeholder of kind
    // 0.
    stage.container->addElement(picker);
    EXPECT_EQ(layOut(*picker), QStringLiteral("Jan 1, 2016"));
}

// Where its text shows: the ink of the placed picker against the same text drawn by Qt at the offsets
// worked out by hand (11, 24), in the same font and size.
TEST_F(PickerClip, DrawsThePlaceholderWhereTheReferenceDrawsIt)
{
    const auto picker = placed();
    // A custom 16-point style with the bundled Roboto font, at one pixel per point, so the picker
    // and the Qt reference draw the same glyphs at the same size.
    picker->setUseCustomTextStyle(true);
    picker->setUseSystemFont(false);
    picker->setBaseFontSizeInPoints(16);
    picker->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 16));
    layOut(*picker, QRectF(10, 20, 150, 30));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 60));
    ASSERT_TRUE(picture);

    // The reference is the same size as the rendered region, cleared to transparent, then given
    // black text at (11, 24): the frame origin (10, 20) plus the rounded offset (1, 4).
    QImage reference(200, 60, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
        QPainter painter(&reference);
        const int id = QFontDatabase::addApplicationFont(PlinthFixturePath(QStringLiteral("fonts/Roboto-Regular.ttf")));
        // Falls back to the Roboto family name when the font file cannot be added.
        QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("Roboto"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(11, 24, 150, 30), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Jan 1, 2016"));
    }
    // Bounding box of the pixels whose alpha byte exceeds 96 over the 200 × 60 region, so faint
    // antialiased edges are left out.
    const auto inkBox = [](const std::function<uint32_t(int, int)>& pixel) {
        QRect box;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if ((pixel(x, y) >> 24) > 96)
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    };
    const QRect drawn = inkBox([&](int x, int y) { return pixelAt(*picture, x, y); });
    const QRect expected = inkBox([&](int x, int y) { return uint32_t(reference.pixel(x, y)); });
    // Both boxes must hold ink, or comparing two empty rectangles would prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_FALSE(drawn.isEmpty());
    // Allowed differences: one pixel on the left, three on the right and two at the top and
    // bottom.
    EXPECT_NEAR(drawn.left(), expected.left(), 1);
    EXPECT_NEAR(drawn.right(), expected.right(), 3);
    EXPECT_NEAR(drawn.top(), expected.top(), 2);
    EXPECT_NEAR(drawn.bottom(), expected.bottom(), 2);
}

} // namespace
