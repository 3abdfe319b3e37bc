package android.location;

// Stand-in for the platform geocoder's address.
public class Address {
    public double getLatitude() { return 0; }
    public double getLongitude() { return 0; }
}
