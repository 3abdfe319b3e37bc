package android.content.res;

// Stand-in for the platform resources: one configuration.
public class Resources {
    private final Configuration mConfiguration = new Configuration();

    public Configuration getConfiguration() {
        return mConfiguration;
    }
}
