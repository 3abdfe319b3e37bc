package com.example.harbourguide;

import android.content.Context;
import android.util.Log;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Locale;

public class LocalizationSheetDataSheet extends DataSheet {

    private HashMap<String, HashMap<String, HashMap<String, Object>>> mKeyMap;
    
    public LocalizationSheetDataSheet(Context context) {
        super(context, "localizationSheet");
        
        loadRowsWithPersistenceName("localizationsheet");
    }
    
    @Override
    public String getName() {
        return "Localization sheet";
    }
    
    @Override
    protected void writeDefaultRowData() {
        ArrayList<HashMap<String, HashMap<String, Object>>> arr = new ArrayList<>();
        HashMap<String, HashMap<String, Object>> row;
        HashMap<String, Object> col;
        
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_berthcard_caption_824859"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "A berth of the harbour"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_berthshead_caption_985576"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "All berths"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_harbour_caption_372933"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Welcome to the harbour."); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_harbour_tidesbutton_202750"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Tides"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_tides_caption_940694"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Tides: tides, berths and lights."); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_tides_aboutbutton_154454"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "About"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_tides_backbutton_613599"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Back"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_about_caption_182150"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "About: tides, berths and lights."); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_about_harbourbutton_698242"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Harbour"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_about_backbutton_1007789"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Back"); row.put("en", col);
        arr.add(row);
        
        mRows = arr;
        
        refreshKeyMap();
    }
    
    public void loadRowsWithPersistenceName(String persistenceName) {
        super.loadRowsWithPersistenceName(persistenceName);
        
        refreshKeyMap();
    }
    
    public void setRows(ArrayList<HashMap<String, HashMap<String, Object>>> rows) {
        super.setRows(rows);
        
        refreshKeyMap();
    }
    
    public void saveRowWithValues(HashMap<String, Object> values) {
        super.saveRowWithValues(values);
        
        refreshKeyMap();
    }
    
    public void updateRow(int rowIndex, HashMap<String, Object> values) {
        super.updateRow(rowIndex, values);
        
        refreshKeyMap();
    }
    
    public void deleteRow(int rowIndex) {
        super.deleteRow(rowIndex);
        
        refreshKeyMap();
    }
    
    public String getLocalizedStringForKey(String key) {
        Locale locale = mContext.getResources().getConfiguration().locale;
        String str = getLocalizedStringForKey(key, locale.getLanguage());
        return (str != null && str.length() > 0) ? str : getLocalizedStringForKey(key, "en");
    }
    
    public String getLocalizedStringForKey(String key, String locale) {
        HashMap<String, HashMap<String, Object>> rowDesc = mKeyMap.get(key);
        if (rowDesc == null || !rowDesc.containsKey(locale)) {
            return null;
        }
        return (String) rowDesc.get(locale).get("value");
    }
    
    private void refreshKeyMap() {
        mKeyMap = new HashMap<>();
        
        for (HashMap<String, HashMap<String, Object>> row : mRows) {
            HashMap<String, Object> keyDesc = row.get("key");
            if (keyDesc == null || !(keyDesc.get("value") instanceof String)) {
                continue;
            }
            String key = (String) keyDesc.get("value");
            mKeyMap.put(key, row);
        }
    }

}
