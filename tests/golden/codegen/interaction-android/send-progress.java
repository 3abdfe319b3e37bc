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
    private View mSpinner;
    private String mSpinner_dataSheetValue;

    private void performActions(final View view) {
        final ActionSequencer actionSequencer = new ActionSequencer();
        actionSequencer.run(getActivity(), new ActionSequencer.Action []{
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        mSpinner.setVisibility(View.VISIBLE);
                        actionSequencer.addFinishAction(new ActionSequencer.FinishAction() {
                            @Override
                            public void execute() {
                                mSpinner.setVisibility(View.INVISIBLE);
                            }
                        });
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        sendData_go_to_orders(view);
                        
                        
                        actionSequencer.resume();
                        return false;
                    }
                },
        });
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

    private void sendData_go_to_orders(View view) {
        // 'values' stores the data collected from the UI
        HashMap<String, Object> values = new HashMap<>();
        final DataSheet dataSheet = AppData.orders;
        dataSheet.saveRowWithValues(values);
        
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                dataSheet.notifyRowsModified();
            }
        });
    }
    
}
