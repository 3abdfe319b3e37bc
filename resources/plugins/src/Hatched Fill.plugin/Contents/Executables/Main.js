this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Hatched Fill";
    case 'shortDisplayText': return "Fills shapes with evenly spaced diagonal lines.";
    case 'defaultNameForNewInstance': return "hatchedFill";
  }
};

this.spacing = 8;
this.lineWidth = 1;
this.color = '#333333';

this.persist = function() {
  return { spacing: this.spacing, lineWidth: this.lineWidth, color: this.color };
};

this.unpersist = function(data) {
  if (data.spacing !== undefined) this.spacing = data.spacing;
  if (data.lineWidth !== undefined) this.lineWidth = data.lineWidth;
  if (data.color !== undefined) this.color = data.color;
};

this.inspectorUIDefinition = [
  { type: 'label', text: 'Line spacing' },
  { type: 'numberinput', id: 'spacing', actionBinding: 'this.onSpacingChange', min: 2, max: 100, decimals: 0 },
  { type: 'label', text: 'Line colour' },
  { type: 'color-picker', id: 'color', actionBinding: 'this.onColorChange' }
];

this.onSpacingChange = function(sender) { this.spacing = sender.numberValue; };
this.onColorChange = function(sender) { this.color = sender.rgbaArrayValue; };

this.renderEditingCanvasPreview = function(canvas, shapes, transform, env) {
  var ctx = canvas.getContext('2d');
  var w = canvas.width, h = canvas.height;
  ctx.save();
  ctx.strokeStyle = this.color;
  ctx.lineWidth = this.lineWidth;
  ctx.beginPath();
  for (var x = -h; x < w; x += this.spacing) {
    ctx.moveTo(x, h);
    ctx.lineTo(x + h, 0);
  }
  ctx.stroke();
  ctx.restore();
};

this.getIOSImports = function() { return []; };

this.writeIOSDrawRectMethod = function(className, transform, pathCode, baseW, baseH, exporter) {
  return '- (void)drawRect:(CGRect)rect\n{\n' +
         '    UIBezierPath *path = ' + pathCode + ';\n' +
         '    [path addClip];\n' +
         '    UIBezierPath *lines = [UIBezierPath bezierPath];\n' +
         '    for (CGFloat x = -rect.size.height; x < rect.size.width; x += ' + this.spacing + ') {\n' +
         '        [lines moveToPoint:CGPointMake(x, rect.size.height)];\n' +
         '        [lines addLineToPoint:CGPointMake(x + rect.size.height, 0)];\n' +
         '    }\n' +
         '    lines.lineWidth = ' + this.lineWidth + ';\n' +
         '    [lines stroke];\n}\n';
};

this.getAndroidImports = function() { return ['android.graphics.Canvas', 'android.graphics.Paint', 'android.graphics.Path']; };

this.writeAndroidOnDrawMethod = function(className, pathCode, widthExpr, heightExpr, baseW, baseH, transform) {
  return '@Override\nprotected void onDraw(Canvas canvas) {\n' +
         '    Path path = ' + pathCode + ';\n' +
         '    canvas.clipPath(path);\n' +
         '    Paint paint = new Paint(Paint.ANTI_ALIAS_FLAG);\n' +
         '    paint.setStrokeWidth(' + this.lineWidth + 'f);\n' +
         '    float w = ' + widthExpr + ', h = ' + heightExpr + ';\n' +
         '    for (float x = -h; x < w; x += ' + this.spacing + 'f) canvas.drawLine(x, h, x + h, 0, paint);\n}\n';
};
