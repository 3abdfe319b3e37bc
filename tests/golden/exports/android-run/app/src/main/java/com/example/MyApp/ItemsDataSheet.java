package com.example.MyApp;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class ItemsDataSheet extends DataSheet {

    public ItemsDataSheet(Context context) {
        super(context, "items");
        
        // This data sheet doesn't have local persistence enabled in Tavrin Zavira,
        // so write the default data each time.
        writeDefaultRowData();
    }
    
    @Override
    public String getName() {
        return "Items";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        
        mRows = arr;
    }

}
