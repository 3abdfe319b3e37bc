/*
*/

package com.example.shop;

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

import com.example.shop.R;

public class CardView extends FrameLayout implements AdapterView {

    private TextView mLabel;
    private FrameLayout mBadgeBlock;
    private TextView mNote;
    private ScrollView mFlowScrollView;
    private float mFlowPos;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();
    private OnContentChangeListener mOnContentChangeListener;

    private Fragment mOwner;

    public CardView(Fragment owner) {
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
        final View rootView = inflater.inflate(R.layout.view_card, container, false);
        mLabel = (TextView) rootView.findViewById(R.id.mLabel);
        mBadgeBlock = (FrameLayout) rootView.findViewById(R.id.mBadgeBlock);
        mNote = (TextView) rootView.findViewById(R.id.mNote);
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
        repositionElements();
    }

    public void sizeToFitContentHeight() {
        View rootView = getChildAt(0);
        if (rootView == null || mFlowScrollView == null) {
            return;
        }
        View content = mFlowScrollView.getChildAt(0);
        content.measure(View.MeasureSpec.makeMeasureSpec(rootView.getWidth(), View.MeasureSpec.EXACTLY),
                        View.MeasureSpec.makeMeasureSpec(0, View.MeasureSpec.UNSPECIFIED));
        int defaultHeight = (int) TypedValue.applyDimension(TypedValue.COMPLEX_UNIT_DIP, 200.0f, getResources().getDisplayMetrics());
        rootView.getLayoutParams().height = Math.max(content.getMeasuredHeight(), defaultHeight);
        rootView.requestLayout();
        repositionElements();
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
            case 11: case 12: return -60.0f;
            case 9: case 10: return -48.0f;
            case 7: case 8: return -34.0f;
            case 1: case 2: return -21.0f;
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
        
        mFlowPos = 0.0f;

        ArrayList<LayoutDesc> layoutDescs_mLabel = new ArrayList<LayoutDesc>();
        layoutDescs_mLabel.add(new LayoutDesc(2, 0.0f, -14.0f, LayoutDesc.NO_VALUE, 221.69f, 29.56f));  // 240*320 px
        layoutDescs_mLabel.add(new LayoutDesc(8, 0.0f, -22.0f, LayoutDesc.NO_VALUE, 361.69f, 48.23f));  // 480*800 px
        layoutDescs_mLabel.add(new LayoutDesc(10, 0.0f, -31.0f, LayoutDesc.NO_VALUE, 510.04f, 68.01f));  // 720*1280 px
        layoutDescs_mLabel.add(new LayoutDesc(12, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 643.31f, 85.77f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mLabel = mOverrideElementLayoutDescriptors.get("label");
            if (override_mLabel != null && override_mLabel.get("layoutDescs") != null) {
                layoutDescs_mLabel = override_mLabel.get("layoutDescs");
            }
        }
        applyLayoutToView(mLabel, dm, layoutDescs_mLabel, true, true);

        ArrayList<LayoutDesc> layoutDescs_mBadgeBlock = new ArrayList<LayoutDesc>();
        layoutDescs_mBadgeBlock.add(new LayoutDesc(2, 0.0f, LayoutDesc.NO_VALUE, -7.0f, 45.0f, 45.0f));  // 240*320 px
        layoutDescs_mBadgeBlock.add(new LayoutDesc(8, 0.0f, LayoutDesc.NO_VALUE, -12.0f, 73.0f, 73.0f));  // 480*800 px
        layoutDescs_mBadgeBlock.add(new LayoutDesc(10, 0.0f, LayoutDesc.NO_VALUE, -17.0f, 103.0f, 103.0f));  // 720*1280 px
        layoutDescs_mBadgeBlock.add(new LayoutDesc(12, 0.0f, LayoutDesc.NO_VALUE, -21.0f, 129.0f, 129.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBadgeBlock = mOverrideElementLayoutDescriptors.get("badgeBlock");
            if (override_mBadgeBlock != null && override_mBadgeBlock.get("layoutDescs") != null) {
                layoutDescs_mBadgeBlock = override_mBadgeBlock.get("layoutDescs");
            }
        }
        applyLayoutToView(mBadgeBlock, dm, layoutDescs_mBadgeBlock, true, true);
        // update layout for nested block 'Badge'
        {
            HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();
            HashMap elementDesc;
            ArrayList<LayoutDesc> layoutDescs;
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 0.0f, -17.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 0.0f, -49.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("dot", elementDesc);
            AdapterView stencilView = (AdapterView) ((ViewGroup) mBadgeBlock).getChildAt(0);
            if (stencilView != null) {
                // resize to fill the container.
                View stencilRoot = ((ViewGroup) stencilView).getChildAt(0);
                if (stencilRoot != null) {
                    stencilRoot.getLayoutParams().width = mBadgeBlock.getLayoutParams().width;
                    stencilRoot.getLayoutParams().height = mBadgeBlock.getLayoutParams().height;
                }
                if (mOverrideElementLayoutDescriptors != null && mOverrideElementLayoutDescriptors.get("badgeBlock_contentOverrides") != null) {
                    overrides = (HashMap) mOverrideElementLayoutDescriptors.get("badgeBlock_contentOverrides");
                }
                stencilView.setOverrideElementLayoutDescriptors(overrides);
            }
        }

        ArrayList<LayoutDesc> layoutDescs_mNote = new ArrayList<LayoutDesc>();
        layoutDescs_mNote.add(new LayoutDesc(2, 0.0f, -17.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
        layoutDescs_mNote.add(new LayoutDesc(8, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
        layoutDescs_mNote.add(new LayoutDesc(10, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
        layoutDescs_mNote.add(new LayoutDesc(12, 0.0f, -49.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mNote = mOverrideElementLayoutDescriptors.get("note");
            if (override_mNote != null && override_mNote.get("layoutDescs") != null) {
                layoutDescs_mNote = override_mNote.get("layoutDescs");
            }
        }
        layoutDescs_mNote.get(0).offsetInFlow = 4.0f;
        layoutDescs_mNote.get(1).offsetInFlow = 6.0f;
        layoutDescs_mNote.get(2).offsetInFlow = 9.0f;
        layoutDescs_mNote.get(3).offsetInFlow = 11.0f;
        applyLayoutToView(mNote, dm, layoutDescs_mNote, true, true);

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

    public void setOnContentChangeListener(OnContentChangeListener l) {
        mOnContentChangeListener = l;
    }

}
