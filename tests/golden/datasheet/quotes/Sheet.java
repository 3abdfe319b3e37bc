package com.example.sheets;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class Sheet8 extends DataSheet {

    public Sheet8(Context context) {
        super(context, "groeQ");
        
        loadRowsWithPersistenceName("gro_e__q");
    }
    
    @Override
    public String getName() {
        return "Gr\u00f6\u00dfe \"Q\" \\ \ud83d\ude00";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "say \"hi\"\\\nnext\tline \u00e9 \ud83d\ude00 \001"); row.put("na\"me", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "ok"); row.put("plain", col);
        arr.add(row);
        
        mRows = arr;
    }

}
