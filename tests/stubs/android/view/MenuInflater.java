package android.view;

// Stand-in for the platform's menu inflater.
public class MenuInflater {
}
