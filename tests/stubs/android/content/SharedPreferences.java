package android.content;

// Stand-in for the platform preferences: texts kept in memory.
public class SharedPreferences {
    private final java.util.HashMap<String, String> mStrings = new java.util.HashMap<>();

    public String getString(String key, String defaultValue) {
        return mStrings.getOrDefault(key, defaultValue);
    }

    public boolean contains(String key) {
        return mStrings.containsKey(key);
    }

    public Editor edit() {
        return new Editor();
    }

    public class Editor {
        public Editor putString(String key, String value) {
            mStrings.put(key, value);
            return this;
        }

        public void apply() {
        }
    }
}
