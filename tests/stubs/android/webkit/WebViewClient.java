package android.webkit;

// Stand-in for the handler of a web view's navigation.
public class WebViewClient {
}
