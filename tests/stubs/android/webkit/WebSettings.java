package android.webkit;

// Stand-in for a web view's settings.
public abstract class WebSettings {
    public abstract void setJavaScriptEnabled(boolean flag);
}
