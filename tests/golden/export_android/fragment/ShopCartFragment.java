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

public class ShopCartFragment extends Fragment {

    private TextView mTitle;
    private ImageView mBanner;
    private TextView mFirstItem;
    private TextView mSecondItem;
    private FrameLayout mCardBlock;
    private ShopCartBuyButtonView mBuyButton;
    private ScrollView mFlowScrollView;
    private float mFlowPos;
    private HashSet<View> mDataSheetUpdatedElems = new HashSet<View>();

    public ShopCartFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container,
                Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_shop_cart, container, false);
        mTitle = (TextView) rootView.findViewById(R.id.mTitle);
        mBanner = (ImageView) rootView.findViewById(R.id.mBanner);
        mFirstItem = (TextView) rootView.findViewById(R.id.mFirstItem);
        mSecondItem = (TextView) rootView.findViewById(R.id.mSecondItem);
        mCardBlock = (FrameLayout) rootView.findViewById(R.id.mCardBlock);
        mBuyButton = (ShopCartBuyButtonView) rootView.findViewById(R.id.mBuyButton);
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

        ArrayList<LayoutDesc> layoutDescs_mTitle = new ArrayList<LayoutDesc>();
        layoutDescs_mTitle.add(new LayoutDesc(2, 15.0f, 16.0f, LayoutDesc.NO_VALUE, 240.0f, 73.90f));  // 240*320 px
        layoutDescs_mTitle.add(new LayoutDesc(8, 24.0f, 26.0f, LayoutDesc.NO_VALUE, 480.0f, 120.56f));  // 480*800 px
        layoutDescs_mTitle.add(new LayoutDesc(10, 34.0f, 37.0f, LayoutDesc.NO_VALUE, 720.0f, 170.01f));  // 720*1280 px
        layoutDescs_mTitle.add(new LayoutDesc(12, 43.0f, 47.0f, LayoutDesc.NO_VALUE, 1080.0f, 214.44f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mTitle = mOverrideElementLayoutDescriptors.get("title");
            if (override_mTitle != null && override_mTitle.get("layoutDescs") != null) {
                layoutDescs_mTitle = override_mTitle.get("layoutDescs");
            }
        }
        applyLayoutToView(mTitle, dm, layoutDescs_mTitle, true, true);
        applyFadeMaskToTextView(mTitle);

        ArrayList<LayoutDesc> layoutDescs_mBanner = new ArrayList<LayoutDesc>();
        layoutDescs_mBanner.add(new LayoutDesc(2, 0.0f, LayoutDesc.NO_VALUE, -18.0f, 184.74f, 36.95f));  // 240*320 px
        layoutDescs_mBanner.add(new LayoutDesc(8, 0.0f, LayoutDesc.NO_VALUE, -30.0f, 301.41f, 60.28f));  // 480*800 px
        layoutDescs_mBanner.add(new LayoutDesc(10, 0.0f, LayoutDesc.NO_VALUE, -43.0f, 425.03f, 85.01f));  // 720*1280 px
        layoutDescs_mBanner.add(new LayoutDesc(12, 0.0f, LayoutDesc.NO_VALUE, -54.0f, 536.09f, 107.22f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBanner = mOverrideElementLayoutDescriptors.get("banner");
            if (override_mBanner != null && override_mBanner.get("layoutDescs") != null) {
                layoutDescs_mBanner = override_mBanner.get("layoutDescs");
            }
        }
        applyLayoutToView(mBanner, dm, layoutDescs_mBanner, true, true);

        ArrayList<LayoutDesc> layoutDescs_mFirstItem = new ArrayList<LayoutDesc>();
        layoutDescs_mFirstItem.add(new LayoutDesc(2, 0.0f, -10.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
        layoutDescs_mFirstItem.add(new LayoutDesc(8, 0.0f, -16.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
        layoutDescs_mFirstItem.add(new LayoutDesc(10, 0.0f, -22.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
        layoutDescs_mFirstItem.add(new LayoutDesc(12, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mFirstItem = mOverrideElementLayoutDescriptors.get("firstItem");
            if (override_mFirstItem != null && override_mFirstItem.get("layoutDescs") != null) {
                layoutDescs_mFirstItem = override_mFirstItem.get("layoutDescs");
            }
        }
        layoutDescs_mFirstItem.get(0).offsetInFlow = 11.0f;
        layoutDescs_mFirstItem.get(1).offsetInFlow = 18.0f;
        layoutDescs_mFirstItem.get(2).offsetInFlow = 26.0f;
        layoutDescs_mFirstItem.get(3).offsetInFlow = 32.0f;
        applyLayoutToView(mFirstItem, dm, layoutDescs_mFirstItem, true, true);

        ArrayList<LayoutDesc> layoutDescs_mSecondItem = new ArrayList<LayoutDesc>();
        layoutDescs_mSecondItem.add(new LayoutDesc(2, 0.0f, 37.95f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
        layoutDescs_mSecondItem.add(new LayoutDesc(8, 0.0f, 62.28f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
        layoutDescs_mSecondItem.add(new LayoutDesc(10, 0.0f, 89.01f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
        layoutDescs_mSecondItem.add(new LayoutDesc(12, 0.0f, 111.22f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mSecondItem = mOverrideElementLayoutDescriptors.get("secondItem");
            if (override_mSecondItem != null && override_mSecondItem.get("layoutDescs") != null) {
                layoutDescs_mSecondItem = override_mSecondItem.get("layoutDescs");
            }
        }
        layoutDescs_mSecondItem.get(0).offsetInFlow = 11.0f;
        layoutDescs_mSecondItem.get(1).offsetInFlow = 18.0f;
        layoutDescs_mSecondItem.get(2).offsetInFlow = 26.0f;
        layoutDescs_mSecondItem.get(3).offsetInFlow = 32.0f;
        applyLayoutToView(mSecondItem, dm, layoutDescs_mSecondItem, true, true);

        ArrayList<LayoutDesc> layoutDescs_mCardBlock = new ArrayList<LayoutDesc>();
        layoutDescs_mCardBlock.add(new LayoutDesc(2, 0.0f, 533.0f, LayoutDesc.NO_VALUE, 267.0f, 167.0f));  // 240*320 px
        layoutDescs_mCardBlock.add(new LayoutDesc(8, 0.0f, 870.0f, LayoutDesc.NO_VALUE, 435.0f, 272.0f));  // 480*800 px
        layoutDescs_mCardBlock.add(new LayoutDesc(10, 0.0f, 1227.0f, LayoutDesc.NO_VALUE, 613.0f, 383.0f));  // 720*1280 px
        layoutDescs_mCardBlock.add(new LayoutDesc(12, 0.0f, 1548.0f, LayoutDesc.NO_VALUE, 772.0f, 483.0f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mCardBlock = mOverrideElementLayoutDescriptors.get("cardBlock");
            if (override_mCardBlock != null && override_mCardBlock.get("layoutDescs") != null) {
                layoutDescs_mCardBlock = override_mCardBlock.get("layoutDescs");
            }
        }
        applyLayoutToView(mCardBlock, dm, layoutDescs_mCardBlock, true, true);
        // update layout for nested block 'Card'
        {
            HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();
            HashMap elementDesc;
            ArrayList<LayoutDesc> layoutDescs;
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 0.0f, -14.0f, LayoutDesc.NO_VALUE, 221.69f, 29.56f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 0.0f, -22.0f, LayoutDesc.NO_VALUE, 361.69f, 48.23f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 0.0f, -31.0f, LayoutDesc.NO_VALUE, 510.04f, 68.01f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 643.31f, 85.77f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("label", elementDesc);
            
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 0.0f, LayoutDesc.NO_VALUE, -7.0f, 45.0f, 45.0f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 0.0f, LayoutDesc.NO_VALUE, -12.0f, 73.0f, 73.0f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 0.0f, LayoutDesc.NO_VALUE, -17.0f, 103.0f, 103.0f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 0.0f, LayoutDesc.NO_VALUE, -21.0f, 129.0f, 129.0f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("badgeBlock", elementDesc);
            {
                final HashMap containerOverrides = overrides;
                overrides = new HashMap();
            
                elementDesc = new HashMap();
                layoutDescs = new ArrayList<LayoutDesc>();
                layoutDescs.add(new LayoutDesc(2, 0.0f, -17.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
                layoutDescs.add(new LayoutDesc(8, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
                layoutDescs.add(new LayoutDesc(10, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
                layoutDescs.add(new LayoutDesc(12, 0.0f, -49.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
                elementDesc.put("layoutDescs", layoutDescs);
                overrides.put("dot", elementDesc);
            
                containerOverrides.put("badgeBlock_contentOverrides", overrides);
                overrides = containerOverrides;
            }
            
            
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 0.0f, -17.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 0.0f, -49.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("note", elementDesc);
            AdapterView stencilView = (AdapterView) ((ViewGroup) mCardBlock).getChildAt(0);
            if (stencilView != null) {
                // resize to fill the container.
                View stencilRoot = ((ViewGroup) stencilView).getChildAt(0);
                if (stencilRoot != null) {
                    stencilRoot.getLayoutParams().width = mCardBlock.getLayoutParams().width;
                    stencilRoot.getLayoutParams().height = mCardBlock.getLayoutParams().height;
                }
                if (mOverrideElementLayoutDescriptors != null && mOverrideElementLayoutDescriptors.get("cardBlock_contentOverrides") != null) {
                    overrides = (HashMap) mOverrideElementLayoutDescriptors.get("cardBlock_contentOverrides");
                }
                stencilView.setOverrideElementLayoutDescriptors(overrides);
            }
        }

        ArrayList<LayoutDesc> layoutDescs_mBuyButton = new ArrayList<LayoutDesc>();
        layoutDescs_mBuyButton.add(new LayoutDesc(2, 0.0f, 718.0f, LayoutDesc.NO_VALUE, 221.69f, 81.29f));  // 240*320 px
        layoutDescs_mBuyButton.add(new LayoutDesc(8, 0.0f, 1172.0f, LayoutDesc.NO_VALUE, 361.69f, 132.62f));  // 480*800 px
        layoutDescs_mBuyButton.add(new LayoutDesc(10, 0.0f, 1652.0f, LayoutDesc.NO_VALUE, 510.04f, 187.01f));  // 720*1280 px
        layoutDescs_mBuyButton.add(new LayoutDesc(12, 0.0f, 2084.0f, LayoutDesc.NO_VALUE, 643.31f, 235.88f));  // 1080*1920 px
        if (mOverrideElementLayoutDescriptors != null) {
            HashMap<String, ArrayList<LayoutDesc>> override_mBuyButton = mOverrideElementLayoutDescriptors.get("buyButton");
            if (override_mBuyButton != null && override_mBuyButton.get("layoutDescs") != null) {
                layoutDescs_mBuyButton = override_mBuyButton.get("layoutDescs");
            }
        }
        applyLayoutToView(mBuyButton, dm, layoutDescs_mBuyButton, true, true);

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
