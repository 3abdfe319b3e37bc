package android.content.res;

// Stand-in for the platform configuration: the locale, English unless a test sets another.
public class Configuration {
    public java.util.Locale locale = java.util.Locale.ENGLISH;
}
