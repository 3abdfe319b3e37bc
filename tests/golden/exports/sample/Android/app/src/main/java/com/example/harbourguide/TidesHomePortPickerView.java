package com.example.harbourguide;

import android.content.Context;
import android.support.v7.widget.AppCompatSpinner;
import android.util.AttributeSet;
import android.view.View;
import android.widget.AdapterView;
import android.widget.ArrayAdapter;

import java.util.HashMap;

public class TidesHomePortPickerView extends AppCompatSpinner implements AdapterView.OnItemSelectedListener {

    // Told when the user chooses a value.
    public interface OnValueChangedListener {
        void onValueChanged(String value);
    }
    
    private String mCurrentValue;
    private OnValueChangedListener mOnValueChangedListener;
    private ArrayAdapter<String> mPickerAdapter;
    
    public TidesHomePortPickerView(Context context) {
        super(context);
        init();
    }
    
    public TidesHomePortPickerView(Context context, AttributeSet attrs) {
        super(context, attrs);
        init();
    }
    
    public TidesHomePortPickerView(Context context, AttributeSet attrs, int defStyle) {
        super(context, attrs, defStyle);
        init();
    }
    
    public void init() {
        mPickerAdapter = new ArrayAdapter<String>(getContext(), android.R.layout.simple_spinner_dropdown_item);
        setAdapter(mPickerAdapter);
        
        setOnItemSelectedListener(this);
    }
    
    public String getCurrentValue() {
        return mCurrentValue;
    }
    
    public void setCurrentValue(String value) {
        int selectedRow = 0;
        for (int i = 0; i < mPickerAdapter.getCount(); ++i) {
            String val = mPickerAdapter.getItem(i);
            if (val.equals(value)) {
                selectedRow = i;
            }
        }
        if (mPickerAdapter.getCount() == 0) {
            mCurrentValue = null;
            return;
        }
        setSelection(selectedRow);
        
        mCurrentValue = mPickerAdapter.getItem(selectedRow);
    }
    
    public void setOnValueChangedListener(OnValueChangedListener listener) {
        mOnValueChangedListener = listener;
    }
    
    public void setDataSheet(DataSheet dataSheet) {
        mPickerAdapter.clear();
        if (dataSheet != null) {
            for (HashMap<String, HashMap<String, Object>> rowDesc : dataSheet.getRows()) {
                HashMap<String, Object> val;
                if ((val = rowDesc.get("port")) != null && "text".equals(val.get("type")) && val.get("value") != null) {
                    mPickerAdapter.add(val.get("value").toString());
                }
            }
        }
        setCurrentValue(mCurrentValue);
    }
    
    @Override
    public void onItemSelected(AdapterView<?> parent, View view, int position, long id) {
        mCurrentValue = (String) parent.getItemAtPosition(position);
        if (mOnValueChangedListener != null) {
            mOnValueChangedListener.onValueChanged(mCurrentValue);
        }
    }
    
    @Override
    public void onNothingSelected(AdapterView<?> parent) {
    }

}
