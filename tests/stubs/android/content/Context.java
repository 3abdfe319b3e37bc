package android.content;

// Stand-in for the platform context.
public class Context {
    public String getPackageName() { return "stub"; }
}
