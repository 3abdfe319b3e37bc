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
import java.util.Map;

public class HomeFragment extends Fragment {
    private final HomeFragment fragment = this;
    private DataSheet mDataSheet;
    private int mDataSheetRowIndex;
    private final HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private java.util.Map<String, Object> lastSentValues;
    private View mSend;
    private String mSend_dataSheetValue;
    private View mNameField;
    private String mNameField_dataSheetValue;
    private View mSecret;
    private String mSecret_dataSheetValue;
    private TestListView mItems;
    private String mItems_dataSheetValue;

    private void performActions(final View view) {
        final ActionSequencer actionSequencer = new ActionSequencer();
        actionSequencer.run(getActivity(), new ActionSequencer.Action []{
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        sendData_send_to_products(view);
                        
                        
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

    private void sendData_send_to_products(View view) {
        // 'values' stores the data collected from the UI
        HashMap<String, Object> values = new HashMap<>();
        values.put("customer\"name", String.valueOf(mNameField.getVisibility()));
        final DataSheet dataSheet = AppData.products;
        if (dataSheet == mDataSheet) {
            mDataSheet.updateRow(mDataSheetRowIndex, values);
        } else {
            dataSheet.saveRowWithValues(values);
        }
        
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                dataSheet.notifyRowsModified();
            }
        });
    
        sendDataToWebService_products(values);
    }
    
    private void sendDataToWebService_products(final Map<String, Object> values) {
        lastSentValues = values;
    }
    
}
