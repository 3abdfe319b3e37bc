package android.content;

// Stand-in for the platform intent.
public class Intent {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final String ACTION_MAIN = "android.intent.action.MAIN";
    public static final String CATEGORY_LAUNCHER = "android.intent.category.LAUNCHER";
    public static final int FLAG_ACTIVITY_CLEAR_TOP = 0x04000000;
    public static final int FLAG_ACTIVITY_REORDER_TO_FRONT = 0x00020000;

    // What a test reads back of an intent: its action, the class it starts, its data and its text extras.
    public String action;
    public Class<?> component;
    public android.net.Uri data;
    public String type;
    public int flags;
    public final java.util.TreeMap<String, String> textExtras = new java.util.TreeMap<>();

    public Intent() {}
    public Intent(String action) { this.action = action; }
    public Intent(Context packageContext, Class<?> cls) { this.component = cls; }
    public Intent(String action, android.net.Uri uri) { this.action = action; this.data = uri; }
    public Intent addFlags(int flags) { this.flags |= flags; return this; }
    public Intent setType(String type) { this.type = type; return this; }
    public Intent putExtra(String name, String value) { textExtras.put(name, value); return this; }
    public Intent putExtra(String name, int value) { return this; }
    public String getAction() { return action; }
    public boolean hasCategory(String category) { return false; }
    public android.os.Bundle getExtras() { return null; }
    public String getStringExtra(String name) { return null; }
    public int getIntExtra(String name, int defaultValue) { return defaultValue; }
}
