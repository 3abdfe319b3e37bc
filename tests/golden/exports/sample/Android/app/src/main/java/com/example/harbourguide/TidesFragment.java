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

public class TidesFragment extends Fragment {

    private DataSheet.OnChangeListener mLocalizationSheetChangeListener;
    private TidesBackgroundShapeView mBackgroundShape;
    private TidesHeaderGraphicView mHeaderGraphic;
    private TidesHarbourLightView mHarbourLight;
    private TextView mCaption;
    private Button mAboutButton;
    private Button mBackButton;
    private TidesTideDayPickerView mTideDayPicker;
    private TidesHomePortPickerView mHomePortPicker;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public TidesFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_tides, container, false);
        mBackgroundShape = (TidesBackgroundShapeView) rootView.findViewById(R.id.mBackgroundShape);
        mHeaderGraphic = (TidesHeaderGraphicView) rootView.findViewById(R.id.mHeaderGraphic);
        mHarbourLight = (TidesHarbourLightView) rootView.findViewById(R.id.mHarbourLight);
        mCaption = (TextView) rootView.findViewById(R.id.mCaption);
        mAboutButton = (Button) rootView.findViewById(R.id.mAboutButton);
        mBackButton = (Button) rootView.findViewById(R.id.mBackButton);
        mTideDayPicker = (TidesTideDayPickerView) rootView.findViewById(R.id.mTideDayPicker);
        mHomePortPicker = (TidesHomePortPickerView) rootView.findViewById(R.id.mHomePortPicker);
        final TidesFragment fragment = this;
        final Context context = getActivity().getBaseContext();
        
        
        mLocalizationSheetChangeListener = new DataSheet.OnChangeListener() {
            @Override
            public void dataSheetUpdated(DataSheet sheet) {
                updateLocalizedValues();
            }
        };
        AppData.localizationSheetDataSheet.addListener(mLocalizationSheetChangeListener);
        
        mCaption.setText(AppData.getLocalizedString("gorvane_tides_caption_940694", ""));

        
        mAboutButton.setText(AppData.getLocalizedString("gorvane_tides_aboutbutton_154454", ""));
        mAboutButton.setTransformationMethod(null);
        mAboutButton.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                Intent intent = new Intent(getActivity(), AboutActivity.class);
                intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                getActivity().startActivity(intent);
        
           }
        });

        
        mBackButton.setText(AppData.getLocalizedString("gorvane_tides_backbutton_613599", ""));
        mBackButton.setTransformationMethod(null);
        mBackButton.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                getActivity().finish();
        
           }
        });

        
        mTideDayPicker.setOnValueChangedListener(new TidesTideDayPickerView.OnValueChangedListener() {
            @Override
            public void onValueChanged(String value) {
                if (value != null && !value.equals(AppData.dataSlot_tideday)) {
                    AppData.dataSlot_tideday = value;  AppData.notifyDataSlotModified("tide day");
                }
            }
        });

        
        mHomePortPicker.setDataSheet(AppData.portsDataSheet);
        mHomePortPicker.setOnValueChangedListener(new TidesHomePortPickerView.OnValueChangedListener() {
            @Override
            public void onValueChanged(String value) {
                if (value != null && !value.equals(AppData.dataSlot_homeport)) {
                    AppData.dataSlot_homeport = value;  AppData.notifyDataSlotModified("home port");
                }
            }
        });

        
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
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                if ( !mDataSheetUpdatedElems.contains(mCaption)) {
                    mCaption.setText(AppData.getLocalizedString("gorvane_tides_caption_940694", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mAboutButton)) {
                    mAboutButton.setText(AppData.getLocalizedString("gorvane_tides_aboutbutton_154454", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mBackButton)) {
                    mBackButton.setText(AppData.getLocalizedString("gorvane_tides_backbutton_613599", ""));
                }
            }
        });
    }

    @Override
    public void onDestroy() {
        super.onDestroy();
        
        AppData.localizationSheetDataSheet.removeListener(mLocalizationSheetChangeListener);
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
            case 11: case 12: return 60.0f;
            case 9: case 10: return 48.0f;
            case 7: case 8: return 34.0f;
            case 1: case 2: return 21.0f;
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
        
        ArrayList<LayoutDesc> layoutDescs_mBackgroundShape = new ArrayList<LayoutDesc>();
        layoutDescs_mBackgroundShape.add(new LayoutDesc(2, 0.0f, 0.0f, 0.0f, 240.0f, 320.0f));  // 240*320 px
        layoutDescs_mBackgroundShape.add(new LayoutDesc(8, 0.0f, 0.0f, 0.0f, 480.0f, 800.0f));  // 480*800 px
        layoutDescs_mBackgroundShape.add(new LayoutDesc(10, 0.0f, 0.0f, 0.0f, 720.0f, 1280.0f));  // 720*1280 px
        layoutDescs_mBackgroundShape.add(new LayoutDesc(12, 0.0f, 0.0f, 0.0f, 1080.0f, 1920.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBackgroundShape = mOverrideElementLayoutDescriptors.get("backgroundShape");
            if (override_mBackgroundShape != null && override_mBackgroundShape.get("layoutDescs") != null) {
                layoutDescs_mBackgroundShape = override_mBackgroundShape.get("layoutDescs");
            }
        }
        applyLayoutToView(mBackgroundShape, dm, layoutDescs_mBackgroundShape, true, true);

        ArrayList<LayoutDesc> layoutDescs_mHeaderGraphic = new ArrayList<LayoutDesc>();
        layoutDescs_mHeaderGraphic.add(new LayoutDesc(2, 0.0f, 0.0f, LayoutDesc.NO_VALUE, 240.0f, 65.35f));  // 240*320 px
        layoutDescs_mHeaderGraphic.add(new LayoutDesc(8, 0.0f, 0.0f, LayoutDesc.NO_VALUE, 480.0f, 106.63f));  // 480*800 px
        layoutDescs_mHeaderGraphic.add(new LayoutDesc(10, 0.0f, 0.0f, LayoutDesc.NO_VALUE, 720.0f, 150.36f));  // 720*1280 px
        layoutDescs_mHeaderGraphic.add(new LayoutDesc(12, 0.0f, 0.0f, LayoutDesc.NO_VALUE, 1080.0f, 189.65f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mHeaderGraphic = mOverrideElementLayoutDescriptors.get("headerGraphic");
            if (override_mHeaderGraphic != null && override_mHeaderGraphic.get("layoutDescs") != null) {
                layoutDescs_mHeaderGraphic = override_mHeaderGraphic.get("layoutDescs");
            }
        }
        applyLayoutToView(mHeaderGraphic, dm, layoutDescs_mHeaderGraphic, true, true);

        ArrayList<LayoutDesc> layoutDescs_mHarbourLight = new ArrayList<LayoutDesc>();
        layoutDescs_mHarbourLight.add(new LayoutDesc(2, 16.0f, 82.0f, LayoutDesc.NO_VALUE, 53.0f, 53.0f));  // 240*320 px
        layoutDescs_mHarbourLight.add(new LayoutDesc(8, 27.0f, 133.0f, LayoutDesc.NO_VALUE, 86.0f, 86.0f));  // 480*800 px
        layoutDescs_mHarbourLight.add(new LayoutDesc(10, 38.0f, 188.0f, LayoutDesc.NO_VALUE, 121.0f, 121.0f));  // 720*1280 px
        layoutDescs_mHarbourLight.add(new LayoutDesc(12, 47.0f, 237.0f, LayoutDesc.NO_VALUE, 152.0f, 152.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mHarbourLight = mOverrideElementLayoutDescriptors.get("harbourLight");
            if (override_mHarbourLight != null && override_mHarbourLight.get("layoutDescs") != null) {
                layoutDescs_mHarbourLight = override_mHarbourLight.get("layoutDescs");
            }
        }
        layoutDescs_mHarbourLight.get(0).contentTransformMatricesString = "[0.828125000, 0.0, 0.0, 0.828125000, 0.0, 0.0]; [0.828125000, 0.0, 0.0, 0.828125000, 0.0, 0.0]";
        layoutDescs_mHarbourLight.get(1).contentTransformMatricesString = "[1.343750000, 0.0, 0.0, 1.343750000, 0.0, 0.0]; [1.343750000, 0.0, 0.0, 1.343750000, 0.0, 0.0]";
        layoutDescs_mHarbourLight.get(2).contentTransformMatricesString = "[1.890625000, 0.0, 0.0, 1.890625000, 0.0, 0.0]; [1.890625000, 0.0, 0.0, 1.890625000, 0.0, 0.0]";
        layoutDescs_mHarbourLight.get(3).contentTransformMatricesString = "[2.375, 0.0, 0.0, 2.375, 0.0, 0.0]; [2.375, 0.0, 0.0, 2.375, 0.0, 0.0]";
        applyLayoutToView(mHarbourLight, dm, layoutDescs_mHarbourLight, true, true);

        ArrayList<LayoutDesc> layoutDescs_mCaption = new ArrayList<LayoutDesc>();
        layoutDescs_mCaption.add(new LayoutDesc(2, 82.0f, 90.0f, LayoutDesc.NO_VALUE, 163.39f, 38.0f));  // 240*320 px
        layoutDescs_mCaption.add(new LayoutDesc(8, 133.0f, 147.0f, LayoutDesc.NO_VALUE, 266.57f, 56.0f));  // 480*800 px
        layoutDescs_mCaption.add(new LayoutDesc(10, 188.0f, 207.0f, LayoutDesc.NO_VALUE, 375.90f, 76.0f));  // 720*1280 px
        layoutDescs_mCaption.add(new LayoutDesc(12, 237.0f, 261.0f, LayoutDesc.NO_VALUE, 474.12f, 94.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCaption = mOverrideElementLayoutDescriptors.get("caption");
            if (override_mCaption != null && override_mCaption.get("layoutDescs") != null) {
                layoutDescs_mCaption = override_mCaption.get("layoutDescs");
            }
        }
        applyLayoutToView(mCaption, dm, layoutDescs_mCaption, true, false);

        ArrayList<LayoutDesc> layoutDescs_mAboutButton = new ArrayList<LayoutDesc>();
        layoutDescs_mAboutButton.add(new LayoutDesc(2, 16.0f, 163.0f, LayoutDesc.NO_VALUE, 114.37f, 29.41f));  // 240*320 px
        layoutDescs_mAboutButton.add(new LayoutDesc(8, 27.0f, 267.0f, LayoutDesc.NO_VALUE, 186.6f, 47.98f));  // 480*800 px
        layoutDescs_mAboutButton.add(new LayoutDesc(10, 38.0f, 376.0f, LayoutDesc.NO_VALUE, 263.13f, 67.66f));  // 720*1280 px
        layoutDescs_mAboutButton.add(new LayoutDesc(12, 47.0f, 474.0f, LayoutDesc.NO_VALUE, 331.89f, 85.34f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mAboutButton = mOverrideElementLayoutDescriptors.get("aboutButton");
            if (override_mAboutButton != null && override_mAboutButton.get("layoutDescs") != null) {
                layoutDescs_mAboutButton = override_mAboutButton.get("layoutDescs");
            }
        }
        applyLayoutToView(mAboutButton, dm, layoutDescs_mAboutButton, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBackButton = new ArrayList<LayoutDesc>();
        layoutDescs_mBackButton.add(new LayoutDesc(2, 16.0f, 204.0f, LayoutDesc.NO_VALUE, 114.37f, 29.41f));  // 240*320 px
        layoutDescs_mBackButton.add(new LayoutDesc(8, 27.0f, 333.0f, LayoutDesc.NO_VALUE, 186.6f, 47.98f));  // 480*800 px
        layoutDescs_mBackButton.add(new LayoutDesc(10, 38.0f, 470.0f, LayoutDesc.NO_VALUE, 263.13f, 67.66f));  // 720*1280 px
        layoutDescs_mBackButton.add(new LayoutDesc(12, 47.0f, 593.0f, LayoutDesc.NO_VALUE, 331.89f, 85.34f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBackButton = mOverrideElementLayoutDescriptors.get("backButton");
            if (override_mBackButton != null && override_mBackButton.get("layoutDescs") != null) {
                layoutDescs_mBackButton = override_mBackButton.get("layoutDescs");
            }
        }
        applyLayoutToView(mBackButton, dm, layoutDescs_mBackButton, true, true);

        ArrayList<LayoutDesc> layoutDescs_mTideDayPicker = new ArrayList<LayoutDesc>();
        layoutDescs_mTideDayPicker.add(new LayoutDesc(2, 16.0f, 245.0f, LayoutDesc.NO_VALUE, 163.39f, 31.0f));  // 240*320 px
        layoutDescs_mTideDayPicker.add(new LayoutDesc(8, 27.0f, 400.0f, LayoutDesc.NO_VALUE, 266.57f, 46.0f));  // 480*800 px
        layoutDescs_mTideDayPicker.add(new LayoutDesc(10, 38.0f, 564.0f, LayoutDesc.NO_VALUE, 375.90f, 63.0f));  // 720*1280 px
        layoutDescs_mTideDayPicker.add(new LayoutDesc(12, 47.0f, 711.0f, LayoutDesc.NO_VALUE, 474.12f, 78.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mTideDayPicker = mOverrideElementLayoutDescriptors.get("tideDayPicker");
            if (override_mTideDayPicker != null && override_mTideDayPicker.get("layoutDescs") != null) {
                layoutDescs_mTideDayPicker = override_mTideDayPicker.get("layoutDescs");
            }
        }
        applyLayoutToView(mTideDayPicker, dm, layoutDescs_mTideDayPicker, true, true);

        ArrayList<LayoutDesc> layoutDescs_mHomePortPicker = new ArrayList<LayoutDesc>();
        layoutDescs_mHomePortPicker.add(new LayoutDesc(2, 16.0f, 282.0f, LayoutDesc.NO_VALUE, 163.39f, 31.0f));  // 240*320 px
        layoutDescs_mHomePortPicker.add(new LayoutDesc(8, 27.0f, 460.0f, LayoutDesc.NO_VALUE, 266.57f, 46.0f));  // 480*800 px
        layoutDescs_mHomePortPicker.add(new LayoutDesc(10, 38.0f, 648.0f, LayoutDesc.NO_VALUE, 375.90f, 63.0f));  // 720*1280 px
        layoutDescs_mHomePortPicker.add(new LayoutDesc(12, 47.0f, 818.0f, LayoutDesc.NO_VALUE, 474.12f, 78.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mHomePortPicker = mOverrideElementLayoutDescriptors.get("homePortPicker");
            if (override_mHomePortPicker != null && override_mHomePortPicker.get("layoutDescs") != null) {
                layoutDescs_mHomePortPicker = override_mHomePortPicker.get("layoutDescs");
            }
        }
        applyLayoutToView(mHomePortPicker, dm, layoutDescs_mHomePortPicker, true, true);

    }

}
