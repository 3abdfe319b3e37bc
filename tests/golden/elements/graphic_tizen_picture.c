// Element 'Dot "1"'
// layout frame is {{10, 20}, {30, 30}}; not in layout flow
graphic = elm_image_add(box);
if ( !elm_image_file_set(graphic, IMAGES_DIR "/main_dot__1.png", NULL)) {
    dlog_print(DLOG_ERROR, LOG_TAG, "** %s: could not set image %s", __func__, "main_dot__1.png");
}
evas_object_show(graphic);
evas_object_size_hint_min_set(graphic, 30, 30);
evas_object_size_hint_align_set(graphic, 0.0, 0.0);  // zero for both means 'align top-left'
evas_object_size_hint_padding_set(graphic, 10, 0, 20, 0);  // inside stack layout these work as x/y coords
mGraphic = graphic;
