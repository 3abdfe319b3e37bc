package android.view;

// Stand-in for the platform's layout inflater.
public class LayoutInflater {
    public View inflate(int resource, ViewGroup root, boolean attachToRoot) { return new View(); }
}
