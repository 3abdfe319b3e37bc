package android.os;

// Stand-in for the platform's message handler: runs posted work at once.
public class Handler {
    public Handler(Looper looper) {}

    public boolean post(Runnable work) {
        work.run();
        return true;
    }

    public boolean postDelayed(Runnable work, long delayMillis) {
        work.run();
        return true;
    }
}
