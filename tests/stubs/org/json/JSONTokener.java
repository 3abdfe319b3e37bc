package org.json;

// Stand-in for the platform's JSON reader: declarations only (reading answers null).
public class JSONTokener {
    public JSONTokener(String text) {
    }

    public Object nextValue() throws JSONException {
        return null;
    }
}
