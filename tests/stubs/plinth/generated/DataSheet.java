package plinth.generated;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;

// Stand-in for the data sheet class of an Android export: rows of cells ({"value": …}) by column name.
public class DataSheet {
    private final String mName;
    private final List<HashMap<String, HashMap<String, Object>>> mRows = new ArrayList<>();

    public DataSheet(String name) { mName = name; }
    public String getName() { return mName; }
    public List<HashMap<String, HashMap<String, Object>>> getRows() { return mRows; }
    public void updateRow(int index, HashMap<String, Object> values) {}
    public void saveRowWithValues(HashMap<String, Object> values) {}
    public void notifyRowsModified() {}
    public void save() {}
    public org.json.JSONArray JSONArrayFromRows() { return null; }
}
