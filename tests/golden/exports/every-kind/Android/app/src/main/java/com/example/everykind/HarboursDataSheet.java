package com.example.everykind;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class HarboursDataSheet extends DataSheet {

    public HarboursDataSheet(Context context) {
        super(context, "harbours");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Harbours";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "12"); row.put("depth", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "North"); row.put("name", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "7"); row.put("depth", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "South \"Old\""); row.put("name", col);
        arr.add(row);
        
        mRows = arr;
    }

}
