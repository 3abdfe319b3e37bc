package android.support.v4.app;

// Stand-in for the support library's fragment transaction (the action-bar tab callbacks take one).
public abstract class FragmentTransaction {
}
