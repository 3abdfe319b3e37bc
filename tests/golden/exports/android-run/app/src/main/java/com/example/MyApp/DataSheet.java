package com.example.MyApp;

import android.content.Context;
import android.content.SharedPreferences;
import android.util.Log;

import org.json.JSONArray;
import org.json.JSONException;
import org.json.JSONObject;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.Iterator;
import java.util.Map;

/**
 * The base of the app's data sheets. A sheet holds rows: each row maps a lower-case column name to a
 * cell {"type": "text" | "image" | "json", "value": the value}. A generated subclass writes its default
 * rows in writeDefaultRowData(); a sheet with a persistence name keeps its rows on the device.
 */
public abstract class DataSheet {

    public interface OnChangeListener {
        void dataSheetUpdated(DataSheet sheet);
    }

    protected final Context mContext;
    protected final String mSheetId;
    protected ArrayList<HashMap<String, HashMap<String, Object>>> mRows = new ArrayList<>();

    private String mPersistenceName;
    private String mQuery;
    private final ArrayList<OnChangeListener> mListeners = new ArrayList<>();

    public DataSheet(Context context, String sheetId) {
        mContext = context;
        mSheetId = sheetId;
    }

    public abstract String getName();

    /** Subclasses write their default rows into mRows. */
    protected abstract void writeDefaultRowData();

    public String getSheetId() {
        return mSheetId;
    }

    public ArrayList<HashMap<String, HashMap<String, Object>>> getRows() {
        if (mRows == null) {
            if (mPersistenceName != null) {
                loadRowsWithPersistenceName(mPersistenceName);
            } else {
                writeDefaultRowData();
            }
        }
        return mRows;
    }

    public void setRows(ArrayList<HashMap<String, HashMap<String, Object>>> rows) {
        mRows = new ArrayList<>(rows);
        save();
        notifyListeners();
    }

    /** Takes the rows saved on the device under the name, or writes the default rows when none are saved. */
    public void loadRowsWithPersistenceName(String persistenceName) {
        mPersistenceName = persistenceName;
        String saved = preferences().getString("rows", null);
        if (saved != null) {
            try {
                mRows = rowsFromJSONArray(new JSONArray(saved));
                return;
            } catch (JSONException e) {
                Log.e("DataSheet", "could not read the saved rows of " + persistenceName, e);
            }
        }
        writeDefaultRowData();
    }

    /** Writes the rows to the device when the sheet has a persistence name. */
    public void save() {
        if (mPersistenceName == null || mRows == null) {
            return;
        }
        JSONArray array = new JSONArray();
        for (HashMap<String, HashMap<String, Object>> row : mRows) {
            JSONObject object = new JSONObject();
            for (Map.Entry<String, HashMap<String, Object>> cell : row.entrySet()) {
                try {
                    JSONObject desc = new JSONObject();
                    desc.put("type", cell.getValue().get("type"));
                    desc.put("value", cell.getValue().get("value"));
                    object.put(cell.getKey(), desc);
                } catch (JSONException e) {
                    Log.e("DataSheet", "could not save the column " + cell.getKey(), e);
                }
            }
            array.put(object);
        }
        preferences().edit().putString("rows", array.toString()).apply();
    }

    /** Values map column names to plain values (texts, numbers, lists, maps) or to cells. */
    public void saveRowWithValues(HashMap<String, Object> values) {
        ArrayList<HashMap<String, HashMap<String, Object>>> rows = new ArrayList<>(getRows());
        rows.add(rowWithValues(values, null));
        setRows(rows);
    }

    public void updateRow(int rowIndex, HashMap<String, Object> values) {
        ArrayList<HashMap<String, HashMap<String, Object>>> rows = new ArrayList<>(getRows());
        if (rowIndex < 0 || rowIndex >= rows.size()) {
            return;
        }
        rows.set(rowIndex, rowWithValues(values, rows.get(rowIndex)));
        setRows(rows);
    }

    public void deleteRow(int rowIndex) {
        ArrayList<HashMap<String, HashMap<String, Object>>> rows = new ArrayList<>(getRows());
        if (rowIndex < 0 || rowIndex >= rows.size()) {
            return;
        }
        rows.remove(rowIndex);
        setRows(rows);
    }

    public void addListener(OnChangeListener listener) {
        if (listener != null && !mListeners.contains(listener)) {
            mListeners.add(listener);
        }
    }

    public void removeListener(OnChangeListener listener) {
        mListeners.remove(listener);
    }

    /** The query a web service sends when it loads the sheet. */
    public String getQuery() {
        return mQuery;
    }

    public void setQuery(String query) {
        mQuery = query;
    }

    /** Lets go of the rows in memory when they are kept on the device; they are read again when asked for. */
    public void releaseCachedData() {
        if (mPersistenceName != null) {
            save();
            mRows = null;
        }
    }

    public JSONArray JSONArrayFromRows() {
        JSONArray array = new JSONArray();
        for (HashMap<String, HashMap<String, Object>> row : getRows()) {
            JSONObject object = new JSONObject();
            for (Map.Entry<String, HashMap<String, Object>> cell : row.entrySet()) {
                try {
                    object.put(cell.getKey(), cell.getValue().get("value"));
                } catch (JSONException e) {
                    Log.e("DataSheet", "could not write the column " + cell.getKey(), e);
                }
            }
            array.put(object);
        }
        return array;
    }

    public void takeRowsFromJSONArray(JSONArray array) {
        setRows(rowsFromJSONArray(array));
    }

    /** Tells the listeners that the rows changed in place (a load filled them), after saving them. */
    public void notifyRowsModified() {
        save();
        notifyListeners();
    }

    protected void notifyListeners() {
        for (OnChangeListener listener : new ArrayList<>(mListeners)) {
            listener.dataSheetUpdated(this);
        }
    }

    private SharedPreferences preferences() {
        return mContext.getSharedPreferences("DataSheet." + mPersistenceName, Context.MODE_PRIVATE);
    }

    private static HashMap<String, Object> cellForValue(Object value) {
        if (value instanceof JSONObject) {
            JSONObject object = (JSONObject) value;
            if (object.has("type") && object.has("value")) {
                HashMap<String, Object> cell = new HashMap<>();
                cell.put("type", object.opt("type"));
                cell.put("value", object.opt("value"));
                return cell;
            }
        }
        if (value instanceof HashMap) {
            HashMap<?, ?> map = (HashMap<?, ?>) value;
            if (map.containsKey("type") && map.containsKey("value")) {
                HashMap<String, Object> cell = new HashMap<>();
                cell.put("type", map.get("type"));
                cell.put("value", map.get("value"));
                return cell;
            }
        }
        HashMap<String, Object> cell = new HashMap<>();
        boolean json = value instanceof JSONArray || value instanceof JSONObject || value instanceof Map;
        cell.put("type", json ? "json" : "text");
        cell.put("value", json ? value : String.valueOf(value));
        return cell;
    }

    private static HashMap<String, HashMap<String, Object>> rowWithValues(HashMap<String, Object> values,
            HashMap<String, HashMap<String, Object>> row) {
        HashMap<String, HashMap<String, Object>> result = row != null ? new HashMap<>(row) : new HashMap<>();
        for (Map.Entry<String, Object> value : values.entrySet()) {
            result.put(value.getKey().toLowerCase(), cellForValue(value.getValue()));
        }
        return result;
    }

    private static ArrayList<HashMap<String, HashMap<String, Object>>> rowsFromJSONArray(JSONArray array) {
        ArrayList<HashMap<String, HashMap<String, Object>>> rows = new ArrayList<>();
        for (int i = 0; i < array.length(); i++) {
            JSONObject object = array.optJSONObject(i);
            if (object == null) {
                continue;
            }
            HashMap<String, HashMap<String, Object>> row = new HashMap<>();
            Iterator<String> keys = object.keys();
            while (keys.hasNext()) {
                String key = keys.next();
                row.put(key.toLowerCase(), cellForValue(object.opt(key)));
            }
            rows.add(row);
        }
        return rows;
    }
}
