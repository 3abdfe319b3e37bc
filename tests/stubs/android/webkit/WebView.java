package android.webkit;

// Stand-in for the platform web view.
public class WebView extends android.view.View {
    public WebSettings getSettings() { return null; }
    public void setWebViewClient(WebViewClient client) {}
    public void loadUrl(String url) {}
}
