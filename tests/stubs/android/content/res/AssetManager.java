package android.content.res;

// Stand-in for the platform's asset access.
public class AssetManager {
}
