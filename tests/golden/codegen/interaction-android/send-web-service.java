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
    private View mSpinner;
    private String mSpinner_dataSheetValue;
    private View mSend2;
    private String mSend2_dataSheetValue;

    private void performActions(final View view) {
        sendData_send_to_shopAPI(view);
        
        
        
        sendData_send2_to_shopAPI(view);
        
        
        
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

    private void sendData_send_to_shopAPI(View view) {
        // 'values' stores the data collected from the UI
        HashMap<String, Object> values = new HashMap<>();
        values.put("customer\"name", String.valueOf(mNameField.getVisibility()));
        values.put("secret", String.valueOf(mSecret.getVisibility()));
        mSpinner.setVisibility(View.VISIBLE);
        lastSentValues = values;
        mSpinner.setVisibility(View.INVISIBLE);
        Intent intent = new Intent(getActivity(), DetailActivity.class);
        intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
        getActivity().startActivity(intent);
    }
    
    private void sendData_send2_to_shopAPI(View view) {
        // 'values' stores the data collected from the UI
        HashMap<String, Object> values = new HashMap<>();
        values.put("customer\"name", String.valueOf(mNameField.getVisibility()));
        values.put("secret", String.valueOf(mSecret.getVisibility()));
        mSpinner.setVisibility(View.VISIBLE);
        lastSentValues = values;
        mSpinner.setVisibility(View.INVISIBLE);
        Intent intent = new Intent(getActivity(), DetailActivity.class);
        intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
        getActivity().startActivity(intent);
    }
    
}
