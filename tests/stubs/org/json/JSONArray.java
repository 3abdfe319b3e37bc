package org.json;

// Stand-in for the platform's JSON array: a list of values, enough for generated code to compile and run.
public class JSONArray {
    private final java.util.ArrayList<Object> mValues = new java.util.ArrayList<>();

    public JSONArray() {
    }

    public JSONArray(String json) throws JSONException {
        throw new JSONException("not read by the stand-in");
    }

    public int length() {
        return mValues.size();
    }

    public JSONObject optJSONObject(int index) {
        Object value = index >= 0 && index < mValues.size() ? mValues.get(index) : null;
        return value instanceof JSONObject ? (JSONObject) value : null;
    }

    public JSONArray put(Object value) {
        mValues.add(value);
        return this;
    }

    @Override
    public String toString() {
        return mValues.toString();
    }
}
