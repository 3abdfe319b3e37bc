package com.example.everykind;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.text.*;
import android.util.*;
import android.view.*;

public class KindsBadgeView extends View {


    // The size in pixels the view is laid out with; 0 before it is laid out.
    protected float m_realLayoutWidthInPx = 0.0f;
    protected float m_realLayoutHeightInPx = 0.0f;

    public KindsBadgeView(Context context) {
        super(context);
        initGeneratedView();
    }

    public KindsBadgeView(Context context, AttributeSet attrs) {
        super(context, attrs);
        initGeneratedView();
    }

    public KindsBadgeView(Context context, AttributeSet attrs, int defStyleAttr) {
        super(context, attrs, defStyleAttr);
        initGeneratedView();
    }

    private void initGeneratedView() {        
        setLayerType(LAYER_TYPE_HARDWARE, null);
    }

    @Override
    protected void onSizeChanged(int w, int h, int oldw, int oldh) {
        super.onSizeChanged(w, h, oldw, oldh);
        m_realLayoutWidthInPx = w;
        m_realLayoutHeightInPx = h;
    }

    
    @Override
    protected void onDraw(Canvas canvas) {
        Path path;
        Paint paint;
        
        super.onDraw(canvas);
        
        canvas.scale(m_realLayoutWidthInPx/542.735042735f, m_realLayoutHeightInPx/271.367521368f);
        canvas.translate(271.367521368f, 135.683760684f);
        path = new Path();
        path.moveTo(-271.37f, -135.68f);
          path.lineTo(271.37f, -135.68f);
        path.lineTo(271.37f, 135.68f);
        path.lineTo(-271.37f, 135.68f);
        
        path.close();
        paint = new Paint(Paint.ANTI_ALIAS_FLAG);
        paint.setStyle(Paint.Style.FILL);
        paint.setARGB(255, 229, 102, 25);
        canvas.drawPath(path, paint);
    }

}
