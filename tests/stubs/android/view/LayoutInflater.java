package android.view;

// Stand-in for the platform layout inflater.
public class LayoutInflater {
    public View inflate(int resource, ViewGroup root, boolean attachToRoot) { return null; }
}
