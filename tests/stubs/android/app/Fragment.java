package android.app;

// Stand-in for the platform fragment: what generated fragment code calls.
public class Fragment {
    public Activity getActivity() { return null; }
    public android.view.View getView() { return null; }
    public void startActivity(android.content.Intent intent) {}
    public void onResume() {}
    public void onPause() {}
    public void onDestroy() {}
    public void onLowMemory() {}
}
