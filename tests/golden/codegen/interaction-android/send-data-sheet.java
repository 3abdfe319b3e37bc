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
                        sendData_send_to_orders(view);
                        
                        
                        // clear dynamic data
                        mDeferredDataSlotUpdates.add("query");
                        AppData.dataSlot_query = null;  AppData.notifyDataSlotModified("query");
                        
                        actionSequencer.resume();
                        return false;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        Intent intent = new Intent(getActivity(), DetailActivity.class);
                        intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                        getActivity().startActivity(intent);
                        return true;
                    }
                },
        });
    }

    private void setUpViews() {
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    }

    private void sendData_send_to_orders(View view) {
        // 'values' stores the data collected from the UI
        HashMap<String, Object> values = new HashMap<>();
        values.put("customer\"name", String.valueOf(mNameField.getVisibility()));
        {
            DataSheet sheet = ((HomeListAdapter) mItems.getAdapter()).getDataSheet();
            org.json.JSONArray jsonArr = sheet.JSONArrayFromRows();
            if (jsonArr != null) {
                values.put("items", jsonArr);
            }
        }
        
        final DataSheet dataSheet = AppData.orders;
        dataSheet.saveRowWithValues(values);
        
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                dataSheet.notifyRowsModified();
                Intent intent = new Intent(getActivity(), DetailActivity.class);
                intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                getActivity().startActivity(intent);
            }
        });
    }
    
}
