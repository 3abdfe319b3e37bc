package android.view;

// Stand-in for the platform view.
public class View {
    public static final int VISIBLE = 0;
    public static final int GONE = 8;
    public void setVisibility(int visibility) {}
    public boolean requestFocus() { return true; }
}
