package com.example.sheets;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class Sheet5 extends DataSheet {

    public Sheet5(Context context) {
        super(context, "gallery");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Gallery";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "image"); col.put("value", "asset://datasheet_gallery_row0_photo.png"); row.put("photo", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "red"); row.put("caption", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "image"); col.put("value", "https://example.com/p.png"); row.put("photo", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "linked"); row.put("caption", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "none"); row.put("caption", col);
        arr.add(row);
        
        mRows = arr;
    }

}
