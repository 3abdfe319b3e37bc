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
    private View mToggle;
    private String mToggle_dataSheetValue;
    private View mLabel;
    private String mLabel_dataSheetValue;

    private void performActions(final View view) {
        final ActionSequencer actionSequencer = new ActionSequencer();
        actionSequencer.run(getActivity(), new ActionSequencer.Action []{
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // Reveal or hide element 'Label'
                        mLabel.setVisibility(mLabel.getVisibility() == View.VISIBLE ? View.INVISIBLE : View.VISIBLE);
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // Reveal or hide element 'Label'
                        mLabel.setVisibility(View.INVISIBLE);
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        Activity activity = getActivity();
                        View drawer = activity.findViewById(R.id.drawer_side_menu);
                        ((android.support.v4.widget.DrawerLayout) activity.findViewById(R.id.drawer_layout)).openDrawer(drawer);
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        Intent browserIntent = new Intent(Intent.ACTION_VIEW, Uri.parse("https://example.org/\u00e9\""));
                        startActivity(browserIntent);
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        String urlStr = mToggle_dataSheetValue;
                        if (urlStr == null || urlStr.length() < 1) {
                            Log.e("", "no URL, can't proceed");
                        } else {
                            Intent browserIntent = new Intent(Intent.ACTION_VIEW, Uri.parse(urlStr));
                            startActivity(browserIntent);
                        }
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // ERROR: no class exported for action's target: Unwritten
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // ERROR: invalid target for this action: Detail
                        return true;
                    }
                },
        });
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

}
