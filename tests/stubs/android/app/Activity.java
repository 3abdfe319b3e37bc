package android.app;

import android.content.Intent;
import android.os.Bundle;

// Stand-in for the platform activity.
public class Activity extends android.content.Context {
    protected void onCreate(Bundle savedInstanceState) {}
    public void startActivity(android.content.Intent intent) {}
    public void finish() {}
    public android.view.View findViewById(int id) { return null; }
    public android.view.View getCurrentFocus() { return null; }
    public void runOnUiThread(Runnable action) { action.run(); }

    public android.content.Context getBaseContext() { return this; }
    public android.view.WindowManager getWindowManager() { return null; }
    public FragmentManager getFragmentManager() { return new FragmentManager(); }
    protected void onStart() {}
    public void setContentView(int layoutResID) {}
    public void setTitle(CharSequence title) {}
    public CharSequence getTitle() { return null; }
    public android.view.Window getWindow() { return new android.view.Window(); }
    public Intent getIntent() { return new Intent(); }
}
