package com.example.everykind;

// The frame of an element on one screen format, in pixels of that format: left, top or bottom (the edge the
// element is attached to; the other is NO_VALUE), width and height. Screens scale and place the frame that
// fits the running device.
public class LayoutDesc {
    public static final float NO_VALUE = -999999.0f;

    public int format;
    public float l;
    public float t;
    public float b;
    public float w;
    public float h;

    // The element's offset in the layout flow (NO_VALUE when it is not in the flow) and whether it floats there.
    public float offsetInFlow = NO_VALUE;
    public boolean floatsInFlow = false;
    // The distance of a top or bottom edge to the screen guide it is attached to.
    public float offsetToHorizontalKeylineT = NO_VALUE;
    public float offsetToHorizontalKeylineB = NO_VALUE;
    // The element's content transforms, as generated code writes them; may be null.
    public String contentTransformMatricesString;

    public LayoutDesc(int format, float l, float t, float b, float w, float h) {
        this.format = format;
        this.l = l;
        this.t = t;
        this.b = b;
        this.w = w;
        this.h = h;
    }

    public boolean isAttachedToTop() {
        return t != NO_VALUE;
    }

    public boolean isAttachedToBottom() {
        return b != NO_VALUE;
    }
}
