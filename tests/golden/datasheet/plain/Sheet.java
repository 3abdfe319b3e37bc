package com.example.sheets;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class Sheet2 extends DataSheet {

    public Sheet2(Context context) {
        super(context, "products");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Products";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "12"); row.put("price", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Chair"); row.put("title", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", ""); row.put("stock", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", ""); row.put("price", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Lamp"); row.put("title", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", ""); row.put("stock", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "new"); row.put("note", col);
        arr.add(row);
        
        mRows = arr;
    }

}
