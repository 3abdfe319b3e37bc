package android.app;

// Stand-in for the platform's fragment manager.
public class FragmentManager {
    public FragmentTransaction beginTransaction() { return new FragmentTransaction(); }
}
