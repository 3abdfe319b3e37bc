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
    private View mNext;
    private String mNext_dataSheetValue;
    private View mPager;
    private String mPager_dataSheetValue;

    private void performActions(final View view) {
        final ActionSequencer actionSequencer = new ActionSequencer();
        actionSequencer.run(getActivity(), new ActionSequencer.Action []{
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // Perform action 'Next * / page' on element 'Pager'
                        mPager.setVisibility(View.VISIBLE); // page 2
                        return false;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        if (mDataSheet != null) {
                            actionSequencer.resume();
                        } else {
                            actionSequencer.cancel();
                        }
                        return false;
                    }
                },
        });
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

}
