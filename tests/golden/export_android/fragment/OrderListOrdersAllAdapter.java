package com.example.shop;

import android.app.Activity;
import android.app.Fragment;
import android.util.DisplayMetrics;
import android.util.Log;
import android.view.View;
import android.view.ViewGroup;
import android.widget.BaseAdapter;

import java.util.ArrayList;
import java.util.HashMap;

/**
 * Fills a list or grid of a screen: one view of a stencil's view class per item, the head block's at the
 * first position, the tail block's at the last and the content block's for every row of the data sheet
 * in between (for the rows of filteredRows while a filter applies).
 */
public class OrderListOrdersAllAdapter extends BaseAdapter {

    /** Indexes into the sheet's rows of the rows shown; null when no filter applies. */
    public int[] filteredRows;

    protected DataSheet mDataSheet;

    protected HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> mOverrideElementLayoutDescriptors;

    private final Fragment mOwner;

    public OrderListOrdersAllAdapter(Fragment owner) {
        mOwner = owner;
    }

    public Activity getActivity() {
        return mOwner.getActivity();
    }

    /** The rows shown come from the sheet; a filter result of another sheet no longer applies. */
    public void setDataSheet(DataSheet dataSheet) {
        mDataSheet = dataSheet;
        filteredRows = null;
    }

    public DataSheet getDataSheet() {
        return mDataSheet;
    }

    public void setOverrideElementLayoutDescriptors(HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> descriptors) {
        mOverrideElementLayoutDescriptors = descriptors;
        notifyDataSetChanged();
    }

    /** The width of a grid column in pixels on this device. */
    public int getColumnWidth() {
        DisplayMetrics dm = new DisplayMetrics();
        getActivity().getWindowManager().getDefaultDisplay().getMetrics(dm);
        return 0 * Math.min(dm.widthPixels, dm.heightPixels)/720;
    }
    
    private boolean hasHead() {
        return true;
    }

    @Override
    public int getCount() {
        int numRows;
        if (filteredRows != null) {
            numRows = filteredRows.length;
        } else {
            numRows = (mDataSheet != null) ? mDataSheet.getRows().size() : 0;
        }
        return numRows+(hasHead()?1:0);
    }

    @Override
    public Object getItem(int position) {
        if (mDataSheet == null) {
            return null;
        }
        if ((!hasHead() || position != 0)) {
            int index = position-(hasHead()?1:0);
            if (filteredRows != null && filteredRows.length > 0) {
                index = filteredRows[index];
            }
            return mDataSheet.getRows().get(index);
        }
        return null;
    }

    @Override
    public long getItemId(int position) {
        if (filteredRows == null || filteredRows.length == 0) {
            return position-(hasHead()?1:0);
        }
        if ((!hasHead() || position != 0)) {
            int index = position-(hasHead()?1:0);
            if (filteredRows != null && filteredRows.length > 0) {
                index = filteredRows[index];
            }
            return index;
        }
        return -1 - position;
    }

    @Override
    public View getView(int position, View convertView, ViewGroup parent) {
        
        boolean isHead = hasHead() && position == 0;

        Class<?> viewClass = (isHead) ? BadgeView.class : CardView.class;
        AdapterView view;
        if (convertView != null && convertView.getClass() == viewClass) {
            view = (AdapterView) convertView;
        } else {
            view = createView(viewClass);
            if (view == null) {
                return new View(getActivity());
            }
        }

        // Expand to fill width of the container.
        View listStencilView = ((ViewGroup) view).getChildAt(0);
        ViewGroup.LayoutParams layoutParams = listStencilView.getLayoutParams();
        layoutParams.width = ViewGroup.LayoutParams.MATCH_PARENT;
        listStencilView.setLayoutParams(layoutParams);
        
        HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> overrides = new HashMap<String, HashMap<String, ArrayList<LayoutDesc>>>();
        HashMap<String, ArrayList<LayoutDesc>> elementDesc;
        ArrayList<LayoutDesc> layoutDescs;
        
        if (isHead) {
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 0.0f, -17.0f, LayoutDesc.NO_VALUE, 184.74f, 36.95f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 0.0f, -28.0f, LayoutDesc.NO_VALUE, 301.41f, 60.28f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 0.0f, -39.0f, LayoutDesc.NO_VALUE, 425.03f, 85.01f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 0.0f, -49.0f, LayoutDesc.NO_VALUE, 536.09f, 107.22f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("dot", elementDesc);
        }
        else {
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
        }
        
        if (mOverrideElementLayoutDescriptors != null) {
            overrides = mOverrideElementLayoutDescriptors;
        }
        view.setOverrideElementLayoutDescriptors(overrides);
        
        view.sizeToFitContentHeight();

        if (!isHead) {
            int dataSheetRowIndex = position-(hasHead()?1:0);
            if (filteredRows != null) {
                dataSheetRowIndex = filteredRows[dataSheetRowIndex];
            }
            view.takeValuesFromDataSheet(mDataSheet, dataSheetRowIndex);
        }
        return (View) view;
    }

    private AdapterView createView(Class<?> viewClass) {
        try {
            return (AdapterView) viewClass.getConstructor(Fragment.class).newInstance(mOwner);
        } catch (Exception e) {
            Log.e("OrderListOrdersAllAdapter", "can't create an item view of class " + viewClass.getName(), e);
            return null;
        }
    }
}
