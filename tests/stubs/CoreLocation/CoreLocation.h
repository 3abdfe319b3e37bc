/* A small stand-in for the Core Location declarations that generated iOS code uses (see Foundation.h). */
#ifndef PLINTH_STUB_CORELOCATION_H
#define PLINTH_STUB_CORELOCATION_H

#import <Foundation/Foundation.h>

/* Latitude comes first, then longitude, both in degrees as doubles.
   CLLocationCoordinate2DMake(52.5, 13.4) sets latitude 52.5 and longitude 13.4. */
typedef double CLLocationDegrees;
typedef struct CLLocationCoordinate2D { CLLocationDegrees latitude; CLLocationDegrees longitude; } CLLocationCoordinate2D;
CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude);

typedef enum CLAuthorizationStatus {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
    /* This alias has the same value, 3, as kCLAuthorizationStatusAuthorizedAlways, so a switch
       that lists both gets a duplicate-case error. */
    kCLAuthorizationStatusAuthorized = kCLAuthorizationStatusAuthorizedAlways
} CLAuthorizationStatus;

@interface CLLocation : NSObject
@property (readonly) CLLocationCoordinate2D coordinate;
@end

@interface CLPlacemark : NSObject
@property (readonly) CLLocation *location;
@end

@interface CLGeocoder : NSObject
- (void)geocodeAddressString:(NSString *)address completionHandler:(void (^)(NSArray *placemarks, NSError *error))handler;
@end

@class CLLocationManager;

/* The protocol has one method. The manager's delegate property is weak, so whatever object is set
   as delegate has to be kept alive by a strong reference elsewhere. */
@protocol CLLocationManagerDelegate
- (void)locationManager:(CLLocationManager *)manager didChangeAuthorizationStatus:(CLAuthorizationStatus)status;
@end

@interface CLLocationManager : NSObject
@property (weak) id<CLLocationManagerDelegate> delegate;
+ (CLAuthorizationStatus)authorizationStatus;
- (void)requestWhenInUseAuthorization;
@end

#endif
