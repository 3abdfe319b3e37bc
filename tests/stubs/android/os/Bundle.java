package android.os;

// Stand-in for the platform's saved-state bundle.
public class Bundle {
}
