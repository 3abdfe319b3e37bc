package android.webkit;

// Stand-in for the platform web view.
public class WebView extends android.view.View {
}
