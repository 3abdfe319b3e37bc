package android.app;

// Stand-in for the platform fragment: what generated fragment code calls.
public class Fragment {
    public Activity getActivity() { return null; }
    public android.view.View getView() { return null; }
    public android.content.res.Resources getResources() { return new android.content.res.Resources(); }
    public void startActivity(android.content.Intent intent) {}
    public void onResume() {}
    public void onPause() {}
    public void onDestroy() {}
    public void onLowMemory() {}

    public void onActivityResult(int requestCode, int resultCode, android.content.Intent data) {}
    public void onStart() {}
    public void onStop() {}
    public void onConfigurationChanged(android.content.res.Configuration config) {}
    public void setHasOptionsMenu(boolean hasMenu) {}
    public android.view.View onCreateView(android.view.LayoutInflater inflater, android.view.ViewGroup container,
                                          android.os.Bundle savedInstanceState) { return null; }
    public void onViewCreated(android.view.View view, android.os.Bundle savedInstanceState) {}
    public void onDestroyView() {}
    public void onCreateOptionsMenu(android.view.Menu menu, android.view.MenuInflater inflater) {}
    public boolean onOptionsItemSelected(android.view.MenuItem item) { return false; }
    public FragmentManager getFragmentManager() { return new FragmentManager(); }
}
