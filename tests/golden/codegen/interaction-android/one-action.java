package plinth.generated;

import android.animation.Keyframe;
import android.animation.ObjectAnimator;
import android.animation.PropertyValuesHolder;
import android.app.Activity;
import android.app.Dialog;
import android.app.Fragment;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;
import android.view.View;
import android.view.ViewTreeObserver;
import java.util.HashMap;
import java.util.HashSet;

public class HomeFragment extends Fragment {
    private final HomeFragment fragment = this;
    private DataSheet mDataSheet;
    private int mDataSheetRowIndex;
    private final HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private java.util.Map<String, Object> lastSentValues;
    private View mGo;
    private String mGo_dataSheetValue;

    private void performActions(final View view) {
        Intent browserIntent = new Intent(Intent.ACTION_VIEW, Uri.parse("https://example.org/?q=\"a\"\n"));
        startActivity(browserIntent);
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

}
