package com.example.MyApp;

import android.app.Fragment;
import android.app.FragmentManager;
import android.content.Context;
import android.content.Intent;
import android.graphics.Color;
import android.graphics.PorterDuff;
import android.graphics.Typeface;
import android.graphics.drawable.ColorDrawable;
import android.graphics.drawable.Drawable;
import android.os.Bundle;
import android.support.v13.app.FragmentStatePagerAdapter;
import android.support.v4.app.FragmentTransaction;
import android.support.v4.content.ContextCompat;
import android.support.v4.view.ViewPager;
import android.support.v7.app.ActionBar;
import android.support.v7.app.AppCompatActivity;
import android.text.Spannable;
import android.text.SpannableString;
import android.text.style.ForegroundColorSpan;
import android.text.style.ImageSpan;
import android.text.style.StyleSpan;
import android.view.Gravity;
import android.view.LayoutInflater;
import android.view.View;
import android.view.ViewGroup;
import android.widget.TextView;

// Shows its pages in a swipeable pager.
public class GalleryFragment extends Fragment {

    private ViewPager mViewPager;
    private PagerAdapter mPagerAdapter;
    
    PageIndicatorView mPageIndicatorView;
    
    DataSheet.OnChangeListener mDataSheetChangeListener;
    
    private AppData.IDataSlotChangeListener mCurrentPageSlotListener;

    public GalleryFragment() {
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container, Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_gallery, container, false);
        final Context context = getActivity();

        mPagerAdapter = new PagerAdapter(getFragmentManager());
        mViewPager = (ViewPager) rootView.findViewById(R.id.gallery_viewpager);
        mViewPager.setAdapter(mPagerAdapter);
        mViewPager.addOnPageChangeListener(new ViewPager.SimpleOnPageChangeListener() {
            @Override
            public void onPageSelected(int i) {
                mPageIndicatorView.setCurrentPage(i);
                AppData.dataSlot_page = Integer.toString(i);  AppData.notifyDataSlotModified("page");

            }
        });
        
        mPageIndicatorView = (PageIndicatorView) rootView.findViewById(R.id.gallery_pageindicator);
        mPageIndicatorView.setPageCount(mPagerAdapter.getCount());
        mPageIndicatorView.setType(PageIndicatorView.Type.DOTS);
        mDataSheetChangeListener = new DataSheet.OnChangeListener() {
            @Override
            public void dataSheetUpdated(DataSheet sheet) {
                getActivity().runOnUiThread(new Runnable() {
                    @Override
                    public void run() {
                        mPagerAdapter.notifyDataSetChanged();
                        mPageIndicatorView.setPageCount(mPagerAdapter.getCount());
                    }
                });
            }
        };
        AppData.photosDataSheet.addListener(mDataSheetChangeListener);
        
        // init value from data slot
        updateCurrentPageFromDataSlot();
        
        mCurrentPageSlotListener = new AppData.IDataSlotChangeListener() {
            @Override
            public void dataSlotUpdated(String name) {
                if (name.equals("page")) {
                    getActivity().runOnUiThread(new Runnable() {
                        @Override
                        public void run() {
                            updateCurrentPageFromDataSlot();
                        }
                    });
                }
            }
        };
        AppData.addListener(mCurrentPageSlotListener);

        return rootView;
    }

    private class PagerAdapter extends FragmentStatePagerAdapter {

        PagerAdapter(FragmentManager fm) {
            super(fm);
        }

        @Override
        public Fragment getItem(int position) {
            
            final int dataSheetRowIndex = position;
            GalleryPageFragmentImpl pageFragment = new GalleryPageFragmentImpl();
            pageFragment.dataSheet = AppData.photosDataSheet;
            pageFragment.dataSheetRowIndex = dataSheetRowIndex;
            return pageFragment;

        }

        @Override
        public int getCount() {
            return AppData.photosDataSheet.getRows().size();
        }
    }
    
    public static class GalleryPageFragmentImpl extends GalleryPageFragment {
        public DataSheet dataSheet;
        public int dataSheetRowIndex;
    
        @Override
        public void onViewCreated(View view, Bundle savedInstanceState) {
            super.onViewCreated(view, savedInstanceState);
            takeValuesFromDataSheet(dataSheet, dataSheetRowIndex);
        }
    }
    
    private void updateCurrentPageFromDataSlot() {
        int page = 0;
        try {
            page = Integer.parseInt(String.valueOf(AppData.dataSlot_page));
        } catch (Exception e) {
            page = 0;
        }
        if (page != mViewPager.getCurrentItem()) {
            mViewPager.setCurrentItem(page);
        }
    }
    
    @Override
    public void onDestroyView() {
        super.onDestroyView();
        AppData.removeListener(mCurrentPageSlotListener);
    }

}
