package android.app;

// Stand-in for the platform activity.
public class Activity extends android.content.Context {
    public void startActivity(android.content.Intent intent) {}
    public void finish() {}
    public android.view.View findViewById(int id) { return null; }
    public android.view.View getCurrentFocus() { return null; }
    public void runOnUiThread(Runnable action) { action.run(); }
}
