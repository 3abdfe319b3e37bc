  var img = (this.layerImage && this.layerImage.hasLoaded) ? this.layerImage : null;
  if (img) {
    ctx.globalAlpha = this.c_opacity;
    ctx.transform(this.c_trs[0], this.c_trs[1], this.c_trs[2], this.c_trs[3], this.c_trs[4], this.c_trs[5]);
    ctx.translate(-16.0, -16.0);
    ctx.drawImage(img, 0, 0, img.width, img.height);
  }