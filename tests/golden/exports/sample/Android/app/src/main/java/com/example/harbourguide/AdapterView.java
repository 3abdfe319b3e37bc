package com.example.harbourguide;

import java.util.ArrayList;
import java.util.HashMap;

// What the view class of every stencil offers to the elements that show it (nested blocks, list and grid
// cells): layout descriptors that replace its own, a height that follows its content, word of content
// changes, and the values of a data-sheet row.
public interface AdapterView {
    interface OnContentChangeListener {
        void onContentChanged(AdapterView view);
    }

    void setOverrideElementLayoutDescriptors(HashMap<String, HashMap<String, ArrayList<LayoutDesc>>> d);

    void sizeToFitContentHeight();

    void setOnContentChangeListener(OnContentChangeListener l);

    // Views that take no values from a data sheet keep this one.
    default void takeValuesFromDataSheet(DataSheet dataSheet, int rowIndex) {
    }
}
