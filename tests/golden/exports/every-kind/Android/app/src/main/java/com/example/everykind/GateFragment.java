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

import com.example.everykind.R;

public class GateFragment extends Fragment {

    private GateBackgroundShapeView mBackgroundShape;
    private android.support.v7.widget.AppCompatEditText mPassword;
    private ScrollView mFlowScrollView;
    private float mFlowPos;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public GateFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_gate, container, false);
        mBackgroundShape = (GateBackgroundShapeView) rootView.findViewById(R.id.mBackgroundShape);
        mPassword = (android.support.v7.widget.AppCompatEditText) rootView.findViewById(R.id.mPassword);
        final Context context = getActivity().getBaseContext();
        
        
        mFlowScrollView = (ScrollView) rootView.findViewById(R.id.flowScrollView);
        mFlowScrollView.getViewTreeObserver().addOnScrollChangedListener(new ViewTreeObserver.OnScrollChangedListener() {
            private int m_prevPos = 0;
        
            @Override
            public void onScrollChanged() {
                int scrollPos = mFlowScrollView.getScrollY();
                m_prevPos = scrollPos;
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
        if (ld.offsetInFlow != LayoutDesc.NO_VALUE) {
            lt = (int) (mFlowPos + (ld.offsetInFlow + flowOffset) * scale);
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
        if (ld.offsetInFlow != LayoutDesc.NO_VALUE && !ld.floatsInFlow) {
            mFlowPos += ld.offsetInFlow * scale + lh;
        }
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
        
        mFlowPos = 0.0f;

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

        ArrayList<LayoutDesc> layoutDescs_mPassword = new ArrayList<LayoutDesc>();
        layoutDescs_mPassword.add(new LayoutDesc(2, 30.0f, 46.0f, LayoutDesc.NO_VALUE, 180.0f, -1.85f));  // 240*320 px
        layoutDescs_mPassword.add(new LayoutDesc(8, 48.0f, 80.0f, LayoutDesc.NO_VALUE, 384.0f, -3.01f));  // 480*800 px
        layoutDescs_mPassword.add(new LayoutDesc(10, 68.0f, 116.0f, LayoutDesc.NO_VALUE, 584.0f, -4.25f));  // 720*1280 px
        layoutDescs_mPassword.add(new LayoutDesc(12, 86.0f, 158.0f, LayoutDesc.NO_VALUE, 908.0f, -5.36f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mPassword = mOverrideElementLayoutDescriptors.get("password");
            if (override_mPassword != null && override_mPassword.get("layoutDescs") != null) {
                layoutDescs_mPassword = override_mPassword.get("layoutDescs");
            }
        }
        layoutDescs_mPassword.get(0).offsetInFlow = 30.0f;
        layoutDescs_mPassword.get(1).offsetInFlow = 48.0f;
        layoutDescs_mPassword.get(2).offsetInFlow = 68.0f;
        layoutDescs_mPassword.get(3).offsetInFlow = 86.0f;
        applyLayoutToView(mPassword, dm, layoutDescs_mPassword, true, false);

    }

}
