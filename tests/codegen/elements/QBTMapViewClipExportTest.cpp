/*
 * Checks the map clip's export writers for iOS and Android. Each test registers the clip types and
 * writers, creates a map layer, gets its writer, and checks the view description, the requirements
 * and the pin-address code. The helpers collect four pieces of pin code in a PinCode: the action
 * with an address, the action without one, the data-slot update and the data-sheet take-values
 * code. joined turns these into one golden text. The generated code is then placed in an
 * Objective-C class or a Java fragment and must compile.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTMapViewClip.h"
#include "QBTMapViewClipExport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Scans the map's published actions and returns the first one whose identifier is the
// set-pin-address id. It returns null when none matches, and callers pass that result straight to
// the writers.
std::shared_ptr<QBTCustomInteractEventAction> pinAction(const QBTMapViewClip& map)
{
    for (const auto& action : map.publishedCustomInteractEventActions()) {
        if (action->identifier() == QBTMapViewClip::kSetPinAddressActionId)
            return action;
    }
    return nullptr;
}

// The code of every address source of one target, as the writers would place it.
struct PinCode {
    // action is the code for the action with an address, emptyAction for the action with a null
    // QVariant, slot the content-update code and sheet the data-sheet code.
    QString action, emptyAction, slot, sheet;
};

// The address holds a non-ASCII ß and embedded double quotes, so the golden file records how the
// writer escapes both. The content-update and data-sheet results are dereferenced without a check,
// so this helper relies on both writers returning a value.
PinCode iosPinCode(QBTMapViewClip& map, QBTAppExporter& exporter)
{
    const auto action = pinAction(map);
    const auto writer = QBTExportWriterFor<QBTMapViewClipExport>(map, &exporter);
    return {writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
                action, QStringLiteral("Karl-Liebknecht-Stra\u00dfe 1, \"Leipzig\""), nullptr, &exporter,
                QStringLiteral("elemMap"), QStringLiteral("elemButton")),
            writer->writeIOSActionMethodForPublishedCustomInteractEventAction(action, QVariant(), nullptr, &exporter,
                                                                              QStringLiteral("elemMap"), QString()),
            *writer->writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("self.elemMap"),
                                                           QStringLiteral("[AppDelegate shared].dataSlot_address")),
            *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("self.elemMap"),
                                                                     QStringLiteral("value"), QStringLiteral("type"),
                                                                     QStringLiteral("address"))};
}

// Uses the same address as the iOS helper, so both golden files cover the same escaping. The
// Android writers take a view name but no button name and no extra null argument.
PinCode androidPinCode(QBTMapViewClip& map, QBTAppExporter& exporter)
{
    const auto action = pinAction(map);
    const auto writer = QBTExportWriterFor<QBTMapViewClipExport>(map, &exporter);
    return {
        writer->writeAndroidActionMethodForPublishedCustomInteractEventAction(
            action, QStringLiteral("Karl-Liebknecht-Stra\u00dfe 1, \"Leipzig\""), &exporter, QStringLiteral("mMap")),
        writer->writeAndroidActionMethodForPublishedCustomInteractEventAction(action, QVariant(), &exporter,
                                                                              QStringLiteral("mMap")),
        *writer->writeAndroidContentUpdateCodeWithExporter(&exporter, QStringLiteral("mMap"),
                                                           QStringLiteral("AppData.dataSlot_address")),
        *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("mMap"),
                                                                     QStringLiteral("value"), QStringLiteral("type"),
                                                                     QStringLiteral("address"))};
}

QString joined(const PinCode& code)
{
    // The multi-argument arg fills %1 to %4 in a single pass, so a percent sign inside generated
    // code is not expanded again. The marker lines show in the golden file where each piece
    // begins.
    return QStringLiteral("// action\n%1// action without argument\n%2// data slot\n%3// data sheet\n%4")
        .arg(code.action, code.emptyAction, code.slot, code.sheet);
}

// The pin action is the map's own: another action gets no code.
TEST(MapViewClip, WritesOnlyItsOwnAction)
{
    // Both registrations run before QBTExportWriterFor, as in every test here, so a writer can be
    // found for the clip.
    registerClipTestTypes();
    QBTExportRegisterWriters();
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    RecordingElementExporter exporter;
    const auto writer = QBTExportWriterFor<QBTMapViewClipExport>(*map, &exporter);
    ASSERT_TRUE(writer);
    // This action belongs to the same map but has a foreign identifier. isNull, not isEmpty, is
    // checked, so "no code" must come back as a null QString.
    auto other = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("other"), map);
    EXPECT_TRUE(writer
                    ->writeIOSActionMethodForPublishedCustomInteractEventAction(other, QVariant(), nullptr, &exporter,
                                                                                QStringLiteral("m"), QString())
                    .isNull());
    EXPECT_TRUE(writer
                    ->writeAndroidActionMethodForPublishedCustomInteractEventAction(other, QVariant(), &exporter,
                                                                                    QStringLiteral("m"))
                    .isNull());
}

// iOS: the view description and the pin code of the three address sources, judged by clang in a view
// controller.
TEST(MapViewClip, IOSCode)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    // The writer is made without an exporter; each later call passes its own exporter.
    const auto writer = QBTExportWriterFor<QBTMapViewClipExport>(*map, nullptr);
    ASSERT_TRUE(writer);
    // The default address contains a comment terminator and a line break. The golden file shows
    // how the init code embeds them, and the compile check at the end fails if either one breaks
    // the Objective-C.
    map->setDefaultMapPositionAddress(QStringLiteral("Markt 1 */\nLeipzig"));
    RecordingElementExporter exporter;
    const auto description =
        writer->exportAsStandardIOS7ControlWithExporter(&exporter, QStringLiteral("elemMap"), nullptr);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("MKMapView"));
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewObjCImports).toStringList(), QStringList{QStringLiteral("<MapKit/MapKit.h>")});
    // The description asks for a location manager. Its availability code turns on the
    // user-location display once location can be used.
    EXPECT_TRUE(description->value(QStringLiteral("needsCLLocationManager")).toBool());
    const QString available = description->value(QStringLiteral("CLLocationAvailableCode")).toString();
    EXPECT_EQ(available, QStringLiteral("self.elemMap.showsUserLocation = YES;\n"));
    const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
    const PinCode pins = iosPinCode(*map, exporter);
    // PlinthCompareGolden returns an empty string when the text matches the stored file, so any
    // difference shows up as the failure message.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/map_ios.txt"),
                                  (QStringLiteral("// init\n") + init + joined(pins)).toUtf8()),
              QString());
    // With no argument the geocoder is still called, with an empty address literal, rather than
    // the call being left out.
    EXPECT_TRUE(pins.emptyAction.startsWith(QStringLiteral("CLGeocoder *geocoder = [[CLGeocoder alloc] init];\n"
                                                           "[geocoder geocodeAddressString:@\"\"\n")));

    // Each snippet gets its own method, which starts with a local elemMap alias of the property.
    // The data-slot expression is replaced by the method's address parameter, so the class needs
    // no AppDelegate. The delegate method hosts the location-available code.
    const QString source =
        QStringLiteral("#import <UIKit/UIKit.h>\n#import <MapKit/MapKit.h>\n\n"
                       "@interface MapScreen : NSObject <CLLocationManagerDelegate>\n"
                       "@property (nonatomic) CLLocationManager *locationManager;\n"
                       "@property (nonatomic) MKMapView *elemMap;\n@end\n\n@implementation MapScreen\n"
                       "- (void)locationManager:(CLLocationManager *)manager didChangeAuthorizationStatus:"
                       "(CLAuthorizationStatus)status\n{\n%1}\n\n"
                       "- (void)setUp\n{\n    MKMapView *elemMap = self.elemMap;\n%2}\n\n"
                       "- (void)pin:(id)sender\n{\n    MKMapView *elemMap = self.elemMap;\n%3}\n\n"
                       "- (void)pinNothing:(id)sender\n{\n    MKMapView *elemMap = self.elemMap;\n%4}\n\n"
                       "- (void)slotDidChange:(NSString *)address\n{\n%5}\n\n"
                       "- (void)takeValue:(id)value type:(NSString *)type\n{\n%6}\n@end\n")
            .arg(VivuIndentedString(available, 4), VivuIndentedString(init, 4), VivuIndentedString(pins.action, 4),
                 VivuIndentedString(pins.emptyAction, 4),
                 VivuIndentedString(QString(pins.slot).replace(QStringLiteral("[AppDelegate shared].dataSlot_address"),
                                                               QStringLiteral("address")),
                                    4),
                 VivuIndentedString(pins.sheet, 4));
    // Compilation is the final judge that every snippet is valid Objective-C in this context.
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

// Android: the MapView description, its requirements in order, the pin code and the life-cycle forwards,
// judged by javac in a fragment.
TEST(MapViewClip, AndroidCode)
{
    registerClipTestTypes();
    QBTExportRegisterWriters();
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    const auto writer = QBTExportWriterFor<QBTMapViewClipExport>(*map, nullptr);
    ASSERT_TRUE(writer);
    // Tries three keys: a null QString, an empty non-null one and a real key. Both empty cases
    // must fall back to the API_KEY placeholder. A new exporter per pass keeps requirements from
    // piling up.
    for (const QString& key : {QString(), QString(QLatin1String("")), QStringLiteral("AIza-key")}) {
        SCOPED_TRACE(key.toStdString());
        map->setGoogleMapsApiKey(key);
        RecordingElementExporter exporter;
        ASSERT_TRUE(writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mMap"), nullptr));
        // The whole QStringList is compared, so both the order and the count of the requirements
        // are checked.
        EXPECT_EQ(exporter.requirements,
                  QStringList({QStringLiteral("dependency :google_play_services:google-play-services_lib"),
                               QStringLiteral("permission android.permission.ACCESS_NETWORK_STATE"),
                               QStringLiteral("permission android.permission.WRITE_EXTERNAL_STORAGE"),
                               QStringLiteral("permission android.permission.ACCESS_COARSE_LOCATION"),
                               QStringLiteral("permission android.permission.ACCESS_FINE_LOCATION"),
                               QStringLiteral("metadata com.google.android.maps.v2.API_KEY=") +
                                   (key.isEmpty() ? QStringLiteral("API_KEY") : key),
                               QStringLiteral("opengles20 true")}));
    }

    // The map still has the key from the loop's last pass, AIza-key, when this description is
    // made.
    RecordingElementExporter exporter;
    const auto description =
        writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mMap"), nullptr);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(),
              QStringLiteral("com.google.android.gms.maps.MapView"));
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QString(QLatin1String("")));
    const QStringList imports = description->value(kQBTAppExportKey_ViewJavaImports).toStringList();
    // Only the count and the two ends are asserted here; the golden file records the full import
    // list.
    EXPECT_EQ(imports.size(), 9);
    EXPECT_EQ(imports.first(), QStringLiteral("android.location.Address"));
    EXPECT_EQ(imports.last(), QStringLiteral("com.google.android.gms.maps.model.MarkerOptions"));
    const QString init = description->value(kQBTAppExportKey_ViewInitString).toString();
    const PinCode pins = androidPinCode(*map, exporter);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/map_android.txt"),
                                  (QStringLiteral("// imports\n") + imports.join(QLatin1Char('\n')) +
                                   QStringLiteral("\n// init\n") + init + joined(pins))
                                      .toUtf8()),
              QString());
    // On Android the empty case also becomes a geocoder lookup of an empty string, requesting one
    // result.
    EXPECT_TRUE(pins.emptyAction.contains(QStringLiteral("geocoder.getFromLocationName(\"\", 1);")));

    QString lifeCycle;
    // Each of these four life-cycle methods must be forwarded as a single call on the view. Each
    // line is wrapped in an override that calls super first, for the compile check below.
    for (const QString& method : {QStringLiteral("onResume"), QStringLiteral("onPause"), QStringLiteral("onDestroy"),
                                  QStringLiteral("onLowMemory")}) {
        const QString line =
            writer->writeAndroidFragmentMethodCodeForMethodName(method, &exporter, QStringLiteral("mMap"));
        EXPECT_EQ(line, QStringLiteral("mMap.%1();\n").arg(method));
        lifeCycle += QStringLiteral("    @Override\n    public void %1() {\n        super.%1();\n%2    }\n\n")
                         .arg(method, VivuIndentedString(line, 8));
    }
    // onStart is not forwarded, and the writer signals this with a null string.
    EXPECT_TRUE(
        writer
            ->writeAndroidFragmentMethodCodeForMethodName(QStringLiteral("onStart"), &exporter, QStringLiteral("mMap"))
            .isNull());

    QString importLines;
    // Turns each import into a Java import statement so it can go at the top of the fragment.
    for (const QString& name : imports)
        importLines += QStringLiteral("import %1;\n").arg(name);
    // The temporary folder holds the generated Java sources and is removed when it goes out of
    // scope. AppData supplies the static dataSlot_address that the slot snippet refers to.
    QTemporaryDir folder;
    // The fragment adds its own imports of Fragment, Bundle and List beside the writer's. It
    // places init in setUp with its Bundle parameter and gives takeValue the value and type
    // parameters the sheet code uses.
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(),
        {{QStringLiteral("generated/AppData.java"),
          QStringLiteral("package generated;\n\npublic class AppData {\n    public static String dataSlot_address;\n}\n")},
         {QStringLiteral("generated/MapFragment.java"),
          QStringLiteral("package generated;\n\nimport android.app.Fragment;\nimport android.os.Bundle;\n"
                         "import java.util.List;\n%1\npublic class MapFragment extends Fragment {\n"
                         "    com.google.android.gms.maps.MapView mMap;\n\n"
                         "    void setUp(Bundle savedInstanceState) {\n%2    }\n\n%3"
                         "    void pin() {\n%4    }\n\n    void pinNothing() {\n%5    }\n\n"
                         "    void slotDidChange() {\n%6    }\n\n    void takeValue(Object value, String type) {\n%7    }\n}\n")
              .arg(importLines, VivuIndentedString(init, 8), lifeCycle, VivuIndentedString(pins.action, 8),
                   VivuIndentedString(pins.emptyAction, 8), VivuIndentedString(pins.slot, 8),
                   VivuIndentedString(pins.sheet, 8))}}));
}

} // namespace
