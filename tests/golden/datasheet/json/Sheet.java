package com.example.sheets;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class Sheet4 extends DataSheet {

    public Sheet4(Context context) {
        super(context, "feed");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Feed";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        try {
            String json = "{\"a\": [1, 2], \"b\": \"x\"}";
            Object obj = new org.json.JSONTokener(json).nextValue();
            col = new HashMap<>(); col.put("type", "json"); col.put("value", obj); row.put("data", col);
        } catch (Exception e) {
            Log.d("", "** could not load json object for data sheet key 'data'");
        }
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "1"); row.put("id", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "2"); row.put("id", col);
        arr.add(row);
        
        mRows = arr;
    }

}
