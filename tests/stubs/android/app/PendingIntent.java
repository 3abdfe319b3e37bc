package android.app;

import android.content.Context;
import android.content.Intent;

// Stand-in for the platform's pending intent: holds the intent it starts.
public class PendingIntent {
    public static final int FLAG_UPDATE_CURRENT = 0x08000000;

    public final Intent intent;

    private PendingIntent(Intent intent) {
        this.intent = intent;
    }

    public static PendingIntent getActivity(Context context, int requestCode, Intent intent, int flags) {
        return new PendingIntent(intent);
    }
}
