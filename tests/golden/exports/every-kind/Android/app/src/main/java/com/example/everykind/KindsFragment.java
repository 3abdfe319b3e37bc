/*
*/

package com.example.everykind;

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

import android.location.Address;
import android.location.Geocoder;
import com.google.android.gms.maps.CameraUpdate;
import com.google.android.gms.maps.CameraUpdateFactory;
import com.google.android.gms.maps.GoogleMap;
import com.google.android.gms.maps.MapsInitializer;
import com.google.android.gms.maps.OnMapReadyCallback;
import com.google.android.gms.maps.model.LatLng;
import com.google.android.gms.maps.model.MarkerOptions;

import com.example.everykind.R;

public class KindsFragment extends Fragment {

    private DataSheet.OnChangeListener mLocalizationSheetChangeListener;
    private KindsBackgroundShapeView mBackgroundShape;
    private Button mTabs;
    private Button mGate;
    private Button mBack;
    private Button mSpot;
    private TextView mTitle;
    private TextView mFixed;
    private android.support.v7.widget.AppCompatEditText mField;
    private android.support.v7.widget.AppCompatEditText mNotes;
    private KindsBadgeView mBadge;
    private KindsPhotoView mPhoto;
    private KindsZoomedView mZoomed;
    private com.google.android.gms.maps.MapView mMap;
    private ImageView mPattern;
    private ImageView mCard;
    private VideoView mMovie;
    private WebView mWeb;
    private Button mSouthPage;
    private AppData.IDataSlotChangeListener mDataSlotChangeListener;
    private HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public KindsFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_kinds, container, false);
        mBackgroundShape = (KindsBackgroundShapeView) rootView.findViewById(R.id.mBackgroundShape);
        mTabs = (Button) rootView.findViewById(R.id.mTabs);
        mGate = (Button) rootView.findViewById(R.id.mGate);
        mBack = (Button) rootView.findViewById(R.id.mBack);
        mSpot = (Button) rootView.findViewById(R.id.mSpot);
        mTitle = (TextView) rootView.findViewById(R.id.mTitle);
        mFixed = (TextView) rootView.findViewById(R.id.mFixed);
        mField = (android.support.v7.widget.AppCompatEditText) rootView.findViewById(R.id.mField);
        mNotes = (android.support.v7.widget.AppCompatEditText) rootView.findViewById(R.id.mNotes);
        mBadge = (KindsBadgeView) rootView.findViewById(R.id.mBadge);
        mPhoto = (KindsPhotoView) rootView.findViewById(R.id.mPhoto);
        mZoomed = (KindsZoomedView) rootView.findViewById(R.id.mZoomed);
        mMap = (com.google.android.gms.maps.MapView) rootView.findViewById(R.id.mMap);
        mPattern = (ImageView) rootView.findViewById(R.id.mPattern);
        mCard = (ImageView) rootView.findViewById(R.id.mCard);
        mMovie = (VideoView) rootView.findViewById(R.id.mMovie);
        mWeb = (WebView) rootView.findViewById(R.id.mWeb);
        mSouthPage = (Button) rootView.findViewById(R.id.mSouthPage);
        final KindsFragment fragment = this;
        final Context context = getActivity().getBaseContext();
        
        
        mLocalizationSheetChangeListener = new DataSheet.OnChangeListener() {
            @Override
            public void dataSheetUpdated(DataSheet sheet) {
                updateLocalizedValues();
            }
        };
        AppData.localizationSheetDataSheet.addListener(mLocalizationSheetChangeListener);
        
        mTabs.setText(AppData.getLocalizedString("gorvane_kinds_tabs_238376", ""));
        mTabs.setTransformationMethod(null);
        mTabs.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                Intent intent = new Intent(getActivity(), TabsActivity.class);
                intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                getActivity().startActivity(intent);
        
           }
        });

        
        mGate.setText(AppData.getLocalizedString("gorvane_kinds_gate_960685", ""));
        mGate.setTransformationMethod(null);
        mGate.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                Intent intent = new Intent(getActivity(), GateActivity.class);
                intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);
                getActivity().startActivity(intent);
        
           }
        });

        mBack.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                getActivity().finish();
        
           }
        });

        
        mTitle.setText(AppData.getLocalizedString("gorvane_kinds_title_741441", ""));

        
        mFixed.setText(AppData.getLocalizedString("gorvane_kinds_fixed_773329", ""));

        
        mMap.onCreate(savedInstanceState);
        mMap.getMapAsync(new OnMapReadyCallback() {
            @Override
            public void onMapReady(GoogleMap googleMap) {
                googleMap.setMyLocationEnabled(true);
                
                MapsInitializer.initialize(getActivity());
                CameraUpdate cameraUpdate = CameraUpdateFactory.newLatLngZoom(new LatLng(60.170000, 24.940000), 13);
                googleMap.moveCamera(cameraUpdate);
            }
        });

        
        MediaController mMovie_ctrl = new MediaController(getActivity());
        mMovie_ctrl.setAnchorView(mMovie);
        mMovie_ctrl.setVisibility(View.GONE);
        mMovie.setMediaController(mMovie_ctrl);
        mMovie.setVideoURI(Uri.parse("android.resource://"+getActivity().getPackageName()+"/"+R.raw.n));
        mMovie.requestFocus();
        mMovie.start();

        
        mWeb.getSettings().setJavaScriptEnabled(true);
        mWeb.setWebViewClient(new android.webkit.WebViewClient());  // prevent opening link in a browser.
        mWeb.loadUrl("https://example.com/tides?port=north");

        
        mSouthPage.setText(AppData.getLocalizedString("gorvane_kinds_southpage_901553", ""));
        mSouthPage.setTransformationMethod(null);
        mSouthPage.setOnClickListener(new View.OnClickListener() {
           public void onClick(final View view) {
                // Perform action 'Set web URL' on element 'web'
                mWeb.loadUrl("https://example.com/tides?port=south%20%22old%22");
        
           }
        });

        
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
                        KindsFragment.this.dataSlotUpdated(name, false);
                    }
                });
            }
        };
        AppData.addListener(mDataSlotChangeListener);
        
        // init values from data slots
        dataSlotUpdated("headline", true);
        
        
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
        if (name.equals("headline")) {  // content update for 'title'
            mTitle.setText((AppData.dataSlot_headline != null) ? AppData.dataSlot_headline : "");
        }

        if (name.equals("headline")) {  // content update for 'web'
            mWeb.loadUrl((String) AppData.dataSlot_headline);
        }

    }

    public void updateLocalizedValues() {
        // needs to be run on UI thread
        getActivity().runOnUiThread(new Runnable() {
            @Override
            public void run() {
                if ( !mDataSheetUpdatedElems.contains(mTabs)) {
                    mTabs.setText(AppData.getLocalizedString("gorvane_kinds_tabs_238376", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mGate)) {
                    mGate.setText(AppData.getLocalizedString("gorvane_kinds_gate_960685", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mFixed)) {
                    mFixed.setText(AppData.getLocalizedString("gorvane_kinds_fixed_773329", ""));
                }
                if ( !mDataSheetUpdatedElems.contains(mSouthPage)) {
                    mSouthPage.setText(AppData.getLocalizedString("gorvane_kinds_southpage_901553", ""));
                }
            }
        });
    }

    @Override
    public void onResume() {
        super.onResume();
        
        mMap.onResume();
        
    }

    @Override
    public void onPause() {
        super.onPause();
        
        mMap.onPause();
        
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
        
        mMap.onDestroy();
        
    }

    @Override
    public void onLowMemory() {
        super.onLowMemory();
        
        mMap.onLowMemory();
        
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

        ArrayList<LayoutDesc> layoutDescs_mTabs = new ArrayList<LayoutDesc>();
        layoutDescs_mTabs.add(new LayoutDesc(2, 37.0f, 18.0f, LayoutDesc.NO_VALUE, 258.64f, 66.51f));  // 240*320 px
        layoutDescs_mTabs.add(new LayoutDesc(8, 60.0f, 30.0f, LayoutDesc.NO_VALUE, 421.98f, 108.51f));  // 480*800 px
        layoutDescs_mTabs.add(new LayoutDesc(10, 85.0f, 43.0f, LayoutDesc.NO_VALUE, 595.05f, 153.01f));  // 720*1280 px
        layoutDescs_mTabs.add(new LayoutDesc(12, 107.0f, 54.0f, LayoutDesc.NO_VALUE, 750.53f, 192.99f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mTabs = mOverrideElementLayoutDescriptors.get("tabs");
            if (override_mTabs != null && override_mTabs.get("layoutDescs") != null) {
                layoutDescs_mTabs = override_mTabs.get("layoutDescs");
            }
        }
        applyLayoutToView(mTabs, dm, layoutDescs_mTabs, true, true);

        ArrayList<LayoutDesc> layoutDescs_mGate = new ArrayList<LayoutDesc>();
        layoutDescs_mGate.add(new LayoutDesc(2, 37.0f, 92.0f, LayoutDesc.NO_VALUE, 258.64f, 66.51f));  // 240*320 px
        layoutDescs_mGate.add(new LayoutDesc(8, 60.0f, 151.0f, LayoutDesc.NO_VALUE, 421.98f, 108.51f));  // 480*800 px
        layoutDescs_mGate.add(new LayoutDesc(10, 85.0f, 213.0f, LayoutDesc.NO_VALUE, 595.05f, 153.01f));  // 720*1280 px
        layoutDescs_mGate.add(new LayoutDesc(12, 107.0f, 268.0f, LayoutDesc.NO_VALUE, 750.53f, 192.99f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mGate = mOverrideElementLayoutDescriptors.get("gate");
            if (override_mGate != null && override_mGate.get("layoutDescs") != null) {
                layoutDescs_mGate = override_mGate.get("layoutDescs");
            }
        }
        applyLayoutToView(mGate, dm, layoutDescs_mGate, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBack = new ArrayList<LayoutDesc>();
        layoutDescs_mBack.add(new LayoutDesc(2, 37.0f, 166.0f, LayoutDesc.NO_VALUE, 258.64f, 66.51f));  // 240*320 px
        layoutDescs_mBack.add(new LayoutDesc(8, 60.0f, 271.0f, LayoutDesc.NO_VALUE, 421.98f, 108.51f));  // 480*800 px
        layoutDescs_mBack.add(new LayoutDesc(10, 85.0f, 383.0f, LayoutDesc.NO_VALUE, 595.05f, 153.01f));  // 720*1280 px
        layoutDescs_mBack.add(new LayoutDesc(12, 107.0f, 482.0f, LayoutDesc.NO_VALUE, 750.53f, 192.99f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBack = mOverrideElementLayoutDescriptors.get("back");
            if (override_mBack != null && override_mBack.get("layoutDescs") != null) {
                layoutDescs_mBack = override_mBack.get("layoutDescs");
            }
        }
        applyLayoutToView(mBack, dm, layoutDescs_mBack, true, true);

        ArrayList<LayoutDesc> layoutDescs_mSpot = new ArrayList<LayoutDesc>();
        layoutDescs_mSpot.add(new LayoutDesc(2, 37.0f, 240.0f, LayoutDesc.NO_VALUE, 258.64f, 66.51f));  // 240*320 px
        layoutDescs_mSpot.add(new LayoutDesc(8, 60.0f, 392.0f, LayoutDesc.NO_VALUE, 421.98f, 108.51f));  // 480*800 px
        layoutDescs_mSpot.add(new LayoutDesc(10, 85.0f, 553.0f, LayoutDesc.NO_VALUE, 595.05f, 153.01f));  // 720*1280 px
        layoutDescs_mSpot.add(new LayoutDesc(12, 107.0f, 697.0f, LayoutDesc.NO_VALUE, 750.53f, 192.99f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mSpot = mOverrideElementLayoutDescriptors.get("spot");
            if (override_mSpot != null && override_mSpot.get("layoutDescs") != null) {
                layoutDescs_mSpot = override_mSpot.get("layoutDescs");
            }
        }
        applyLayoutToView(mSpot, dm, layoutDescs_mSpot, true, true);

        ArrayList<LayoutDesc> layoutDescs_mTitle = new ArrayList<LayoutDesc>();
        layoutDescs_mTitle.add(new LayoutDesc(2, 314.0f, 18.0f, LayoutDesc.NO_VALUE, 258.64f, 38.0f));  // 240*320 px
        layoutDescs_mTitle.add(new LayoutDesc(8, 512.0f, 30.0f, LayoutDesc.NO_VALUE, 421.98f, 56.0f));  // 480*800 px
        layoutDescs_mTitle.add(new LayoutDesc(10, 723.0f, 43.0f, LayoutDesc.NO_VALUE, 595.05f, 76.0f));  // 720*1280 px
        layoutDescs_mTitle.add(new LayoutDesc(12, 911.0f, 54.0f, LayoutDesc.NO_VALUE, 750.53f, 94.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mTitle = mOverrideElementLayoutDescriptors.get("title");
            if (override_mTitle != null && override_mTitle.get("layoutDescs") != null) {
                layoutDescs_mTitle = override_mTitle.get("layoutDescs");
            }
        }
        applyLayoutToView(mTitle, dm, layoutDescs_mTitle, true, false);

        ArrayList<LayoutDesc> layoutDescs_mFixed = new ArrayList<LayoutDesc>();
        layoutDescs_mFixed.add(new LayoutDesc(2, 314.0f, 111.0f, LayoutDesc.NO_VALUE, 258.64f, 62.0f));  // 240*320 px
        layoutDescs_mFixed.add(new LayoutDesc(8, 512.0f, 181.0f, LayoutDesc.NO_VALUE, 421.98f, 97.0f));  // 480*800 px
        layoutDescs_mFixed.add(new LayoutDesc(10, 723.0f, 255.0f, LayoutDesc.NO_VALUE, 595.05f, 134.0f));  // 720*1280 px
        layoutDescs_mFixed.add(new LayoutDesc(12, 911.0f, 322.0f, LayoutDesc.NO_VALUE, 750.53f, 167.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mFixed = mOverrideElementLayoutDescriptors.get("fixed");
            if (override_mFixed != null && override_mFixed.get("layoutDescs") != null) {
                layoutDescs_mFixed = override_mFixed.get("layoutDescs");
            }
        }
        applyLayoutToView(mFixed, dm, layoutDescs_mFixed, true, true);

        ArrayList<LayoutDesc> layoutDescs_mField = new ArrayList<LayoutDesc>();
        layoutDescs_mField.add(new LayoutDesc(2, 314.0f, 259.0f, LayoutDesc.NO_VALUE, 258.64f, 55.42f));  // 240*320 px
        layoutDescs_mField.add(new LayoutDesc(8, 512.0f, 422.0f, LayoutDesc.NO_VALUE, 421.98f, 90.42f));  // 480*800 px
        layoutDescs_mField.add(new LayoutDesc(10, 723.0f, 595.0f, LayoutDesc.NO_VALUE, 595.05f, 127.51f));  // 720*1280 px
        layoutDescs_mField.add(new LayoutDesc(12, 911.0f, 751.0f, LayoutDesc.NO_VALUE, 750.53f, 160.83f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mField = mOverrideElementLayoutDescriptors.get("field");
            if (override_mField != null && override_mField.get("layoutDescs") != null) {
                layoutDescs_mField = override_mField.get("layoutDescs");
            }
        }
        applyLayoutToView(mField, dm, layoutDescs_mField, true, false);

        ArrayList<LayoutDesc> layoutDescs_mNotes = new ArrayList<LayoutDesc>();
        layoutDescs_mNotes.add(new LayoutDesc(2, 333.0f, 462.0f, LayoutDesc.NO_VALUE, 240.16f, 110.84f));  // 240*320 px
        layoutDescs_mNotes.add(new LayoutDesc(8, 543.0f, 754.0f, LayoutDesc.NO_VALUE, 391.84f, 180.85f));  // 480*800 px
        layoutDescs_mNotes.add(new LayoutDesc(10, 765.0f, 1063.0f, LayoutDesc.NO_VALUE, 552.54f, 255.02f));  // 720*1280 px
        layoutDescs_mNotes.add(new LayoutDesc(12, 965.0f, 1340.0f, LayoutDesc.NO_VALUE, 696.92f, 321.65f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mNotes = mOverrideElementLayoutDescriptors.get("notes");
            if (override_mNotes != null && override_mNotes.get("layoutDescs") != null) {
                layoutDescs_mNotes = override_mNotes.get("layoutDescs");
            }
        }
        applyLayoutToView(mNotes, dm, layoutDescs_mNotes, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBadge = new ArrayList<LayoutDesc>();
        layoutDescs_mBadge.add(new LayoutDesc(2, 37.0f, 333.0f, LayoutDesc.NO_VALUE, 221.69f, 110.84f));  // 240*320 px
        layoutDescs_mBadge.add(new LayoutDesc(8, 60.0f, 543.0f, LayoutDesc.NO_VALUE, 361.69f, 180.85f));  // 480*800 px
        layoutDescs_mBadge.add(new LayoutDesc(10, 85.0f, 765.0f, LayoutDesc.NO_VALUE, 510.04f, 255.02f));  // 720*1280 px
        layoutDescs_mBadge.add(new LayoutDesc(12, 107.0f, 965.0f, LayoutDesc.NO_VALUE, 643.31f, 321.65f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBadge = mOverrideElementLayoutDescriptors.get("badge");
            if (override_mBadge != null && override_mBadge.get("layoutDescs") != null) {
                layoutDescs_mBadge = override_mBadge.get("layoutDescs");
            }
        }
        applyLayoutToView(mBadge, dm, layoutDescs_mBadge, true, true);

        ArrayList<LayoutDesc> layoutDescs_mPhoto = new ArrayList<LayoutDesc>();
        layoutDescs_mPhoto.add(new LayoutDesc(2, 37.0f, 462.0f, LayoutDesc.NO_VALUE, 119.0f, 119.0f));  // 240*320 px
        layoutDescs_mPhoto.add(new LayoutDesc(8, 60.0f, 754.0f, LayoutDesc.NO_VALUE, 193.0f, 193.0f));  // 480*800 px
        layoutDescs_mPhoto.add(new LayoutDesc(10, 85.0f, 1063.0f, LayoutDesc.NO_VALUE, 273.0f, 273.0f));  // 720*1280 px
        layoutDescs_mPhoto.add(new LayoutDesc(12, 107.0f, 1340.0f, LayoutDesc.NO_VALUE, 344.0f, 344.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mPhoto = mOverrideElementLayoutDescriptors.get("photo");
            if (override_mPhoto != null && override_mPhoto.get("layoutDescs") != null) {
                layoutDescs_mPhoto = override_mPhoto.get("layoutDescs");
            }
        }
        layoutDescs_mPhoto.get(0).contentTransformMatricesString = "[1.859375000, 0.0, 0.0, 1.859375000, 0.0, 0.0]; [1.859375000, 0.0, 0.0, 1.859375000, 0.0, 0.0]";
        layoutDescs_mPhoto.get(1).contentTransformMatricesString = "[3.015625000, 0.0, 0.0, 3.015625000, 0.0, 0.0]; [3.015625000, 0.0, 0.0, 3.015625000, 0.0, 0.0]";
        layoutDescs_mPhoto.get(2).contentTransformMatricesString = "[4.265625000, 0.0, 0.0, 4.265625000, 0.0, 0.0]; [4.265625000, 0.0, 0.0, 4.265625000, 0.0, 0.0]";
        layoutDescs_mPhoto.get(3).contentTransformMatricesString = "[5.375, 0.0, 0.0, 5.375, 0.0, 0.0]; [5.375, 0.0, 0.0, 5.375, 0.0, 0.0]";
        applyLayoutToView(mPhoto, dm, layoutDescs_mPhoto, true, true);

        ArrayList<LayoutDesc> layoutDescs_mZoomed = new ArrayList<LayoutDesc>();
        layoutDescs_mZoomed.add(new LayoutDesc(2, 185.0f, 462.0f, LayoutDesc.NO_VALUE, 119.0f, 119.0f));  // 240*320 px
        layoutDescs_mZoomed.add(new LayoutDesc(8, 301.0f, 754.0f, LayoutDesc.NO_VALUE, 193.0f, 193.0f));  // 480*800 px
        layoutDescs_mZoomed.add(new LayoutDesc(10, 425.0f, 1063.0f, LayoutDesc.NO_VALUE, 273.0f, 273.0f));  // 720*1280 px
        layoutDescs_mZoomed.add(new LayoutDesc(12, 536.0f, 1340.0f, LayoutDesc.NO_VALUE, 344.0f, 344.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mZoomed = mOverrideElementLayoutDescriptors.get("zoomed");
            if (override_mZoomed != null && override_mZoomed.get("layoutDescs") != null) {
                layoutDescs_mZoomed = override_mZoomed.get("layoutDescs");
            }
        }
        layoutDescs_mZoomed.get(0).contentTransformMatricesString = "[3.718750000, 0.0, 0.0, 3.718750000, 0.0, 0.0]; [3.718750000, 0.0, 0.0, 3.718750000, 0.0, 0.0]";
        layoutDescs_mZoomed.get(1).contentTransformMatricesString = "[6.031250000, 0.0, 0.0, 6.031250000, 0.0, 0.0]; [6.031250000, 0.0, 0.0, 6.031250000, 0.0, 0.0]";
        layoutDescs_mZoomed.get(2).contentTransformMatricesString = "[8.531250000, 0.0, 0.0, 8.531250000, 0.0, 0.0]; [8.531250000, 0.0, 0.0, 8.531250000, 0.0, 0.0]";
        layoutDescs_mZoomed.get(3).contentTransformMatricesString = "[10.750, 0.0, 0.0, 10.750, 0.0, 0.0]; [10.750, 0.0, 0.0, 10.750, 0.0, 0.0]";
        applyLayoutToView(mZoomed, dm, layoutDescs_mZoomed, true, true);

        ArrayList<LayoutDesc> layoutDescs_mMap = new ArrayList<LayoutDesc>();
        layoutDescs_mMap.add(new LayoutDesc(2, 37.0f, 591.0f, LayoutDesc.NO_VALUE, 258.64f, 166.27f));  // 240*320 px
        layoutDescs_mMap.add(new LayoutDesc(8, 60.0f, 965.0f, LayoutDesc.NO_VALUE, 421.98f, 271.27f));  // 480*800 px
        layoutDescs_mMap.add(new LayoutDesc(10, 85.0f, 1360.0f, LayoutDesc.NO_VALUE, 595.05f, 382.53f));  // 720*1280 px
        layoutDescs_mMap.add(new LayoutDesc(12, 107.0f, 1715.0f, LayoutDesc.NO_VALUE, 750.53f, 482.48f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mMap = mOverrideElementLayoutDescriptors.get("map");
            if (override_mMap != null && override_mMap.get("layoutDescs") != null) {
                layoutDescs_mMap = override_mMap.get("layoutDescs");
            }
        }
        applyLayoutToView(mMap, dm, layoutDescs_mMap, true, true);

        ArrayList<LayoutDesc> layoutDescs_mPattern = new ArrayList<LayoutDesc>();
        layoutDescs_mPattern.add(new LayoutDesc(2, 314.0f, 591.0f, LayoutDesc.NO_VALUE, 110.84f, 110.84f));  // 240*320 px
        layoutDescs_mPattern.add(new LayoutDesc(8, 512.0f, 965.0f, LayoutDesc.NO_VALUE, 180.85f, 180.85f));  // 480*800 px
        layoutDescs_mPattern.add(new LayoutDesc(10, 723.0f, 1360.0f, LayoutDesc.NO_VALUE, 255.02f, 255.02f));  // 720*1280 px
        layoutDescs_mPattern.add(new LayoutDesc(12, 911.0f, 1715.0f, LayoutDesc.NO_VALUE, 321.65f, 321.65f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mPattern = mOverrideElementLayoutDescriptors.get("pattern");
            if (override_mPattern != null && override_mPattern.get("layoutDescs") != null) {
                layoutDescs_mPattern = override_mPattern.get("layoutDescs");
            }
        }
        applyLayoutToView(mPattern, dm, layoutDescs_mPattern, true, true);

        ArrayList<LayoutDesc> layoutDescs_mCard = new ArrayList<LayoutDesc>();
        layoutDescs_mCard.add(new LayoutDesc(2, 443.0f, 591.0f, LayoutDesc.NO_VALUE, 110.84f, 110.84f));  // 240*320 px
        layoutDescs_mCard.add(new LayoutDesc(8, 723.0f, 965.0f, LayoutDesc.NO_VALUE, 180.85f, 180.85f));  // 480*800 px
        layoutDescs_mCard.add(new LayoutDesc(10, 1020.0f, 1360.0f, LayoutDesc.NO_VALUE, 255.02f, 255.02f));  // 720*1280 px
        layoutDescs_mCard.add(new LayoutDesc(12, 1287.0f, 1715.0f, LayoutDesc.NO_VALUE, 321.65f, 321.65f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCard = mOverrideElementLayoutDescriptors.get("card");
            if (override_mCard != null && override_mCard.get("layoutDescs") != null) {
                layoutDescs_mCard = override_mCard.get("layoutDescs");
            }
        }
        applyLayoutToView(mCard, dm, layoutDescs_mCard, true, true);

        ArrayList<LayoutDesc> layoutDescs_mMovie = new ArrayList<LayoutDesc>();
        layoutDescs_mMovie.add(new LayoutDesc(2, 314.0f, 720.0f, LayoutDesc.NO_VALUE, 231.0f, 130.0f));  // 240*320 px
        layoutDescs_mMovie.add(new LayoutDesc(8, 512.0f, 1176.0f, LayoutDesc.NO_VALUE, 376.0f, 211.0f));  // 480*800 px
        layoutDescs_mMovie.add(new LayoutDesc(10, 723.0f, 1658.0f, LayoutDesc.NO_VALUE, 530.0f, 298.0f));  // 720*1280 px
        layoutDescs_mMovie.add(new LayoutDesc(12, 911.0f, 2091.0f, LayoutDesc.NO_VALUE, 668.0f, 376.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mMovie = mOverrideElementLayoutDescriptors.get("movie");
            if (override_mMovie != null && override_mMovie.get("layoutDescs") != null) {
                layoutDescs_mMovie = override_mMovie.get("layoutDescs");
            }
        }
        applyLayoutToView(mMovie, dm, layoutDescs_mMovie, true, true);

        ArrayList<LayoutDesc> layoutDescs_mWeb = new ArrayList<LayoutDesc>();
        layoutDescs_mWeb.add(new LayoutDesc(2, 37.0f, 868.0f, LayoutDesc.NO_VALUE, 258.64f, 147.79f));  // 240*320 px
        layoutDescs_mWeb.add(new LayoutDesc(8, 60.0f, 1417.0f, LayoutDesc.NO_VALUE, 421.98f, 241.13f));  // 480*800 px
        layoutDescs_mWeb.add(new LayoutDesc(10, 85.0f, 1998.0f, LayoutDesc.NO_VALUE, 595.05f, 340.03f));  // 720*1280 px
        layoutDescs_mWeb.add(new LayoutDesc(12, 107.0f, 2520.0f, LayoutDesc.NO_VALUE, 750.53f, 428.87f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mWeb = mOverrideElementLayoutDescriptors.get("web");
            if (override_mWeb != null && override_mWeb.get("layoutDescs") != null) {
                layoutDescs_mWeb = override_mWeb.get("layoutDescs");
            }
        }
        applyLayoutToView(mWeb, dm, layoutDescs_mWeb, true, true);

        ArrayList<LayoutDesc> layoutDescs_mSouthPage = new ArrayList<LayoutDesc>();
        layoutDescs_mSouthPage.add(new LayoutDesc(2, 37.0f, 1035.0f, LayoutDesc.NO_VALUE, 258.64f, 66.51f));  // 240*320 px
        layoutDescs_mSouthPage.add(new LayoutDesc(8, 60.0f, 1688.0f, LayoutDesc.NO_VALUE, 421.98f, 108.51f));  // 480*800 px
        layoutDescs_mSouthPage.add(new LayoutDesc(10, 85.0f, 2380.0f, LayoutDesc.NO_VALUE, 595.05f, 153.01f));  // 720*1280 px
        layoutDescs_mSouthPage.add(new LayoutDesc(12, 107.0f, 3002.0f, LayoutDesc.NO_VALUE, 750.53f, 192.99f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mSouthPage = mOverrideElementLayoutDescriptors.get("southPage");
            if (override_mSouthPage != null && override_mSouthPage.get("layoutDescs") != null) {
                layoutDescs_mSouthPage = override_mSouthPage.get("layoutDescs");
            }
        }
        applyLayoutToView(mSouthPage, dm, layoutDescs_mSouthPage, true, true);

    }

    public static void applyFadeMaskToTextView(final TextView textView) {
        textView.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (Build.VERSION.SDK_INT >= 16) {
                    textView.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    textView.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                int h = textView.getHeight();
                if (textView.getLineCount() * textView.getLineHeight() > h) {
                    int color = textView.getCurrentTextColor();
                    android.graphics.Shader shader = new android.graphics.LinearGradient(0, h / 2, 0, h,
                            color, android.graphics.Color.TRANSPARENT, android.graphics.Shader.TileMode.CLAMP);
                    textView.getPaint().setShader(shader);
                }
            }
        });
    }

}
