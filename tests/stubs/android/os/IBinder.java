package android.os;

// Stand-in for the platform's binder interface.
public interface IBinder {
}
