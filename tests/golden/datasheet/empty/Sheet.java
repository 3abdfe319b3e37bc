package com.example.sheets;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class Sheet1 extends DataSheet {

    public Sheet1(Context context) {
        super(context, "empty");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Empty";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        
        mRows = arr;
    }

}
