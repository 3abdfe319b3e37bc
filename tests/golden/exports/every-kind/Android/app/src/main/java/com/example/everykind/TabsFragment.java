package com.example.everykind;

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
public class TabsFragment extends Fragment {

    private ViewPager mViewPager;
    private PagerAdapter mPagerAdapter;

    public TabsFragment() {
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container, Bundle savedInstanceState) {
        final View rootView = inflater.inflate(R.layout.fragment_tabs, container, false);
        final Context context = getActivity();
        final ActionBar actionBar = ((AppCompatActivity) getActivity()).getSupportActionBar();
        actionBar.setNavigationMode(ActionBar.NAVIGATION_MODE_TABS);
        actionBar.setDisplayShowHomeEnabled(false);
        actionBar.setDisplayShowTitleEnabled(false);

        mPagerAdapter = new PagerAdapter(getFragmentManager());
        mViewPager = (ViewPager) rootView.findViewById(R.id.tabs_viewpager);
        mViewPager.setAdapter(mPagerAdapter);
        mViewPager.addOnPageChangeListener(new ViewPager.SimpleOnPageChangeListener() {
            @Override
            public void onPageSelected(int i) {
                actionBar.setSelectedNavigationItem(i);
                switch (i) {
                    case 0:
                        getActivity().setTitle("Pages");
                        break;
                    case 1:
                        getActivity().setTitle("Kinds");
                        break;
                }

            }
        });
        
        ActionBar.Tab tab;
        
        tab = actionBar.newTab()
                .setTabListener(new TabListener(mViewPager));
        setTabContent(tab, 0, false, getActivity());
        actionBar.addTab(tab);
        
        tab = actionBar.newTab()
                .setTabListener(new TabListener(mViewPager));
        setTabContent(tab, 1, false, getActivity());
        actionBar.addTab(tab);
        
        
        try {
            int tabIndex = getActivity().getIntent().getIntExtra("tabIndex", -1);
            if (tabIndex >= 0) {
                mViewPager.setCurrentItem(tabIndex);
            }
        } catch (Exception e) {}

        return rootView;
    }

    private class PagerAdapter extends FragmentStatePagerAdapter {

        PagerAdapter(FragmentManager fm) {
            super(fm);
        }

        @Override
        public Fragment getItem(int position) {
            
            switch (position) {
            case 0:
                return new PagesFragment();
            case 1:
                return new KindsFragment();
            }
            return null;

        }

        @Override
        public int getCount() {
            return 2;
        }
    }
    
    private static class TabListener implements ActionBar.TabListener {
        private final ViewPager mPager;
    
        TabListener(ViewPager pager) {
            mPager = pager;
        }
    
        @Override
        public void onTabSelected(ActionBar.Tab tab, FragmentTransaction ft) {
            mPager.setCurrentItem(tab.getPosition());
            setTabContent(tab, tab.getPosition(), true, mPager.getContext());
        }
    
        @Override
        public void onTabUnselected(ActionBar.Tab tab, FragmentTransaction ft) {
            setTabContent(tab, tab.getPosition(), false, mPager.getContext());
        }
    
        @Override
        public void onTabReselected(ActionBar.Tab tab, FragmentTransaction ft) {
        }
    }
    
    private static void setTabContent(ActionBar.Tab tab, int position, boolean selected, Context context) {
        String text = null;
        Drawable icon = null;
        int selectedColor = Color.BLACK;
        switch (position) {
            case 0:
                text = AppData.getLocalizedString("gorvane_tabs_pages_451352", "");
                icon = ContextCompat.getDrawable(context, R.drawable.tabs_fragment_tab_icon0);
                selectedColor = Color.argb(255, 0, 127, 204);
                break;
            case 1:
                text = AppData.getLocalizedString("gorvane_tabs_kinds_862003", "");
                icon = ContextCompat.getDrawable(context, R.drawable.tabs_fragment_tab_icon1);
                selectedColor = Color.argb(255, 0, 127, 204);
                break;
        }
        int color = selected ? selectedColor : Color.argb(127, 0, 0, 0);
        String label;
        if (icon != null && text != null) {
            label = " \n" + text.toUpperCase();
        } else if (text != null) {
            label = text.toUpperCase();
        } else if (icon != null) {
            label = " ";
        } else {
            label = "";
        }
        SpannableString span = new SpannableString(label);
        if (icon != null) {
            float density = context.getResources().getDisplayMetrics().density;
            int h = (int) (24 * density);
            int w = (icon.getIntrinsicHeight() > 0) ? icon.getIntrinsicWidth() * h / icon.getIntrinsicHeight() : h;
            icon = icon.mutate();
            icon.setBounds(0, 0, w, h);
            icon.setColorFilter(color, PorterDuff.Mode.SRC_IN);
            span.setSpan(new ImageSpan(icon), 0, 1, Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);
        }
        span.setSpan(new StyleSpan(Typeface.BOLD), 0, label.length(), Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);
        span.setSpan(new ForegroundColorSpan(color), 0, label.length(), Spannable.SPAN_EXCLUSIVE_EXCLUSIVE);
        TextView view = (TextView) tab.getCustomView();
        if (view == null) {
            view = new TextView(context);
            view.setLayoutParams(new ViewGroup.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                                                            ViewGroup.LayoutParams.MATCH_PARENT));
            view.setGravity(Gravity.CENTER);
            tab.setCustomView(view);
        }
        view.setText(span);
    }

}
