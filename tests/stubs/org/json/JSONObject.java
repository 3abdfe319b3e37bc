package org.json;

// Stand-in for the platform's JSON object: a map of values, enough for generated code to compile and run.
public class JSONObject {
    private final java.util.LinkedHashMap<String, Object> mValues = new java.util.LinkedHashMap<>();

    public JSONObject() {
    }

    // (Parsing is not stood in for: the object starts empty.)
    public JSONObject(String json) throws JSONException {
    }

    public JSONObject put(String name, Object value) throws JSONException {
        mValues.put(name, value);
        return this;
    }

    public boolean has(String name) {
        return mValues.containsKey(name);
    }

    public Object opt(String name) {
        return mValues.get(name);
    }

    public JSONArray optJSONArray(String name) {
        Object value = mValues.get(name);
        return value instanceof JSONArray ? (JSONArray) value : null;
    }

    public java.util.Iterator<String> keys() {
        return mValues.keySet().iterator();
    }

    @Override
    public String toString() {
        return mValues.toString();
    }
}
