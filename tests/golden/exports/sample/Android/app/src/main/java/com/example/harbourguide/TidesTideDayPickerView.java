package com.example.harbourguide;

import android.app.AlertDialog;
import android.app.DatePickerDialog;
import android.content.Context;
import android.content.DialogInterface;
import android.util.AttributeSet;
import android.view.View;
import android.widget.DatePicker;
import android.widget.TextView;

import java.text.ParseException;
import java.text.SimpleDateFormat;
import java.util.Calendar;
import java.util.Date;
import java.util.Locale;
import java.util.TimeZone;

public class TidesTideDayPickerView extends TextView implements View.OnClickListener {

    // Told when the user chooses a value.
    public interface OnValueChangedListener {
        void onValueChanged(String value);
    }
    
    private String mCurrentValue;
    private OnValueChangedListener mOnValueChangedListener;
    private SimpleDateFormat mStorageDateFormat;
    private SimpleDateFormat mDisplayFormat;
    
    public TidesTideDayPickerView(Context context) {
        super(context);
        init();
    }
    
    public TidesTideDayPickerView(Context context, AttributeSet attrs) {
        super(context, attrs);
        init();
    }
    
    public TidesTideDayPickerView(Context context, AttributeSet attrs, int defStyle) {
        super(context, attrs, defStyle);
        init();
    }
    
    public void init() {
        mStorageDateFormat = new SimpleDateFormat("yyyy-MM-dd'T'HH:mm:ss.000'Z'", Locale.US);
        mStorageDateFormat.setTimeZone(TimeZone.getTimeZone("UTC"));
        
        mDisplayFormat = (SimpleDateFormat) SimpleDateFormat.getDateInstance(java.text.DateFormat.MEDIUM);
        mDisplayFormat.setTimeZone(TimeZone.getTimeZone("UTC"));
        
        setCurrentValue(null);
        
        setOnClickListener(this);
    }
    
    public String getCurrentValue() {
        return mCurrentValue;
    }
    
    public void setCurrentValue(String value) {
        Date date = null;
        if (value != null) {
            try {
                Calendar calendar = Calendar.getInstance(TimeZone.getTimeZone("UTC"));
                calendar.setTime(mStorageDateFormat.parse(value));
                date = calendar.getTime();
            } catch (ParseException e) {
                e.printStackTrace();
            }
        }
        if (date == null) {
            date = Calendar.getInstance().getTime();  // fallback to current date.
        }
        
        mCurrentValue = mStorageDateFormat.format(date);
        
        setText(mDisplayFormat.format(date));
    }
    
    public void setOnValueChangedListener(OnValueChangedListener listener) {
        mOnValueChangedListener = listener;
    }
    
    @Override
    public void onClick(View v) {
        DatePickerDialog.OnDateSetListener dateSetListener = new DatePickerDialog.OnDateSetListener() {
            @Override
            public void onDateSet(DatePicker view, int year, int monthOfYear, int dayOfMonth) {
                Calendar calendar = Calendar.getInstance(TimeZone.getTimeZone("UTC"));
                calendar.clear();
                calendar.set(year, monthOfYear, dayOfMonth);
                setCurrentValue(mStorageDateFormat.format(calendar.getTime()));
                if (mOnValueChangedListener != null) {
                    mOnValueChangedListener.onValueChanged(mCurrentValue);
                }
            }
        };
        
        Calendar calendar = Calendar.getInstance(TimeZone.getTimeZone("UTC"));
        try {
            calendar.setTime(mStorageDateFormat.parse(mCurrentValue));
        } catch (ParseException e) {
            e.printStackTrace();
        }
        int themeResId = (android.os.Build.VERSION.SDK_INT >= 22) ? android.R.style.Theme_DeviceDefault_Light_Dialog : AlertDialog.THEME_DEVICE_DEFAULT_LIGHT;
        
        DatePickerDialog pickerDialog = new DatePickerDialog(getContext(), themeResId, dateSetListener,  calendar.get(Calendar.YEAR), calendar.get(Calendar.MONTH), calendar.get(Calendar.DAY_OF_MONTH));
        pickerDialog.setButton(DialogInterface.BUTTON_POSITIVE, "OK", pickerDialog);
        pickerDialog.setButton(DialogInterface.BUTTON_NEGATIVE, "Cancel", pickerDialog);
        pickerDialog.show();
    }

}
