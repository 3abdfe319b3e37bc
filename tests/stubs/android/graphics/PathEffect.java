package android.graphics;

// Stand-in for the platform path effect base (signatures only).
public class PathEffect {
}
