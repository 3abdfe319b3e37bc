package android.app;

// Stand-in for the platform's fragment transaction.
public class FragmentTransaction {
    public FragmentTransaction add(int containerViewId, Fragment fragment) { return this; }
    public FragmentTransaction replace(int containerViewId, Fragment fragment) { return this; }
    public int commit() { return 0; }
}
