package android.net;

// Stand-in for the platform URI.
public class Uri {
    private String mText = "";

    public static Uri parse(String text) {
        Uri uri = new Uri();
        uri.mText = text;
        return uri;
    }

    @Override
    public String toString() { return mText; }
}
