  var img = (this.layerImage && this.layerImage.hasLoaded) ? this.layerImage : null;
  if (img) {
    ctx.globalAlpha = this.c_opacity;
    ctx.transform(this.c_trs[0], this.c_trs[1], this.c_trs[2], this.c_trs[3], this.c_trs[4], this.c_trs[5]);
    ctx.drawImage(img, 0, 0, img.width, img.height);
  }
---
  var img = (images.photo && images.photo.hasLoaded) ? images.photo : null;
  var srcAsset = getAssetByName(env.scene.heroImage);
  if (srcAsset && srcAsset.img && srcAsset.img.hasLoaded) {
    img = srcAsset.img;
  } else if (srcAsset && srcAsset.type == 'image' && srcAsset.url) {
    srcAsset.img = new Image();
    srcAsset.img.src = srcAsset.url;
    img = srcAsset.img;
  }
  if (img) {
    ctx.globalAlpha = this.c_opacity;
    ctx.transform(this.c_trs[0], this.c_trs[1], this.c_trs[2], this.c_trs[3], this.c_trs[4], this.c_trs[5]);
    ctx.drawImage(img, 0, 0, img.width, img.height);
  }