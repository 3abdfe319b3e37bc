/*
*/

package com.example.MyApp;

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
import android.support.v7.app.ActionBar;
import android.support.v7.app.AppCompatActivity;

import com.example.MyApp.R;

public class GalleryPageFragment extends Fragment {

    private TextView mCaption;
    private AppData.IDataSlotChangeListener mDataSlotChangeListener;
    private HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private DataSheet mDataSheet;
    private int mDataSheetRowIndex;
    private ArrayList<AppData.OnLoadingDrawableFinishedListener> mPendingLoadImageListeners = new ArrayList<>();
    private DataSheet.OnChangeListener mDataSheetChangeListener;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public GalleryPageFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_gallery_page, container, false);
        mCaption = (TextView) rootView.findViewById(R.id.mCaption);
        final Context context = getActivity().getBaseContext();
        
        
        mDataSlotChangeListener = new AppData.IDataSlotChangeListener() {
            @Override
            public void dataSlotUpdated(final String name) {
                // needs to be run on UI thread
                getActivity().runOnUiThread(new Runnable() {
                    @Override
                    public void run() {
                        if (mDeferredDataSlotUpdates.contains(name)) {
                            return;
                        }
                        GalleryPageFragment.this.dataSlotUpdated(name, false);
                    }
                });
            }
        };
        AppData.addListener(mDataSlotChangeListener);
        
        try {
            Intent intent = getActivity().getIntent();
            String dataSheetName = intent.getStringExtra("dataSheetName");
            if (dataSheetName != null) {
                DataSheet dataSheet = AppData.getDataSheetByName(dataSheetName);
                int dataSheetRowIndex = intent.getIntExtra("dataSheetRowIndex", 0);
                takeValuesFromDataSheet(dataSheet, dataSheetRowIndex);
            }
        } catch (Exception e) {
        }
        
        // init values from data slots
        dataSlotUpdated("accent", true);
        dataSlotUpdated("title colour", true);
        
        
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
        
        setHasOptionsMenu(true);
        
        return rootView;
    }

    @Override
    public void onCreateOptionsMenu(Menu menu, MenuInflater inflater) {
        super.onCreateOptionsMenu(menu, inflater);
        ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();
        actionBar.setDisplayShowTitleEnabled(true);
        actionBar.setDisplayShowHomeEnabled(true);
        actionBar.setHomeButtonEnabled(false);
        actionBar.setDisplayHomeAsUpEnabled(false);
    }
    
    public void dataSlotUpdated(String name, boolean isInitialSetup) {
        if (name.equals("accent")) {
            // action bar background color update
            String colorValue = AppData.dataSlot_accent;
            if (colorValue != null && colorValue.length() > 0 && colorValue.startsWith("#")) {
                long rgba = 0;
                for (int colorDigitIndex = 1; colorDigitIndex < colorValue.length() && colorDigitIndex <= 8; colorDigitIndex++) {
                    char colorDigitChar = colorValue.charAt(colorDigitIndex);
                    int colorDigit = (colorDigitChar >= '0' && colorDigitChar <= '9') ? colorDigitChar - '0'
                            : (colorDigitChar >= 'a' && colorDigitChar <= 'f') ? colorDigitChar - 'a' + 10
                            : (colorDigitChar >= 'A' && colorDigitChar <= 'F') ? colorDigitChar - 'A' + 10 : -1;
                    if (colorDigit < 0) {
                        break;
                    }
                    rgba = (rgba << 4) | colorDigit;
                }
                int color = android.graphics.Color.argb(
                        (int)(rgba&0xFF),
                        (int)(rgba>>24&0xFF),
                        (int)(rgba>>16&0xFF),
                        (int)(rgba>>8&0xFF));
                ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();
                actionBar.setBackgroundDrawable(new android.graphics.drawable.ColorDrawable(color));
            }
        }
        if (name.equals("title colour")) {
            // action bar title color update
            String colorValue = AppData.dataSlot_titlecolour;
            if (colorValue != null && colorValue.length() > 0 && colorValue.startsWith("#")) {
                long rgba = 0;
                for (int colorDigitIndex = 1; colorDigitIndex < colorValue.length() && colorDigitIndex <= 8; colorDigitIndex++) {
                    char colorDigitChar = colorValue.charAt(colorDigitIndex);
                    int colorDigit = (colorDigitChar >= '0' && colorDigitChar <= '9') ? colorDigitChar - '0'
                            : (colorDigitChar >= 'a' && colorDigitChar <= 'f') ? colorDigitChar - 'a' + 10
                            : (colorDigitChar >= 'A' && colorDigitChar <= 'F') ? colorDigitChar - 'A' + 10 : -1;
                    if (colorDigit < 0) {
                        break;
                    }
                    rgba = (rgba << 4) | colorDigit;
                }
                int color = android.graphics.Color.argb(
                        (int)(rgba&0xFF),
                        (int)(rgba>>24&0xFF),
                        (int)(rgba>>16&0xFF),
                        (int)(rgba>>8&0xFF));
                ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();
                CharSequence currentTitle = actionBar.getTitle();
                android.text.SpannableString title = new android.text.SpannableString(currentTitle != null ? currentTitle : "");
                title.setSpan(new android.text.style.ForegroundColorSpan(color), 0, title.length(),
                              android.text.Spannable.SPAN_INCLUSIVE_INCLUSIVE);
                actionBar.setTitle(title);
            }
        }
    }

    @Override
    public void onStop() {
        super.onStop();
        
        if (mDeferredDataSlotUpdates.size() > 0) {
            for (String name : mDeferredDataSlotUpdates) {
                dataSlotUpdated(name, false);
            }
            mDeferredDataSlotUpdates.clear();
        }
    }

    @Override
    public void onDestroy() {
        super.onDestroy();
        
        AppData.removeListener(mDataSlotChangeListener);
        
        if (mDataSheetChangeListener != null && mDataSheet != null) {
            mDataSheet.removeListener(mDataSheetChangeListener);
        }
    }

    @Override
    public void onConfigurationChanged(Configuration config) {
        super.onConfigurationChanged(config);
        final View view = getView();
        if (view != null) {
            view.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
                @Override
                public void onGlobalLayout() {
                    if (Build.VERSION.SDK_INT >= 16) {
                        view.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                    } else {
                        view.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                    }
                    repositionElements();
                }
            });
        }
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
            val = row.get("Title");
            if (val == null) val = row.get("title");  // check lowercase version too
            if (val != null) {
                Object value = val.get("value");
                String type = (String) val.get("type");
                if (value != null && "text".equals(type)) {
                    getActivity().setTitle((String) value);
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
                        getActivity().runOnUiThread(new Runnable() {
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
            case 11: case 12: return -115.0f;
            case 9: case 10: return -99.0f;
            case 7: case 8: return -82.0f;
            case 1: case 2: return -66.0f;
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
        float verticalScale = (float) winH / layoutFormatHeight(ld.format);
        float flowOffset = layoutFlowOffset(ld.format);
        int lx = (int) (ld.l * scale);
        int lw = (int) (ld.w * scale);
        int lh = (int) (ld.h * scale);
        int lt = LayoutDesc.NO_VALUE == ld.t ? Integer.MIN_VALUE : (int) (ld.t * scale);
        int lb = LayoutDesc.NO_VALUE == ld.b ? Integer.MIN_VALUE : (int) (ld.b * scale);
        if (ld.offsetToHorizontalKeylineT != LayoutDesc.NO_VALUE) {
            lt = (int)((ld.t + ld.offsetToHorizontalKeylineT) * verticalScale - ld.offsetToHorizontalKeylineT * scale);
        }
        if (ld.offsetToHorizontalKeylineB != LayoutDesc.NO_VALUE) {
            lb = (int)((ld.b - ld.offsetToHorizontalKeylineB) * verticalScale + ld.offsetToHorizontalKeylineB * scale);
        }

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
        
        // use actual layout dimensions if available.
        View view = getView();
        if (view != null) {
            if (view.getWidth() > 0) {
                dm.widthPixels = view.getWidth();
            }
            if (view.getHeight() > 0) {
                dm.heightPixels = view.getHeight();
            }
        }
        
        ArrayList<LayoutDesc> layoutDescs_mCaption = new ArrayList<LayoutDesc>();
        layoutDescs_mCaption.add(new LayoutDesc(2, 0.0f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, -1.85f, -1.85f));  // 240*320 px
        layoutDescs_mCaption.add(new LayoutDesc(8, 0.0f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, -3.01f, -3.01f));  // 480*800 px
        layoutDescs_mCaption.add(new LayoutDesc(10, 0.0f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, -4.25f, -4.25f));  // 720*1280 px
        layoutDescs_mCaption.add(new LayoutDesc(12, 0.0f, LayoutDesc.NO_VALUE, LayoutDesc.NO_VALUE, -5.36f, -5.36f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCaption = mOverrideElementLayoutDescriptors.get("caption");
            if (override_mCaption != null && override_mCaption.get("layoutDescs") != null) {
                layoutDescs_mCaption = override_mCaption.get("layoutDescs");
            }
        }
        applyLayoutToView(mCaption, dm, layoutDescs_mCaption, true, true);

    }

}
