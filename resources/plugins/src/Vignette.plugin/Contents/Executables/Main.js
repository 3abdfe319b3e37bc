this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Vignette";
    case 'shortDisplayText': return "Darkens the edges of a picture.";
    case 'defaultNameForNewInstance': return "vignette";
  }
};

this.strength = 0.5;

this.persist = function() { return { strength: this.strength }; };
this.unpersist = function(data) { if (data.strength !== undefined) this.strength = data.strength; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Strength' },
  { type: 'numberinput', id: 'strength', actionBinding: 'this.onStrengthChange', min: 0, max: 1, decimals: 2 }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('strength').value = this.strength;
};

this.onStrengthChange = function(name) { this.strength = this.getUI().getControl(name).value; };

this.renderEditingCanvasPreview = function(canvas, image, transform) {
  var ctx = canvas.getContext('2d');
  ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
  var g = ctx.createRadialGradient(canvas.width / 2, canvas.height / 2, Math.min(canvas.width, canvas.height) * 0.3,
                                   canvas.width / 2, canvas.height / 2, Math.max(canvas.width, canvas.height) * 0.75);
  g.addColorStop(0, 'rgba(0, 0, 0, 0)');
  g.addColorStop(1, 'rgba(0, 0, 0, ' + this.strength + ')');
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
};

this.writeIOSCodeForImageFilter = function(imageVar, contextVar) {
  return 'CIImage *input = [CIImage imageWithCGImage:' + imageVar + '];\n' +
         'CIFilter *vignette = [CIFilter filterWithName:@"CIVignette"];\n' +
         '[vignette setValue:input forKey:@"inputImage"];\n' +
         '[vignette setValue:@(' + (this.strength * 2) + ') forKey:@"inputIntensity"];\n' +
         'return [' + contextVar + ' createCGImage:vignette.outputImage fromRect:input.extent];\n';
};

this.writeAndroidPostDrawCode = function() {
  return 'android.graphics.Paint vignettePaint = new android.graphics.Paint();\n' +
         'vignettePaint.setShader(new android.graphics.RadialGradient(getWidth() / 2f, getHeight() / 2f, Math.max(getWidth(), getHeight()) * 0.75f, ' +
         'new int[] { 0x00000000, android.graphics.Color.argb(' + Math.round(this.strength * 255) + ', 0, 0, 0) }, null, android.graphics.Shader.TileMode.CLAMP));\n' +
         'canvas.drawRect(0, 0, getWidth(), getHeight(), vignettePaint);\n';
};
