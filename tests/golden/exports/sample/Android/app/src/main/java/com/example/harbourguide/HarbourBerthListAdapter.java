package com.example.harbourguide;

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
public class HarbourBerthListAdapter extends BaseAdapter {

    /** Indexes into the sheet's rows of the rows shown; null when no filter applies. */
    public int[] filteredRows;

    protected DataSheet mDataSheet;

    protected HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> mOverrideElementLayoutDescriptors;

    private final Fragment mOwner;

    public HarbourBerthListAdapter(Fragment owner) {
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
        return 526 * Math.min(dm.widthPixels, dm.heightPixels)/720;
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

        Class<?> viewClass = (isHead) ? BerthsHeadView.class : BerthCardView.class;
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
            layoutDescs.add(new LayoutDesc(2, 8.0f, 8.0f, LayoutDesc.NO_VALUE, 212.40f, 22.0f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 13.0f, 13.0f, LayoutDesc.NO_VALUE, 346.54f, 31.0f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 19.0f, 19.0f, LayoutDesc.NO_VALUE, 488.67f, 41.0f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 24.0f, 24.0f, LayoutDesc.NO_VALUE, 616.36f, 50.0f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("caption", elementDesc);
        }
        else {
            elementDesc = new HashMap();
            layoutDescs = new ArrayList<LayoutDesc>();
            layoutDescs.add(new LayoutDesc(2, 8.0f, 8.0f, LayoutDesc.NO_VALUE, 212.40f, 22.0f));  // 240*320 px
            layoutDescs.add(new LayoutDesc(8, 13.0f, 13.0f, LayoutDesc.NO_VALUE, 346.54f, 31.0f));  // 480*800 px
            layoutDescs.add(new LayoutDesc(10, 19.0f, 19.0f, LayoutDesc.NO_VALUE, 488.67f, 41.0f));  // 720*1280 px
            layoutDescs.add(new LayoutDesc(12, 24.0f, 24.0f, LayoutDesc.NO_VALUE, 616.36f, 50.0f));  // 1080*1920 px
            elementDesc.put("layoutDescs", layoutDescs);
            overrides.put("caption", elementDesc);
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
            Log.e("HarbourBerthListAdapter", "can't create an item view of class " + viewClass.getName(), e);
            return null;
        }
    }
}
