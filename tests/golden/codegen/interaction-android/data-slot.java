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

    private void performActions(final View view) {
        final ActionSequencer actionSequencer = new ActionSequencer();
        actionSequencer.run(getActivity(), new ActionSequencer.Action []{
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        AppData.dataSlot_city = "Send";  AppData.notifyDataSlotModified("city");
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        AppData.dataSlot_city = String.valueOf(mNameField.getVisibility());  AppData.notifyDataSlotModified("city");
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        // Warning: data source element not set or doesn't provide data ((null))
                        AppData.dataSlot_city = "";  AppData.notifyDataSlotModified("city");
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        {
                            String columnValue = "";
                            if (mDataSheet != null && mDataSheetRowIndex >= 0 && mDataSheetRowIndex < mDataSheet.getRows().size()) {
                                HashMap<String, Object> cell = mDataSheet.getRows().get(mDataSheetRowIndex).get("City \"name\"");
                                if (cell != null && cell.get("value") != null) {
                                    columnValue = cell.get("value").toString();
                                }
                            }
                            AppData.dataSlot_city = columnValue;  AppData.notifyDataSlotModified("city");
                        }
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        AppData.dataSlot_city = "Rome\n";  AppData.notifyDataSlotModified("city");
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
                        AppData.dataSlot_query = "";  AppData.notifyDataSlotModified("query");
                        AppData.dataSlot_city = "";  AppData.notifyDataSlotModified("city");
                        return true;
                    }
                },
                new ActionSequencer.Action() {
                    @Override
                    public boolean execute() {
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
