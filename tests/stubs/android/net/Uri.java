package android.net;

// Stand-in for the platform URI.
public class Uri {
    public static Uri parse(String text) { return new Uri(); }
}
