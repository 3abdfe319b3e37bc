/*
*/

package com.example.harbourguide;

import java.lang.reflect.Method;
import java.util.Date;
import java.util.List;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import android.animation.*;
import android.app.*;
import android.content.*;
import android.content.res.Configuration;
import android.content.res.Resources;
import android.graphics.Point;
import android.graphics.drawable.Drawable;
import android.net.Uri;
import android.os.*;
import android.util.*;
import android.view.*;
import android.webkit.WebView;
import android.widget.*;

import com.example.harbourguide.R;

public class BerthCardView extends FrameLayout implements AdapterView {

    private DataSheet.OnChangeListener mLocalizationSheetChangeListener;
    private TextView mCaption;
    private DataSheet mDataSheet;
    private int mDataSheetRowIndex;
    private ArrayList<AppData.OnLoadingDrawableFinishedListener> mPendingLoadImageListeners = new ArrayList<>();
    private DataSheet.OnChangeListener mDataSheetChangeListener;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();
    private OnContentChangeListener mOnContentChangeListener;

    private Fragment mOwner;

    public BerthCardView(Fragment owner) {
        super(owner.getActivity());
        mOwner = owner;
        init();
    }

    public Activity getActivity() {
        return (Activity) getContext();
    }

    public FragmentManager getFragmentManager() {
        return getActivity().getFragmentManager();
    }

    public View getView() {
        return getChildAt(0);
    }

    private void init() {
        LayoutInflater inflater = (LayoutInflater) getContext().getSystemService(Context.LAYOUT_INFLATER_SERVICE);
        addView(createView(inflater, this, null));
    }

    public View createView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.view_berth_card, container, false);
        mCaption = (TextView) rootView.findViewById(R.id.mCaption);
        final Context context = getActivity().getBaseContext();
        
        
        mLocalizationSheetChangeListener = new DataSheet.OnChangeListener() {
            @Override
            public void dataSheetUpdated(DataSheet sheet) {
                updateLocalizedValues();
            }
        };
        AppData.localizationSheetDataSheet.addListener(mLocalizationSheetChangeListener);
        
        mCaption.setText(AppData.getLocalizedString("gorvane_berthcard_caption_824859", ""));

        
        try {
            Intent intent = ((android.app.Activity) getContext()).getIntent();
            String dataSheetName = intent.getStringExtra("dataSheetName");
            if (dataSheetName != null) {
                DataSheet dataSheet = AppData.getDataSheetByName(dataSheetName);
                int dataSheetRowIndex = intent.getIntExtra("dataSheetRowIndex", 0);
                takeValuesFromDataSheet(dataSheet, dataSheetRowIndex);
            }
        } catch (Exception e) {
        }
        
        rootView.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (Build.VERSION.SDK_INT >= 16) {
                    rootView.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    rootView.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                repositionElements();
            }
        });
        
        return rootView;
    }

    public void updateLocalizedValues() {
        // needs to be run on UI thread
        ((android.app.Activity) getContext()).runOnUiThread(new Runnable() {
            @Override
            public void run() {
                if ( !mDataSheetUpdatedElems.contains(mCaption)) {
                    mCaption.setText(AppData.getLocalizedString("gorvane_berthcard_caption_824859", ""));
                }
            }
        });
    }

    public void onDestroy() {
        
        AppData.localizationSheetDataSheet.removeListener(mLocalizationSheetChangeListener);
        
        if (mDataSheetChangeListener != null && mDataSheet != null) {
            mDataSheet.removeListener(mDataSheetChangeListener);
        }
    }

    @Override
    public void onConfigurationChanged(Configuration config) {
        super.onConfigurationChanged(config);
        repositionElements();
    }

    public void sizeToFitContentHeight() {
        // Intentionally left empty.
    }

    public void takeValuesFromDataSheet(DataSheet dataSheet, int rowIndex) {
        takeValuesFromDataSheet(dataSheet, rowIndex, false);
    }

    public void takeValuesFromDataSheet(DataSheet dataSheet, int rowIndex, boolean isUpdated) {
        // A row past the end of the sheet (it may have shrunk) gives nothing to show.
        if (dataSheet == null || rowIndex < 0 || rowIndex >= dataSheet.getRows().size()) {
            return;
        }
        HashMap<String, HashMap<String, Object>> row = dataSheet.getRows().get(rowIndex);
        HashMap<String, Object> val;
        // Clear pending listeners that were waiting data for the previous values.
        mPendingLoadImageListeners = new ArrayList<>();
        {
            val = row.get("caption");
            if (val != null) {
                Object value = val.get("value");
                String type = (String) val.get("type");
                if (value != null && type.equals("text")) {
                    mCaption.setText((String) value);
                    mDataSheetUpdatedElems.add(mCaption);
                }
            }
        }
        mDataSheetRowIndex = rowIndex;
        if (dataSheet != mDataSheet) {
            // remove previous listener
            if (mDataSheet != null && mDataSheetChangeListener != null) {
                mDataSheet.removeListener(mDataSheetChangeListener);
            }
            mDataSheet = dataSheet;
            mDataSheetChangeListener = new DataSheet.OnChangeListener() {
                @Override
                public void dataSheetUpdated(DataSheet sheet) {
                    if (mDataSheetRowIndex < mDataSheet.getRows().size()) {
                        ((android.app.Activity) getContext()).runOnUiThread(new Runnable() {
                            @Override
                            public void run() {
                                takeValuesFromDataSheet(mDataSheet, mDataSheetRowIndex, true);
                            }
                        });
                    }
                }
            };
            mDataSheet.addListener(mDataSheetChangeListener);
        }
    }


    // Layout descriptors that replace the written ones, by element name (set by the element that shows this
    // screen as its content).
    private HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> mOverrideElementLayoutDescriptors;

    public void setOverrideElementLayoutDescriptors(HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> d) {
        mOverrideElementLayoutDescriptors = d;
    }

    // The pixel size of a screen format of the descriptors.
    private static int layoutFormatWidth(int format) {
        switch (format) {
            case 1: return 320;
            case 2: return 240;
            case 7: return 800;
            case 8: return 480;
            case 9: return 1280;
            case 10: return 720;
            case 11: return 1920;
            case 12: return 1080;
            default: return 720;
        }
    }

    private static int layoutFormatHeight(int format) {
        switch (format) {
            case 1: return 240;
            case 2: return 320;
            case 7: return 480;
            case 8: return 800;
            case 9: return 720;
            case 10: return 1280;
            case 11: return 1080;
            case 12: return 1920;
            default: return 1280;
        }
    }

    // Where the layout flow starts in a format, in its pixels.
    private static float layoutFlowOffset(int format) {
        switch (format) {
            case 11: case 12: return 0.0f;
            case 9: case 10: return 0.0f;
            case 7: case 8: return 0.0f;
            case 1: case 2: return 0.0f;
            default: return 0.0f;
        }
    }

    // Places the view by the descriptor of the format closest to the window (same orientation first, then
    // the nearest width), scaled to the window's width; heights of elements pinned to a screen guide scale
    // with the window's height.
    private void applyLayoutToView(View view, DisplayMetrics dm, ArrayList<LayoutDesc> descs, boolean mayChangeWidth, boolean mayChangeHeight) {
        if (view == null || descs == null || descs.isEmpty()) {
            return;
        }
        int winW = dm.widthPixels;
        int winH = dm.heightPixels;        
        View rootView = getChildAt(0);
        int layoutH = rootView.getLayoutParams().height;

        boolean landscape = winW > winH;
        LayoutDesc ld = null;
        float bestDistance = Float.MAX_VALUE;
        for (LayoutDesc candidate : descs) {
            int w = layoutFormatWidth(candidate.format);
            int h = layoutFormatHeight(candidate.format);
            float distance = Math.abs(w - winW) + ((w > h) != landscape ? 100000.0f : 0.0f);
            if (distance < bestDistance) {
                bestDistance = distance;
                ld = candidate;
            }
        }
        float scale = (float) winW / layoutFormatWidth(ld.format);
        float verticalScale = (float) layoutH / layoutFormatHeight(ld.format);
        float flowOffset = layoutFlowOffset(ld.format);
        int lx = (int) (ld.l * scale);
        int lw = (int) (ld.w * scale);
        int lh = (int) (ld.h * scale);
        int lt = LayoutDesc.NO_VALUE == ld.t ? Integer.MIN_VALUE : (int) (ld.t * scale);
        int lb = LayoutDesc.NO_VALUE == ld.b ? Integer.MIN_VALUE : (int) (ld.b * scale);

        ViewGroup.LayoutParams params = view.getLayoutParams();
        if (params == null) {
            return;
        }
        if (mayChangeWidth) {
            params.width = lw;
        }
        if (mayChangeHeight) {
            params.height = lh;
        }
        if (params instanceof LinearLayout.LayoutParams) {
            LinearLayout.LayoutParams lp = (LinearLayout.LayoutParams) params;
            lp.topMargin = (int) ld.offsetInFlow;
            lp.leftMargin = lx;
        } else if (params instanceof ViewGroup.MarginLayoutParams) {
            ViewGroup.MarginLayoutParams mp = (ViewGroup.MarginLayoutParams) params;
            mp.leftMargin = lx;
            if (lt != Integer.MIN_VALUE) {
                mp.topMargin = lt;
            } else if (lb != Integer.MIN_VALUE) {
                mp.bottomMargin = lb;
            }
        }
        view.setLayoutParams(params);
    }

    private void repositionElements() {
        DisplayMetrics dm = new DisplayMetrics();
        getActivity().getWindowManager().getDefaultDisplay().getMetrics(dm);
        
        ArrayList<LayoutDesc> layoutDescs_mCaption = new ArrayList<LayoutDesc>();
        layoutDescs_mCaption.add(new LayoutDesc(2, 8.0f, 8.0f, LayoutDesc.NO_VALUE, 212.40f, 22.0f));  // 240*320 px
        layoutDescs_mCaption.add(new LayoutDesc(8, 13.0f, 13.0f, LayoutDesc.NO_VALUE, 346.54f, 31.0f));  // 480*800 px
        layoutDescs_mCaption.add(new LayoutDesc(10, 19.0f, 19.0f, LayoutDesc.NO_VALUE, 488.67f, 41.0f));  // 720*1280 px
        layoutDescs_mCaption.add(new LayoutDesc(12, 24.0f, 24.0f, LayoutDesc.NO_VALUE, 616.36f, 50.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCaption = mOverrideElementLayoutDescriptors.get("caption");
            if (override_mCaption != null && override_mCaption.get("layoutDescs") != null) {
                layoutDescs_mCaption = override_mCaption.get("layoutDescs");
            }
        }
        applyLayoutToView(mCaption, dm, layoutDescs_mCaption, true, false);

    }

    public void setOnContentChangeListener(OnContentChangeListener l) {
        mOnContentChangeListener = l;
    }

}
