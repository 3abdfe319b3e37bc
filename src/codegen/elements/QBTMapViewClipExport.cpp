/*
 * Generates source text for a map element: an MKMapView with a centred region and a
 * location-permission request on iOS, and a Google Maps MapView started at the clip's default
 * latitude and longitude on Android. Dropping a pin on an address uses one geocoding template per
 * platform. That template is shared by the published set-pin action, the data-slot content update
 * and the data-sheet load. The action path quotes its argument as a string literal, while the
 * other two pass a variable name as the address. The Android export also records dependencies,
 * permissions and the API key when the exporter accepts project requirements.
 */
#include "QBTMapViewClipExport.h"

#include "QBTAndroidProjectRequirements.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTMapViewClip.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

namespace {

// The text of an action's argument: an object's description, a value's text, "" without an argument.
QString argumentText(const QVariant& argument)
{
    // An object argument is shown by its description and any other valid value by its string form.
    // An invalid QVariant gives an empty string, so the generated literal is empty rather than
    // missing.
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(argument))
        return object->description();
    return argument.isValid() ? argument.toString() : QString(QLatin1String(""));
}

// Placeholders are filled in order: the address expression, then the map variable five times
// (region read, setRegion, removeAnnotations target, its annotations, addAnnotation). The %%@ in
// the NSLog line survives formatting as %@. Old annotations are removed before the placemark is
// added, so the map ends with one pin.
const char* const kIOSPinTemplate = R"(CLGeocoder *geocoder = [[CLGeocoder alloc] init];
[geocoder geocodeAddressString:%@
             completionHandler:^(NSArray *placemarks, NSError *error) {
                 if (placemarks.count > 0) {
                     MKPlacemark *placemark = [[MKPlacemark alloc] initWithPlacemark:[placemarks objectAtIndex:0]];
                     
                     MKCoordinateRegion region = %@.region;
                     region.center = placemark.location.coordinate;
                     [%@ setRegion:region animated:YES];
                     
                     [%@ removeAnnotations:%@.annotations];
                     [%@ addAnnotation:placemark];
                 } else {
                     NSLog(@"** could not get location, error: %%@", error);
                 }
             }
];
)";

// There are two placeholders: the address expression and the map variable. Only the first geocoder
// match is used, earlier markers stay on the map, and the camera keeps the map's current zoom.
const char* const kAndroidPinTemplate = R"(Geocoder geocoder = new Geocoder(getActivity());
try {
    List<Address> addresses = geocoder.getFromLocationName(%@, 1);
    if (!addresses.isEmpty()) {
        Address address = addresses.get(0);
        final LatLng latLng = new LatLng(address.getLatitude(), address.getLongitude());

        %@.getMapAsync(new OnMapReadyCallback() {
            @Override
            public void onMapReady(GoogleMap googleMap) {
                CameraUpdate cameraUpdate = CameraUpdateFactory.newLatLngZoom(latLng, googleMap.getCameraPosition().zoom);
                googleMap.animateCamera(cameraUpdate);
                
                googleMap.addMarker(new MarkerOptions().position(latLng));
            }
        });
    }
}
catch (Exception e) {
    e.printStackTrace();
}
)";

// This block is appended without formatting, so it must hold no placeholders. It uses the view
// controller's locationManager, and the export sets needsCLLocationManager alongside it.
const char* const kIOSLocationPermissionBlock = R"(if ([self.locationManager respondsToSelector:@selector(requestWhenInUseAuthorization)]) {
    [self.locationManager requestWhenInUseAuthorization];
}
CLAuthorizationStatus lmStatus = [CLLocationManager authorizationStatus];
if (lmStatus >= kCLAuthorizationStatusAuthorized) {
    [self locationManager:self.locationManager didChangeAuthorizationStatus:lmStatus];
}
)";

// The template is filled with the map variable twice, then latitude and longitude as %f. The zoom
// of 13 is fixed. The first line passes savedInstanceState, so this text only compiles where that
// name is in scope.
const char* const kAndroidInitTemplate = R"(%@.onCreate(savedInstanceState);
%@.getMapAsync(new OnMapReadyCallback() {
    @Override
    public void onMapReady(GoogleMap googleMap) {
        googleMap.setMyLocationEnabled(true);
        
        MapsInitializer.initialize(getActivity());
        CameraUpdate cameraUpdate = CameraUpdateFactory.newLatLngZoom(new LatLng(%f, %f), 13);
        googleMap.moveCamera(cameraUpdate);
    }
});
)";

} // namespace

// Holds a reference, so the clip must outlive this export object.
QBTMapViewClipExport::QBTMapViewClipExport(QBTMapViewClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

bool QBTMapViewClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTMapViewClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

QString QBTMapViewClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter*, const QString& varName, const QString&)
{
    // Only the set-pin action is handled; any other action, or a null one, yields a null QString.
    if (!action || action->identifier() != QBTMapViewClip::kSetPinAddressActionId)
        return QString();
    // The argument becomes an escaped Objective-C literal, so Main St becomes @"Main St".
    const QString address =
        ZWFormat(QStringLiteral("@\"%@\""), QBTAppExporter::escapeStringForSourceCode(argumentText(argumentObject)));
    return _writeIOSSetPinAddressCodeForAddress(address, varName);
}

QString QBTMapViewClipExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject, QBTAppExporter*,
    const QString& varName)
{
    if (!action || action->identifier() != QBTMapViewClip::kSetPinAddressActionId)
        return QString();
    // The same as on iOS, but as a Java literal: "Main St".
    const QString address =
        ZWFormat(QStringLiteral("\"%@\""), QBTAppExporter::escapeStringForSourceCode(argumentText(argumentObject)));
    return _writeAndroidSetPinAddressCodeForAddress(address, varName);
}

QString QBTMapViewClipExport::_writeIOSSetPinAddressCodeForAddress(const QString& address, const QString& varName)
{
    const QString& v = varName;
    return ZWFormat(QString::fromUtf8(kIOSPinTemplate), address, v, v, v, v, v);
}

QString QBTMapViewClipExport::_writeAndroidSetPinAddressCodeForAddress(const QString& address, const QString& varName)
{
    return ZWFormat(QString::fromUtf8(kAndroidPinTemplate), address, varName);
}

std::optional<QVariantMap> QBTMapViewClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*,
                                                                                         const QString& varName,
                                                                                         ZWError*)
{
    const QString& v = varName;
    // The whole init text is one brace-delimited block, closed below, so the region and lmStatus
    // locals stay scoped to it. A span of 0.05 in both directions sets the starting zoom.
    QString init = VivuCodeFormat(QStringLiteral("{    MKCoordinateRegion region = %@.region;\n"
                                           "    region.center = CLLocationCoordinate2DMake(%f, %f);\n"
                                           "    region.span.longitudeDelta = 0.05;  // a sensible default zoom level "
                                           "for viewing a city map\n    region.span.latitudeDelta = 0.05;\n"),
                            v, m_clip.defaultMapPositionLat(), m_clip.defaultMapPositionLon());
    // regionThatFits adjusts the region to the view's aspect ratio before it is assigned.
    init += ZWFormat(QStringLiteral("    %@.region = [%@ regionThatFits:region];\n"), v, v);
    // The address is only noted; no line break in it may end the comment.
    if (!m_clip.defaultMapPositionAddress().isEmpty())
        init += ZWFormat(QStringLiteral(" // %@, should set address: \"%@\" \n"), v,
                         QBTCommentSafeString(m_clip.defaultMapPositionAddress()));
    init += QString::fromUtf8(kIOSLocationPermissionBlock);
    init += QStringLiteral("}\n");
    // Besides the class and init text, the map supplies code that turns on showsUserLocation once
    // location is available. It also lists the MapKit import and sets the flag for a location
    // manager.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("MKMapView")},
                       {kQBTAppExportKey_ViewInitString, init},
                       {QStringLiteral("CLLocationAvailableCode"), ZWFormat(QStringLiteral("self.%@.showsUserLocation = YES;\n"), v)},
                       {kQBTAppExportKey_ViewObjCImports, QStringList{QStringLiteral("<MapKit/MapKit.h>")}},
                       {QStringLiteral("needsCLLocationManager"), true}};
}

std::optional<QString> QBTMapViewClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                   const QString& clipVarName,
                                                                                   const QString& sourceVarName)
{
    // The source variable is used as the address expression as it stands, with no quoting.
    return _writeIOSSetPinAddressCodeForAddress(sourceVarName, clipVarName);
}

std::optional<QString> QBTMapViewClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // Only values typed "text" move the pin. The pin code is nested four spaces deep inside the
    // if.
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName) +
           VivuIndentedString(_writeIOSSetPinAddressCodeForAddress(valueVarName, clipVarName), 4) + QStringLiteral("}\n");
}

std::optional<QVariantMap> QBTMapViewClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& varName,
                                                                                           ZWError*)
{
    static const QStringList imports = {
        QStringLiteral("android.location.Address"),
        QStringLiteral("android.location.Geocoder"),
        QStringLiteral("com.google.android.gms.maps.CameraUpdate"),
        QStringLiteral("com.google.android.gms.maps.CameraUpdateFactory"),
        QStringLiteral("com.google.android.gms.maps.GoogleMap"),
        QStringLiteral("com.google.android.gms.maps.MapsInitializer"),
        QStringLiteral("com.google.android.gms.maps.OnMapReadyCallback"),
        QStringLiteral("com.google.android.gms.maps.model.LatLng"),
        QStringLiteral("com.google.android.gms.maps.model.MarkerOptions"),
    };
    // Requirements are only added when the exporter is an Android project-requirements exporter.
    // Otherwise the method logs this and still returns the widget without them.
    if (auto* project = dynamic_cast<QBTAndroidProjectRequirements*>(exporter)) {
        project->addAndroidGradleCompileProjectDependency(QStringLiteral(":google_play_services:google-play-services_lib"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_NETWORK_STATE"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_COARSE_LOCATION"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_FINE_LOCATION"));
        // An empty key is written as the literal placeholder API_KEY.
        project->addAndroidManifestMetadata(QStringLiteral("com.google.android.maps.v2.API_KEY"),
                                            m_clip.googleMapsApiKey().isEmpty() ? QStringLiteral("API_KEY")
                                                                                : m_clip.googleMapsApiKey());
        project->setOpenGLES20Required(true);
    } else {
        ZWLog(QStringLiteral("** %s: the exporter takes no project requirements"), QBT_EXPORT_METHOD_NAME);
    }
    // The layout attributes are an empty string rather than absent.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("com.google.android.gms.maps.MapView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QString(QLatin1String(""))},
                       {kQBTAppExportKey_ViewJavaImports, imports},
                       {kQBTAppExportKey_ViewInitString,
                        VivuCodeFormat(QString::fromUtf8(kAndroidInitTemplate), varName, varName,
                                       m_clip.defaultMapPositionLat(), m_clip.defaultMapPositionLon())}};
}

std::optional<QString> QBTMapViewClipExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                       const QString& clipVarName,
                                                                                       const QString& sourceVarName)
{
    // As on iOS, the source variable itself is the address expression.
    return _writeAndroidSetPinAddressCodeForAddress(sourceVarName, clipVarName);
}

std::optional<QString> QBTMapViewClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // The value is null-checked and cast to String before use, since the generated code receives
    // it untyped. The value is tested before the type.
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"), valueVarName, typeVarName) +
           VivuIndentedString(
               _writeAndroidSetPinAddressCodeForAddress(ZWFormat(QStringLiteral("(String) %@"), valueVarName), clipVarName),
               4) +
           QStringLiteral("}\n");
}

QString QBTMapViewClipExport::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter*,
                                                                          const QString& varName)
{
    // Only these four lifecycle names are forwarded. With map as the variable, "onPause" gives
    // "map.onPause();\n", while "onStart" gives a null QString.
    static const QStringList forwarded = {QStringLiteral("onResume"), QStringLiteral("onPause"),
                                          QStringLiteral("onDestroy"), QStringLiteral("onLowMemory")};
    if (!forwarded.contains(methodName))
        return QString();
    return ZWFormat(QStringLiteral("%@.%@();\n"), varName, methodName);
}
