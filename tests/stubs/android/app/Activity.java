package android.app;

// Stand-in for the platform activity.
public class Activity extends android.content.Context {
}
