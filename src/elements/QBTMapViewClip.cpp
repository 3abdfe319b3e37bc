#include "QBTMapViewClip.h"

#include "QBTAndroidProjectRequirements.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "VivuBitmapLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMapViewClip, QBTClipBaseElement)

const QString QBTMapViewClip::kSetPinAddressActionId = QStringLiteral("setPinAddress");

namespace {

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

QString placeholderPicturePath()
{
    return QStringLiteral(PLINTH_RESOURCE_DIR "/mapkit_screenshot_leipzig.png");
}

// The text of an action's argument: an object's description, a value's text, "" without an argument.
QString argumentText(const QVariant& argument)
{
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(argument))
        return object->description();
    return argument.isValid() ? argument.toString() : QString(QLatin1String(""));
}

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

const char* const kIOSLocationPermissionBlock = R"(if ([self.locationManager respondsToSelector:@selector(requestWhenInUseAuthorization)]) {
    [self.locationManager requestWhenInUseAuthorization];
}
CLAuthorizationStatus lmStatus = [CLLocationManager authorizationStatus];
if (lmStatus >= kCLAuthorizationStatusAuthorized) {
    [self locationManager:self.locationManager didChangeAuthorizationStatus:lmStatus];
}
)";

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

QBTMapViewClip::QBTMapViewClip() = default;
QBTMapViewClip::~QBTMapViewClip() = default;

void QBTMapViewClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTMapViewClip;
    // Archives without a position read 0, 0; the defaults are a new map's.
    info.addProperty("defaultMapPositionLat", &C::defaultMapPositionLat, &C::setDefaultMapPositionLat)
        .archived(QStringLiteral("QBT::defaultMapPosition::lat"));
    info.addProperty("defaultMapPositionLon", &C::defaultMapPositionLon, &C::setDefaultMapPositionLon)
        .archived(QStringLiteral("QBT::defaultMapPosition::lon"));
    info.addProperty("defaultMapPositionAddress", &C::defaultMapPositionAddress, &C::setDefaultMapPositionAddress)
        .archived(QStringLiteral("QBT::defaultMapPositionAddress"), ZWArchiveOption::WhenSet);
    info.addProperty("googleMapsApiKey", &C::googleMapsApiKey, &C::setGoogleMapsApiKey)
        .archived(QStringLiteral("QBT::googleMapsApiKey"), ZWArchiveOption::WhenSet);
    info.addProperty("updatesContentFromDataSlot", &C::updatesContentFromDataSlot, &C::setUpdatesContentFromDataSlot)
        .archived(QStringLiteral("QBT::updatesContentFromDataSlot"));
    info.addProperty("contentUpdateSourceDataSlot", &C::contentUpdateSourceDataSlot, &C::setContentUpdateSourceDataSlot)
        .archived(QStringLiteral("QBT::contentUpdateSourceDataSlot"), ZWArchiveOption::Conditional);
}

ZWObjectPtr QBTMapViewClip::copyObject() const
{
    return copyWithProperties();
}

void QBTMapViewClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTMapViewClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

QString QBTMapViewClip::contentUpdateSourceDataSlotName() const
{
    return m_sourceSlot ? m_sourceSlot->name() : QString();
}

bool QBTMapViewClip::isContentUpdateSourceDataSlotEqualTo(const ZWObject* slot) const
{
    return m_sourceSlot && m_sourceSlot.get() == slot;
}

// --- layers

void QBTMapViewClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto null = VivuLayer::create<VivuShapeLayer>(QStringLiteral("null"));
    patch->addLayer(null);
    if (const std::shared_ptr<VivuShapesNode> shapes = null->shapesNode())
        shapes->setCanvasSize(QSizeF(0, 0));
    null->setHiddenFromEditing(true);
    setOwnedLayer(null, kRootNullLayerRole);

    auto image = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("image"));
    patch->addLayer(image);
    if (!image->loadImageFromPath(placeholderPicturePath()))
        ZWLog(QStringLiteral("** %s: could not load the map placeholder"), ZW_METHOD_NAME);
    image->setParentLayer(null);
    if (VivuLayerTransformNode* transform = transformOf(*image))
        transform->setCenterPoint(transform->anchorPoint());

    auto mask = VivuLayer::create<VivuShapeLayer>(QStringLiteral("image crop mask"));
    patch->addLayer(mask);
    mask->setIsClipLayer(true);
    mask->setHiddenFromEditing(true);
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, 200, 200});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    if (const std::shared_ptr<VivuShapesNode> shapes = mask->shapesNode())
        shapes->setShapes({rect});
    if (VivuLayerTransformNode* transform = transformOf(*mask)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(QPointF(0, 0));
    }
}

void QBTMapViewClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    if (rootNullLayer())
        return;
    const std::shared_ptr<VivuPatch> patch = subpatch();
    const VivuLayerPtr last = patch && patch->layerCount() > 0 ? patch->layers().last() : nullptr;
    if (std::dynamic_pointer_cast<VivuShapeLayer>(last))
        setOwnedLayer(last, kRootNullLayerRole);
    else
        ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for root null: %@"), ZW_METHOD_NAME, name(),
              last ? last->description() : QString());
}

std::shared_ptr<VivuShapeLayer> QBTMapViewClip::_maskLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch && patch->layerCount() > 0 ? std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().at(0)) : nullptr;
}

std::shared_ptr<VivuBitmapLayer> QBTMapViewClip::baseBitmapLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    return patch && patch->layerCount() > 1 ? std::dynamic_pointer_cast<VivuBitmapLayer>(patch->layers().at(1)) : nullptr;
}

void QBTMapViewClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuBitmapLayer> picture = baseBitmapLayer();
    const VivuLayerOwnedBaseNodePtr source = picture ? picture->sourceNode() : nullptr;
    const auto* pictureNode = dynamic_cast<const VivuNode*>(source.get());
    const QRectF bounds = pictureNode ? pictureNode->contentBounds().value_or(QRectF()) : QRectF();

    if (const VivuLayerPtr null = rootNullLayer()) {
        if (VivuLayerTransformNode* transform = transformOf(*null)) {
            transform->setAnchorPoint(bounds.center());
            // A picture without an area gives no scale: the null layer keeps scale 1.
            double scale = 1;
            if (bounds.width() > 0 && bounds.height() > 0)
                scale = std::max(frame.width() / bounds.width(), frame.height() / bounds.height());
            transform->setCenterPoint(frame.center());
            transform->setScaleX(scale);
            transform->setScaleY(scale);
            null->ownedNodeWasModified(null->transformNode());
        }
    }

    const std::shared_ptr<VivuShapeLayer> mask = _maskLayer();
    const std::shared_ptr<VivuShapesNode> maskNode = mask ? mask->shapesNode() : nullptr;
    if (maskNode) {
        const QList<ZWStyledShapePtr>& shapes = maskNode->shapes();
        if (auto rect = shapes.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZWStyledRect>(shapes.first())) {
            rect->setKMRect(KMRect{frame.x(), frame.y(), frame.width(), frame.height()});
            maskNode->setShapes({rect});
        }
        if (VivuLayerTransformNode* transform = transformOf(*mask)) {
            transform->setAnchorPoint(maskNode->contentBounds().value_or(QRectF()).center());
            transform->setCenterPoint(frame.center());
        }
    }
    QBTClipBaseElement::applyLayoutFrame(frame);

    const std::shared_ptr<VivuPatch> patch = subpatch();
    const QList<VivuLayerPtr> layers = patch ? patch->layers() : QList<VivuLayerPtr>();
    for (qsizetype i = 1; i + 1 < layers.size(); ++i)
        layers[i]->ownedNodeWasModified(layers[i]->transformNode());
    if (mask) {
        if (source)
            mask->ownedNodeWasModified(source);
        mask->ownedNodeWasModified(mask->transformNode());
    }
}

// --- actions

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTMapViewClip::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTClipBaseElement::publishedCustomInteractEventActions();
    auto action = std::make_shared<QBTCustomInteractEventAction>(
        kSetPinAddressActionId, std::const_pointer_cast<ZWObject>(shared_from_this()));
    action->setName(QStringLiteral("Set pinned address"));
    action->setDisplayDescription(QStringLiteral("Places a pin at the given street address."));
    action->setTakesArgument(true);
    action->setArgumentDataType(QBTActionArgumentTypeText);
    actions.append(action);
    return actions;
}

QString QBTMapViewClip::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter*, const QString& varName, const QString&)
{
    if (!action || action->identifier() != kSetPinAddressActionId)
        return QString();
    const QString address =
        ZWFormat(QStringLiteral("@\"%@\""), QBTAppExporter::escapeStringForSourceCode(argumentText(argumentObject)));
    return _writeIOSSetPinAddressCodeForAddress(address, varName);
}

QString QBTMapViewClip::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject, QBTAppExporter*,
    const QString& varName)
{
    if (!action || action->identifier() != kSetPinAddressActionId)
        return QString();
    const QString address =
        ZWFormat(QStringLiteral("\"%@\""), QBTAppExporter::escapeStringForSourceCode(argumentText(argumentObject)));
    return _writeAndroidSetPinAddressCodeForAddress(address, varName);
}

QString QBTMapViewClip::_writeIOSSetPinAddressCodeForAddress(const QString& address, const QString& varName)
{
    const QString& v = varName;
    return ZWFormat(QString::fromUtf8(kIOSPinTemplate), address, v, v, v, v, v);
}

QString QBTMapViewClip::_writeAndroidSetPinAddressCodeForAddress(const QString& address, const QString& varName)
{
    return ZWFormat(QString::fromUtf8(kAndroidPinTemplate), address, varName);
}

// --- iOS

std::optional<QVariantMap> QBTMapViewClip::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*,
                                                                                   const QString& varName, ZWError*)
{
    const QString& v = varName;
    QString init = ZWFormat(QStringLiteral("{    MKCoordinateRegion region = %@.region;\n"
                                           "    region.center = CLLocationCoordinate2DMake(%f, %f);\n"
                                           "    region.span.longitudeDelta = 0.05;  // a sensible default zoom level "
                                           "for viewing a city map\n    region.span.latitudeDelta = 0.05;\n"),
                            v, m_lat, m_lon);
    init += ZWFormat(QStringLiteral("    %@.region = [%@ regionThatFits:region];\n"), v, v);
    // The address is only noted; no line break in it may end the comment.
    if (!m_address.isEmpty())
        init += ZWFormat(QStringLiteral(" // %@, should set address: \"%@\" \n"), v, QBTCommentSafeString(m_address));
    init += QString::fromUtf8(kIOSLocationPermissionBlock);
    init += QStringLiteral("}\n");
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("MKMapView")},
                       {kQBTAppExportKey_ViewInitString, init},
                       {QStringLiteral("CLLocationAvailableCode"), ZWFormat(QStringLiteral("self.%@.showsUserLocation = YES;\n"), v)},
                       {kQBTAppExportKey_ViewObjCImports, QStringList{QStringLiteral("<MapKit/MapKit.h>")}},
                       {QStringLiteral("needsCLLocationManager"), true}};
}

std::optional<QString> QBTMapViewClip::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*, const QString& clipVarName,
                                                                            const QString& sourceVarName)
{
    return _writeIOSSetPinAddressCodeForAddress(sourceVarName, clipVarName);
}

std::optional<QString> QBTMapViewClip::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName) +
           VivuIndentedString(_writeIOSSetPinAddressCodeForAddress(valueVarName, clipVarName), 4) + QStringLiteral("}\n");
}

// --- Android

std::optional<QVariantMap> QBTMapViewClip::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                     const QString& varName, ZWError*)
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
    if (auto* project = dynamic_cast<QBTAndroidProjectRequirements*>(exporter)) {
        project->addAndroidGradleCompileProjectDependency(QStringLiteral(":google_play_services:google-play-services_lib"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_NETWORK_STATE"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.WRITE_EXTERNAL_STORAGE"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_COARSE_LOCATION"));
        project->addAndroidManifestPermission(QStringLiteral("android.permission.ACCESS_FINE_LOCATION"));
        project->addAndroidManifestMetadata(QStringLiteral("com.google.android.maps.v2.API_KEY"),
                                            m_apiKey.isEmpty() ? QStringLiteral("API_KEY") : m_apiKey);
        project->setOpenGLES20Required(true);
    } else {
        ZWLog(QStringLiteral("** %s: the exporter takes no project requirements"), ZW_METHOD_NAME);
    }
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("com.google.android.gms.maps.MapView")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs, QString(QLatin1String(""))},
        {kQBTAppExportKey_ViewJavaImports, imports},
        {kQBTAppExportKey_ViewInitString, ZWFormat(QString::fromUtf8(kAndroidInitTemplate), varName, varName, m_lat, m_lon)}};
}

std::optional<QString> QBTMapViewClip::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                const QString& clipVarName,
                                                                                const QString& sourceVarName)
{
    return _writeAndroidSetPinAddressCodeForAddress(sourceVarName, clipVarName);
}

std::optional<QString> QBTMapViewClip::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"), valueVarName, typeVarName) +
           VivuIndentedString(
               _writeAndroidSetPinAddressCodeForAddress(ZWFormat(QStringLiteral("(String) %@"), valueVarName), clipVarName),
               4) +
           QStringLiteral("}\n");
}

QString QBTMapViewClip::writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter*,
                                                                    const QString& varName)
{
    static const QStringList forwarded = {QStringLiteral("onResume"), QStringLiteral("onPause"),
                                          QStringLiteral("onDestroy"), QStringLiteral("onLowMemory")};
    if (!forwarded.contains(methodName))
        return QString();
    return ZWFormat(QStringLiteral("%@.%@();\n"), varName, methodName);
}
