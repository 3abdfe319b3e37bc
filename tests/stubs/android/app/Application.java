package android.app;

// Stand-in for the platform application object.
public class Application extends android.content.Context {
    public static final int TRIM_MEMORY_RUNNING_LOW = 10;

    public void onCreate() {}
    public void onTrimMemory(int level) {}
}
