package android.location;

// Stand-in for the platform geocoder.
public class Geocoder {
    public Geocoder(android.content.Context context) {}
    public java.util.List<Address> getFromLocationName(String locationName, int maxResults) throws java.io.IOException {
        return new java.util.ArrayList<Address>();
    }
}
