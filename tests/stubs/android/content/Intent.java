package android.content;

// Stand-in for the platform intent.
public class Intent {
    public Intent(Context context, Class<?> cls) {}
}
