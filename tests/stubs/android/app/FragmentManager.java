package android.app;

// Stand-in for the platform fragment manager.
public class FragmentManager {
    public FragmentTransaction beginTransaction() { return new FragmentTransaction(); }
}
