/* A small stand-in for the Map Kit declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_MAPKIT_H
#define PLINTH_STUB_MAPKIT_H

#import <CoreLocation/CoreLocation.h>
#import <UIKit/UIKit.h>

/* Both span deltas are in degrees. A region with a center and deltas of 0.05 shows a window 0.05
   degrees tall and wide around that point. */
typedef struct MKCoordinateSpan { CLLocationDegrees latitudeDelta; CLLocationDegrees longitudeDelta; } MKCoordinateSpan;
typedef struct MKCoordinateRegion { CLLocationCoordinate2D center; MKCoordinateSpan span; } MKCoordinateRegion;

@interface MKPlacemark : CLPlacemark
- (instancetype)initWithPlacemark:(CLPlacemark *)placemark;
@end

@interface MKMapView : UIView
@property MKCoordinateRegion region;
@property BOOL showsUserLocation;
/* The annotations list is read-only, so clearing the map means passing this array to
   removeAnnotations:. */
@property (readonly) NSArray *annotations;
- (void)setRegion:(MKCoordinateRegion)region animated:(BOOL)animated;
- (MKCoordinateRegion)regionThatFits:(MKCoordinateRegion)region;
- (void)addAnnotation:(id)annotation;
- (void)removeAnnotations:(NSArray *)annotations;
@end

#endif
