package com.example.everykind;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.graphics.drawable.Drawable;
import android.text.*;
import android.util.*;
import android.view.*;
import android.widget.FrameLayout;
import android.widget.ImageView;
import android.widget.LinearLayout;

public class KindsPhotoView extends FrameLayout {



    private ImageView m_image;
    // This value represents scaling applied to the image by Gorvane Zavira on export.
    private float m_contentOriginalScale = 1.0f;
    

    private Matrix m_contentTransform;

    private boolean m_imageOverriden = false;

    public KindsPhotoView(Context context) {
        super(context);
        init(null, 0);
        createViews(context);
    }
    
    public KindsPhotoView(Context context, AttributeSet attrs) {
        super(context, attrs);
        init(attrs, 0);
        createViews(context);
    }
    
    public KindsPhotoView(Context context, AttributeSet attrs, int defStyle) {
        super(context, attrs, defStyle);
        init(attrs, defStyle);
        createViews(context);
    }
   
    private void init(AttributeSet attrs, int defStyle) {
    }

    private void createViews(Context context) {
        ImageView imageView;
        Drawable d = null;
        
        imageView = new ImageView(context);
        d = getResources().getDrawable(R.drawable.kinds_photo);
        imageView.setImageDrawable(d);
        imageView.setScaleType(ImageView.ScaleType.FIT_XY);
        imageView.setLayerType(LAYER_TYPE_HARDWARE, null);
        this.addView(imageView);
        m_image = imageView;
        
        applyLayoutAndContentTransform(720, 1280, null, 1.0f);  // default; will be reset by fragment
    }

    // Lays the content out for the screen format's size: layoutW × layoutH pixels at the layout scale
    // layoutSc, with the content transform of that format (null when the screen gives none). A picture
    // set from data is laid out by its own rules instead.
    public void applyLayoutAndContentTransform(int layoutW, int layoutH, Matrix matrix, float layoutSc) {
        if (m_imageOverriden) {
            updateOverridenImageLayout();
            return;
        }
        Drawable d;
        ViewGroup.LayoutParams lp;
        int contentW, contentH;
        float sc, contentSc;
        
        d = m_image.getDrawable();
        if (d == null)
            return;
        
        int imgW = d.getIntrinsicWidth();
        int imgH = d.getIntrinsicHeight();
        
        contentW = 64;
        contentH = 64;
        contentSc = (float)imgW / contentW;
        sc = layoutSc / contentSc;
        
        lp = new FrameLayout.LayoutParams(LayoutParams.MATCH_PARENT, LayoutParams.MATCH_PARENT);
        m_image.setLayoutParams(lp);
        if (matrix != null) {
            matrix.preScale(sc, sc);
            float v[] = new float[9];
            matrix.getValues(v);
            v[Matrix.MTRANS_X] *= layoutSc;
            v[Matrix.MTRANS_Y] *= layoutSc;
            matrix.setValues(v);
            
            m_image.setScaleType(ImageView.ScaleType.MATRIX);
            m_image.setImageMatrix(matrix);
            m_contentTransform = matrix;
        }
    }

    // A drawable from data replaces the exported picture; null brings the exported picture back.
    private Drawable m_exportedDrawable;
    
    public void setImageDrawable(Drawable d) {
        if ( !m_imageOverriden) {
            m_exportedDrawable = m_image.getDrawable();
        }
        m_imageOverriden = (d != null);
        m_image.setImageDrawable((d != null) ? d : m_exportedDrawable);
        if (m_imageOverriden) {
            updateOverridenImageLayout();
        } else if (m_contentTransform != null) {
            m_image.setScaleType(ImageView.ScaleType.MATRIX);
            m_image.setImageMatrix(m_contentTransform);
        }
    }
    
    public Drawable getDrawable() {
        return m_image.getDrawable();
    }
    
    // The drawable from data fills the view where the overflowing axis may be cropped, else it fits inside.
    private void updateOverridenImageLayout() {
        Drawable d = m_image.getDrawable();
        if (d == null)
            return;
        int imgW = d.getIntrinsicWidth();
        int imgH = d.getIntrinsicHeight();
        if (imgW <= 0 || imgH <= 0)
            return;
        ViewGroup.LayoutParams lp = getLayoutParams();
        if (lp != null) {
        }
    
        final boolean cropTopBottom = true;
        final boolean cropLeftRight = true;
        float viewAspect = (getHeight() > 0) ? (float) getWidth() / getHeight() : (float) imgW / imgH;
        boolean imageIsWider = ((float) imgW / imgH) > viewAspect;
        boolean fill = (imageIsWider) ? cropLeftRight : cropTopBottom;
        m_image.setLayoutParams(new FrameLayout.LayoutParams(LayoutParams.MATCH_PARENT, LayoutParams.MATCH_PARENT));
        m_image.setScaleType((fill) ? ImageView.ScaleType.CENTER_CROP : ImageView.ScaleType.FIT_CENTER);
    }
    
}
