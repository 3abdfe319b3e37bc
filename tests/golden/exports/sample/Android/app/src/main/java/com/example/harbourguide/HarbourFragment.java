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

public class HarbourFragment extends Fragment {

    private DataSheet.OnChangeListener mLocalizationSheetChangeListener;
    private HarbourBackgroundShapeView mBackgroundShape;
    private HarbourHeaderGraphicView mHeaderGraphic;
    private HarbourHarbourLightView mHarbourLight;
    private TextView mCaption;
    private Button mTidesButton;
    private RelativeLayout mBerthCard;
    private ListView mBerthList;
    private HarbourBerthListAdapter mBerthListAdapter;
    private DataSheet.OnChangeListener mBerthListDataSheetChangeListener;
    private android.support.v7.widget.AppCompatEditText mNameField;
    private TextView mGreeting;
    private android.support.v7.widget.SwitchCompat mLightsSwitch;
    private CompoundButton.OnCheckedChangeListener mLightsSwitch_dataSlotListener;
    private RadioGroup mBerthSize;
    private RadioGroup.OnCheckedChangeListener mBerthSize_dataSlotListener;
    private AppData.IDataSlotChangeListener mDataSlotChangeListener;
    private HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public HarbourFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_harbour, container, false);
        mBackgroundShape = (HarbourBackgroundShapeView) rootView.findViewById(R.id.mBackgroundShape);
        mHeaderGraphic = (HarbourHeaderGraphicView) rootView.findViewById(R.id.mHeaderGraphic);
        mHarbourLight = (HarbourHarbourLightView) rootView.findViewById(R.id.mHarbourLight);
        mCaption = (TextView) rootView.findViewById(R.id.mCaption);
        mTidesButton = (Button) rootView.findViewById(R.id.mTidesButton);
        mBerthCard = (RelativeLayout) rootView.findViewById(R.id.mBerthCard);
        mBerthList = (ListView) rootView.findViewById(R.id.mBerthList);
        mNameField = (android.support.v7.widget.AppCompatEditText) rootView.findViewById(R.id.mNameField);
        mGreeting = (TextView) rootView.findViewById(R.id.mGreeting);
        mLightsSwitch = (android.support.v7.widget.SwitchCompat) rootView.findViewById(R.id.mLightsSwitch);
        mBerthSize = (RadioGroup) rootView.findViewById(R.id.mBerthSize);
        final HarbourFragment fragment = this;
        final Context context = getActivity().getBaseContext();
        
        
        mLocalizationSheetChangeListener = new DataSheet.OnChangeListener() {
            @Override
            public void dataSheetUpdated(DataSheet sheet) {
                updateLocalizedValues();
            }
        };
        AppData.localizationSheetDataSheet.addListener(mLocalizationSheetChangeListener);
        
        mCaption.setText(AppData.getLocalizedString("gorvane_harbour_caption_372933", ""));

        
        mTidesButton.setText(AppData.getLocalizedString("gorvane_harbour_tidesbutton_202750", ""));
        mTidesButton.setTransformationMethod(null);
        mTidesButton.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                Intent intent = new Intent(getActivity(), TidesActivity.class);
                intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                getActivity().startActivity(intent);
        
           }
        });

        
        ((RelativeLayout) rootView.findViewById(R.id.mBerthCard)).addView(new BerthCardView(fragment));

        
        final HarbourBerthListAdapter harbourBerthListAdapter = new HarbourBerthListAdapter(this);
        harbourBerthListAdapter.setDataSheet(AppData.berthsDataSheet);
        mBerthList.setAdapter(harbourBerthListAdapter);
        mBerthListAdapter = harbourBerthListAdapter;
        
        mBerthListDataSheetChangeListener = new DataSheet.OnChangeListener() {
           @Override
           public void dataSheetUpdated(DataSheet sheet) {
               getActivity().runOnUiThread(new Runnable() {
                   @Override
                   public void run() {
                       harbourBerthListAdapter.notifyDataSetChanged();
                   }
               });
           }
        };
        AppData.berthsDataSheet.addListener(mBerthListDataSheetChangeListener);

        mNameField.addTextChangedListener(new android.text.TextWatcher() {
            @Override
            public void beforeTextChanged(CharSequence s, int start, int count, int after) {}
            
            @Override
            public void onTextChanged(CharSequence s, int start, int before, int count) {
                if ( !s.toString().equals(AppData.dataSlot_visitor)) {
                    AppData.dataSlot_visitor = s.toString();  AppData.notifyDataSlotModified("visitor");
        
                }
            }
            
            @Override
            public void afterTextChanged(android.text.Editable s) {}
        });

        
        mGreeting.setText(AppData.getLocalizedString("gorvane_harbour_greeting_82242", ""));

        mLightsSwitch_dataSlotListener = new CompoundButton.OnCheckedChangeListener() {
            @Override
            public void onCheckedChanged(CompoundButton view, boolean isChecked) {
                if ( !((isChecked) ? "true" : "false").equals(AppData.dataSlot_lightson)) {
                    AppData.dataSlot_lightson = (isChecked) ? "true" : "false";  AppData.notifyDataSlotModified("lights on");
                
                }
            }
        };
        mLightsSwitch.setOnCheckedChangeListener(mLightsSwitch_dataSlotListener);

        
        mBerthSize.check(R.id.mBerthSize_button0);
        mBerthSize_dataSlotListener = new RadioGroup.OnCheckedChangeListener() {
            @Override
            public void onCheckedChanged(RadioGroup view, int checkedId) {
                String value = Integer.toString(view.indexOfChild(view.findViewById(checkedId)));
                if ( !value.equals(AppData.dataSlot_berthsize)) {
                    AppData.dataSlot_berthsize = value;  AppData.notifyDataSlotModified("berth size");
                
                }
            }
        };
        mBerthSize.setOnCheckedChangeListener(mBerthSize_dataSlotListener);

        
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
                        HarbourFragment.this.dataSlotUpdated(name, false);
                    }
                });
            }
        };
        AppData.addListener(mDataSlotChangeListener);
        
        // init values from data slots
        dataSlotUpdated("berth size", true);
        dataSlotUpdated("lights on", true);
        dataSlotUpdated("visitor", true);
        
        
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

    public void dataSlotUpdated(String name, boolean isInitialSetup) {
        if (name.equals("visitor")) {  // content update for 'greeting'
            mGreeting.setText((AppData.dataSlot_visitor != null) ? AppData.dataSlot_visitor : "");
        }

        if (name.equals("lights on")) {  // content update for 'lights switch'
            mLightsSwitch.setOnCheckedChangeListener(null);  // no need to call listener here, could cause infinite loop
            mLightsSwitch.setChecked("true".equals(AppData.dataSlot_lightson));
            mLightsSwitch.setOnCheckedChangeListener(mLightsSwitch_dataSlotListener);
        }

        if (name.equals("berth size")) {  // content update for 'berth size'
            int idx = 0;
            try {
                idx = Integer.parseInt(AppData.dataSlot_berthsize);
            } catch (Exception e) {}
            if (idx >= 0 && idx < mBerthSize.getChildCount()) {
                mBerthSize.setOnCheckedChangeListener(null);  // no need to call listener here, could cause infinite loop
                mBerthSize.check(mBerthSize.getChildAt(idx).getId());
                mBerthSize.setOnCheckedChangeListener(mBerthSize_dataSlotListener);
            }
        }

    }

    public void updateLocalizedValues() {
        // needs to be run on UI thread
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                if ( !mDataSheetUpdatedElems.contains(mCaption)) {
                    mCaption.setText(AppData.getLocalizedString("gorvane_harbour_caption_372933", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mTidesButton)) {
                    mTidesButton.setText(AppData.getLocalizedString("gorvane_harbour_tidesbutton_202750", ""));
                }
            }
        });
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
        
        AppData.localizationSheetDataSheet.removeListener(mLocalizationSheetChangeListener);
        
        AppData.removeListener(mDataSlotChangeListener);
        
        AppData.berthsDataSheet.removeListener(mBerthListDataSheetChangeListener);
        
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
        layoutDescs_mCaption.add(new LayoutDesc(2, 82.0f, 90.0f, LayoutDesc.NO_VALUE, 163.39f, 22.0f));  // 240*320 px
        layoutDescs_mCaption.add(new LayoutDesc(8, 133.0f, 147.0f, LayoutDesc.NO_VALUE, 266.57f, 31.0f));  // 480*800 px
        layoutDescs_mCaption.add(new LayoutDesc(10, 188.0f, 207.0f, LayoutDesc.NO_VALUE, 375.90f, 41.0f));  // 720*1280 px
        layoutDescs_mCaption.add(new LayoutDesc(12, 237.0f, 261.0f, LayoutDesc.NO_VALUE, 474.12f, 50.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCaption = mOverrideElementLayoutDescriptors.get("caption");
            if (override_mCaption != null && override_mCaption.get("layoutDescs") != null) {
                layoutDescs_mCaption = override_mCaption.get("layoutDescs");
            }
        }
        applyLayoutToView(mCaption, dm, layoutDescs_mCaption, true, false);

        ArrayList<LayoutDesc> layoutDescs_mTidesButton = new ArrayList<LayoutDesc>();
        layoutDescs_mTidesButton.add(new LayoutDesc(2, 16.0f, 163.0f, LayoutDesc.NO_VALUE, 114.37f, 29.41f));  // 240*320 px
        layoutDescs_mTidesButton.add(new LayoutDesc(8, 27.0f, 267.0f, LayoutDesc.NO_VALUE, 186.6f, 47.98f));  // 480*800 px
        layoutDescs_mTidesButton.add(new LayoutDesc(10, 38.0f, 376.0f, LayoutDesc.NO_VALUE, 263.13f, 67.66f));  // 720*1280 px
        layoutDescs_mTidesButton.add(new LayoutDesc(12, 47.0f, 474.0f, LayoutDesc.NO_VALUE, 331.89f, 85.34f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mTidesButton = mOverrideElementLayoutDescriptors.get("tidesButton");
            if (override_mTidesButton != null && override_mTidesButton.get("layoutDescs") != null) {
                layoutDescs_mTidesButton = override_mTidesButton.get("layoutDescs");
            }
        }
        applyLayoutToView(mTidesButton, dm, layoutDescs_mTidesButton, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBerthCard = new ArrayList<LayoutDesc>();
        layoutDescs_mBerthCard.add(new LayoutDesc(2, 16.0f, 204.0f, LayoutDesc.NO_VALUE, 229.0f, 36.0f));  // 240*320 px
        layoutDescs_mBerthCard.add(new LayoutDesc(8, 27.0f, 333.0f, LayoutDesc.NO_VALUE, 374.0f, 59.0f));  // 480*800 px
        layoutDescs_mBerthCard.add(new LayoutDesc(10, 38.0f, 470.0f, LayoutDesc.NO_VALUE, 527.0f, 83.0f));  // 720*1280 px
        layoutDescs_mBerthCard.add(new LayoutDesc(12, 47.0f, 593.0f, LayoutDesc.NO_VALUE, 664.0f, 105.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBerthCard = mOverrideElementLayoutDescriptors.get("berthCard");
            if (override_mBerthCard != null && override_mBerthCard.get("layoutDescs") != null) {
                layoutDescs_mBerthCard = override_mBerthCard.get("layoutDescs");
            }
        }
        applyLayoutToView(mBerthCard, dm, layoutDescs_mBerthCard, true, true);
        // update layout for nested block 'Berth Card'
        {
            HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();
            HashMap elementDesc;
            ArrayList<LayoutDesc> layoutDescs;
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 8.0f, 8.0f, LayoutDesc.NO_VALUE, 212.40f, 22.0f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 13.0f, 13.0f, LayoutDesc.NO_VALUE, 346.54f, 31.0f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 19.0f, 19.0f, LayoutDesc.NO_VALUE, 488.67f, 41.0f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 24.0f, 24.0f, LayoutDesc.NO_VALUE, 616.36f, 50.0f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("caption", elementDesc);
            AdapterView stencilView = (AdapterView) ((ViewGroup) mBerthCard).getChildAt(0);
            if (stencilView != null) {
                // resize to fill the container.
                View stencilRoot = ((ViewGroup) stencilView).getChildAt(0);
                if (stencilRoot != null) {
                    stencilRoot.getLayoutParams().width = mBerthCard.getLayoutParams().width;
                    stencilRoot.getLayoutParams().height = mBerthCard.getLayoutParams().height;
                }
                if (mOverrideElementLayoutDescriptors != null && mOverrideElementLayoutDescriptors.get("berthCard_contentOverrides") != null) {
                    overrides = (HashMap) mOverrideElementLayoutDescriptors.get("berthCard_contentOverrides");
                }
                stencilView.setOverrideElementLayoutDescriptors(overrides);
            }
        }

        ArrayList<LayoutDesc> layoutDescs_mBerthList = new ArrayList<LayoutDesc>();
        layoutDescs_mBerthList.add(new LayoutDesc(2, 16.0f, 250.0f, LayoutDesc.NO_VALUE, 229.0f, 123.0f));  // 240*320 px
        layoutDescs_mBerthList.add(new LayoutDesc(8, 27.0f, 408.0f, LayoutDesc.NO_VALUE, 374.0f, 200.0f));  // 480*800 px
        layoutDescs_mBerthList.add(new LayoutDesc(10, 38.0f, 575.0f, LayoutDesc.NO_VALUE, 527.0f, 282.0f));  // 720*1280 px
        layoutDescs_mBerthList.add(new LayoutDesc(12, 47.0f, 725.0f, LayoutDesc.NO_VALUE, 664.0f, 356.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBerthList = mOverrideElementLayoutDescriptors.get("berthList");
            if (override_mBerthList != null && override_mBerthList.get("layoutDescs") != null) {
                layoutDescs_mBerthList = override_mBerthList.get("layoutDescs");
            }
        }
        applyLayoutToView(mBerthList, dm, layoutDescs_mBerthList, true, true);
        if (mOverrideElementLayoutDescriptors != null) {
            mBerthListAdapter.setOverrideElementLayoutDescriptors((HashMap) mOverrideElementLayoutDescriptors.get("berthList_contentOverrides"));
        }

        ArrayList<LayoutDesc> layoutDescs_mNameField = new ArrayList<LayoutDesc>();
        layoutDescs_mNameField.add(new LayoutDesc(2, 16.0f, 384.0f, LayoutDesc.NO_VALUE, 163.39f, 26.14f));  // 240*320 px
        layoutDescs_mNameField.add(new LayoutDesc(8, 27.0f, 626.0f, LayoutDesc.NO_VALUE, 266.57f, 42.65f));  // 480*800 px
        layoutDescs_mNameField.add(new LayoutDesc(10, 38.0f, 883.0f, LayoutDesc.NO_VALUE, 375.90f, 60.14f));  // 720*1280 px
        layoutDescs_mNameField.add(new LayoutDesc(12, 47.0f, 1114.0f, LayoutDesc.NO_VALUE, 474.12f, 75.86f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mNameField = mOverrideElementLayoutDescriptors.get("nameField");
            if (override_mNameField != null && override_mNameField.get("layoutDescs") != null) {
                layoutDescs_mNameField = override_mNameField.get("layoutDescs");
            }
        }
        applyLayoutToView(mNameField, dm, layoutDescs_mNameField, true, false);

        ArrayList<LayoutDesc> layoutDescs_mGreeting = new ArrayList<LayoutDesc>();
        layoutDescs_mGreeting.add(new LayoutDesc(2, 16.0f, 421.0f, LayoutDesc.NO_VALUE, 228.74f, 22.0f));  // 240*320 px
        layoutDescs_mGreeting.add(new LayoutDesc(8, 27.0f, 686.0f, LayoutDesc.NO_VALUE, 373.2f, 31.0f));  // 480*800 px
        layoutDescs_mGreeting.add(new LayoutDesc(10, 38.0f, 968.0f, LayoutDesc.NO_VALUE, 526.27f, 41.0f));  // 720*1280 px
        layoutDescs_mGreeting.add(new LayoutDesc(12, 47.0f, 1221.0f, LayoutDesc.NO_VALUE, 663.77f, 50.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mGreeting = mOverrideElementLayoutDescriptors.get("greeting");
            if (override_mGreeting != null && override_mGreeting.get("layoutDescs") != null) {
                layoutDescs_mGreeting = override_mGreeting.get("layoutDescs");
            }
        }
        applyLayoutToView(mGreeting, dm, layoutDescs_mGreeting, true, false);

        ArrayList<LayoutDesc> layoutDescs_mLightsSwitch = new ArrayList<LayoutDesc>();
        layoutDescs_mLightsSwitch.add(new LayoutDesc(2, 16.0f, 457.0f, LayoutDesc.NO_VALUE, 42.0f, 26.0f));  // 240*320 px
        layoutDescs_mLightsSwitch.add(new LayoutDesc(8, 27.0f, 746.0f, LayoutDesc.NO_VALUE, 68.0f, 42.0f));  // 480*800 px
        layoutDescs_mLightsSwitch.add(new LayoutDesc(10, 38.0f, 1053.0f, LayoutDesc.NO_VALUE, 96.0f, 59.0f));  // 720*1280 px
        layoutDescs_mLightsSwitch.add(new LayoutDesc(12, 47.0f, 1328.0f, LayoutDesc.NO_VALUE, 121.0f, 74.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mLightsSwitch = mOverrideElementLayoutDescriptors.get("lightsSwitch");
            if (override_mLightsSwitch != null && override_mLightsSwitch.get("layoutDescs") != null) {
                layoutDescs_mLightsSwitch = override_mLightsSwitch.get("layoutDescs");
            }
        }
        applyLayoutToView(mLightsSwitch, dm, layoutDescs_mLightsSwitch, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBerthSize = new ArrayList<LayoutDesc>();
        layoutDescs_mBerthSize.add(new LayoutDesc(2, 16.0f, 494.0f, LayoutDesc.NO_VALUE, 197.4f, 28.0f));  // 240*320 px
        layoutDescs_mBerthSize.add(new LayoutDesc(8, 27.0f, 806.0f, LayoutDesc.NO_VALUE, 322.0f, 45.0f));  // 480*800 px
        layoutDescs_mBerthSize.add(new LayoutDesc(10, 38.0f, 1137.0f, LayoutDesc.NO_VALUE, 453.2f, 64.0f));  // 720*1280 px
        layoutDescs_mBerthSize.add(new LayoutDesc(12, 47.0f, 1434.0f, LayoutDesc.NO_VALUE, 568.0f, 80.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBerthSize = mOverrideElementLayoutDescriptors.get("berthSize");
            if (override_mBerthSize != null && override_mBerthSize.get("layoutDescs") != null) {
                layoutDescs_mBerthSize = override_mBerthSize.get("layoutDescs");
            }
        }
        applyLayoutToView(mBerthSize, dm, layoutDescs_mBerthSize, false, true);

    }

}
