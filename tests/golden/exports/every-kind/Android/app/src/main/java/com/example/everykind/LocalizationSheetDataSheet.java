package com.example.everykind;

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
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_tabs_238376"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Tabs"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_gate_960685"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Gate"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_back_536479"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Back"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_spot_623108"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", ""); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_title_741441"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Harbour \"master\"\nsecond line"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_fixed_773329"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Fixed"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_tabs_kinds_862003"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Kinds"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_tabs_pages_451352"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "Pages"); row.put("en", col);
        arr.add(row);
        row = new HashMap<>();
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "gorvane_kinds_southpage_901553"); row.put("key", col);
        col = new HashMap<>(); col.put("type", "text"); col.put("value", "South page"); row.put("en", col);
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
