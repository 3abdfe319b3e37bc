// Element 'photo'
// layout frame is {{20, 300}, {300, 100}}; not in layout flow
img = elm_image_add(box);
if ( !elm_image_file_set(img, IMAGES_DIR "/image7_photo.png", NULL)) {
    dlog_print(DLOG_ERROR, LOG_TAG, "** %s: could not set image %s", __func__, "image7_photo.png");
}
evas_object_show(img);
evas_object_size_hint_min_set(img, 300, 100);
evas_object_size_hint_align_set(img, 0.0, 0.0);  // zero for both means 'align top-left'
evas_object_size_hint_padding_set(img, 20, 0, 300, 0);  // inside stack layout these work as x/y coords
elem = img;
