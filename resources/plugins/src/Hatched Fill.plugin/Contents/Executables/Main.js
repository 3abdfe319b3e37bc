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

// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('spacing').value = this.spacing;
  ui.getControl('color').value = this.color;
};

this.onSpacingChange = function(name) { this.spacing = this.getUI().getControl(name).value; };
this.onColorChange = function(name) { this.color = this.getUI().getControl(name).value; };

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

// The shapes' paths (declared once by the path code) clip diagonal lines across the view.
this.writeIOSDrawRectMethod = function(className, transform, pathCode, baseW, baseH, exporter) {
  return '- (void)drawRect:(CGRect)rect\n{\n' + pathCode + '\n' +
         '    CGContextRef ctx = UIGraphicsGetCurrentContext();\n' +
         '    CGAffineTransform shapeTransform = ' + transform + ';\n' +
         '    CGContextSaveGState(ctx);\n' +
         '    CGContextConcatCTM(ctx, shapeTransform);\n' +
         '    for (NSInteger i = 0; i < s_numPaths; i++)\n' +
         '        CGContextAddPath(ctx, s_paths[i]);\n' +
         '    CGContextClip(ctx);\n' +
         '    CGAffineTransform undoTransform = { 1.0 / shapeTransform.a, 0, 0, 1.0 / shapeTransform.d,\n' +
         '        -shapeTransform.tx / shapeTransform.a, -shapeTransform.ty / shapeTransform.d };\n' +
         '    CGContextConcatCTM(ctx, undoTransform);\n' +
         '    CGContextSetLineWidth(ctx, ' + this.lineWidth + ');\n' +
         '    CGContextSetRGBStrokeColor(ctx, 0.2, 0.2, 0.2, 1.0);\n' +
         '    for (CGFloat x = -rect.size.height; x < rect.size.width; x += ' + this.spacing + ') {\n' +
         '        CGContextMoveToPoint(ctx, x, rect.size.height);\n' +
         '        CGContextAddLineToPoint(ctx, x + rect.size.height, 0);\n' +
         '    }\n' +
         '    CGContextStrokePath(ctx);\n' +
         '    CGContextRestoreGState(ctx);\n}\n';
};

this.getAndroidImports = function() { return ['android.graphics.Canvas', 'android.graphics.Paint', 'android.graphics.Path']; };

this.writeAndroidOnDrawMethod = function(className, pathCode, widthExpr, heightExpr, baseW, baseH, transform) {
  return '    @Override\n    protected void onDraw(Canvas canvas) {\n' + pathCode + '\n' +
         '        float[] shapeTransform = ' + transform + ';\n' +
         '        float w = ' + widthExpr + ', h = ' + heightExpr + ';\n' +
         '        Paint paint = new Paint(Paint.ANTI_ALIAS_FLAG);\n' +
         '        paint.setStrokeWidth(' + this.lineWidth + 'f);\n' +
         '        for (int i = 0; i < s_paths.length; i++) {\n' +
         '            canvas.save();\n' +
         '            canvas.translate(shapeTransform[4], shapeTransform[5]);\n' +
         '            canvas.scale(shapeTransform[0], shapeTransform[3]);\n' +
         '            canvas.clipPath(s_paths[i]);\n' +
         '            canvas.scale(1f / shapeTransform[0], 1f / shapeTransform[3]);\n' +
         '            canvas.translate(-shapeTransform[4], -shapeTransform[5]);\n' +
         '            for (float x = -h; x < w; x += ' + this.spacing + 'f)\n' +
         '                canvas.drawLine(x, h, x + h, 0, paint);\n' +
         '            canvas.restore();\n' +
         '        }\n' +
         '    }\n';
};
